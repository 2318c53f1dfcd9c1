// The wire forms of the records that travel between the network client and
// the sharing program. Each is written and read field by field at its fixed
// offset: listed fields travel big-endian (64-bit values with their eight
// bytes reversed), all other bytes as they lie, and pointer slots go out as
// zero. Decoding never trusts a pointer slot: the native pointer comes back
// null. Buffers hold exactly the record's wire size.
#pragma once

#include <array>
#include <cstdint>

#include "devices/netclient/net/wire_protocol.h"
#include "interfaces/device_module.h"

namespace net::wire {

// ScannerListRecord's u32 at +24 is big-endian in discovery replies and
// travels as stored (little-endian) in request 2001.
enum class RecordChannel { Discovery, OpenRequest };

// DriverCommandRecord's u16 at +84 is big-endian in the request only.
enum class CommandDirection { Request, Reply };

using ScannerListFilterBytes = std::array<uint8_t, kScannerListFilterSize>;
using ScannerListRecordBytes = std::array<uint8_t, kScannerListRecordSize>;
using ScanFrameParametersBytes = std::array<uint8_t, kScanFrameParametersSize>;
using ScannerCapabilitiesBytes = std::array<uint8_t, kScannerCapabilitiesSize>;
using DriverCommandRecordBytes = std::array<uint8_t, kDriverCommandRecordSize>;

ScannerListFilterBytes encode_scanner_list_filter(const ScannerListFilter& filter);
void decode_scanner_list_filter(const uint8_t* in, ScannerListFilter* filter);

ScannerListRecordBytes encode_scanner_list_record(const ScannerListRecord& record, RecordChannel channel);
// Credentials come back null.
void decode_scanner_list_record(const uint8_t* in, RecordChannel channel, ScannerListRecord* record);

// The trailing block (+84/+88) is sent after the record by the caller; the
// length at +88 travels, the pointer does not.
ScanFrameParametersBytes encode_scan_frame_parameters(const ScanFrameParameters& frame);
void decode_scan_frame_parameters(const uint8_t* in, ScanFrameParameters* frame);

// ExtraData comes back null; ExtraDataLength is carried.
ScannerCapabilitiesBytes encode_scanner_capabilities(const ScannerCapabilities& caps);
void decode_scanner_capabilities(const uint8_t* in, ScannerCapabilities* caps);

// Which of the record's pointers were set: on the wire their slots are only
// presence marks (non-zero = present), since the pointers mean nothing to
// the other machine.
struct CommandSlots {
    bool cell16 = false;
    bool cell20 = false;
    bool cell24 = false;
    bool data = false;
    bool text = false;
};

CommandSlots command_slots_of(const DriverCommandRecord& record);
DriverCommandRecordBytes encode_driver_command_record(const DriverCommandRecord& record,
                                                      CommandDirection direction);
// Writes the carried values into *record with every pointer null, and the
// presence marks into *slots.
void decode_driver_command_record(const uint8_t* in, CommandDirection direction, DriverCommandRecord* record,
                                  CommandSlots* slots);

}  // namespace net::wire
