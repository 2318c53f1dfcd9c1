// Message parts of the network protocol beside the records: the open
// request, the data connection's frame header, the calibration module
// reply, and the status values of requests 2010 and 2011.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "devices/netclient/net/credentials.h"
#include "devices/netclient/net/wire_bytes.h"
#include "devices/netclient/net/wire_records.h"

namespace net::wire {

// Request 2001: the code, the record in its open-request form and the
// enciphered credentials; 266 bytes.
std::vector<uint8_t> encode_open_request(const ScannerListRecord& record, const CredentialBlockBytes& credentials);

// DataChannelFrame header: u32 state and u32 length, both big-endian; the
// length's data follow.
using DataFrameHeaderBytes = std::array<uint8_t, kDataChannelFrameHeaderSize>;
DataFrameHeaderBytes encode_data_frame_header(int32_t state, uint32_t length);
void decode_data_frame_header(const uint8_t* in, int32_t* state, uint32_t* length);

// Reply of 2015, which has no status word: u16 BE chip vendor code, then
// the module file name, NUL-terminated, in 260 bytes.
using CalibrationModuleBytes = std::array<uint8_t, kCalibrationModuleReplySize>;
CalibrationModuleBytes encode_calibration_module_reply(uint16_t chip_code, const char* module_name);
// out: the caller's 262-byte area; the chip code in host order first, then
// the name, always terminated within its 260 bytes.
void decode_calibration_module_reply(const uint8_t* in, uint16_t* out);

// A status value of 2 or 4 bytes travels as a big-endian u16 or u32 (it
// lies in the machine's order at both ends); other lengths go as stored.
void append_status_value(MessageWriter& writer, const void* data, uint32_t length);
// in and out may be the same area.
void decode_status_value(const uint8_t* in, uint32_t length, uint8_t* out);

}  // namespace net::wire
