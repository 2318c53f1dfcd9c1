// The fixed facts of the network scanning protocol: request codes, default
// ports, the wire size of every record and message part, and the bounds a
// receiver puts on every length its peer announces.
#pragma once

#include <cstddef>
#include <cstdint>

namespace net::wire {

// Request codes on the command connection; 2001 to 2014 carry the device
// entry points of the same order, 2015 the calibration module query.
enum NetScanRequest : uint32_t {
    CreateScannerObject = 2001,
    ReleaseScannerObject = 2002,
    ReserveScanner = 2003,
    ReleaseScanner = 2004,
    SetScanFrameParameter = 2005,
    Scan = 2006,
    RawRead = 2007,
    RawReadAsync = 2008,
    GetScannerCapabilities = 2009,
    SetStatus = 2010,
    GetStatus = 2011,
    RawWrite = 2012,
    SendCommand = 2013,
    StopIO = 2014,
    GetCalibrationModule = 2015,
};

inline constexpr uint16_t NETSCAN_DISCOVERY_PORT = 6008;
inline constexpr uint16_t NETSCAN_COMMAND_PORT = 6005;
inline constexpr uint16_t NETSCAN_DATA_PORT = 6003;

// The handle the sharing program hands out for its one connection.
inline constexpr uint32_t kConnectionHandle = 10;
// The client's acknowledgement after the data of a raw read.
inline constexpr uint16_t kRawReadAcknowledgement = 123;

// Wire sizes of the records, whatever their native size here.
inline constexpr size_t kScannerListFilterSize = 80;
inline constexpr size_t kScannerListRecordSize = 192;
inline constexpr size_t kCredentialBlockSize = 70;
inline constexpr size_t kCredentialFieldSize = 32;
inline constexpr size_t kScanFrameParametersSize = 92;
inline constexpr size_t kScannerCapabilitiesSize = 228;
inline constexpr size_t kDriverCommandRecordSize = 100;
inline constexpr size_t kDataChannelFrameHeaderSize = 8;
// u16 chip vendor code, then char[260] module file name.
inline constexpr size_t kCalibrationModuleReplySize = 262;
inline constexpr size_t kCalibrationModuleNameSize = 260;
// Code, record and credentials of request 2001.
inline constexpr size_t kOpenRequestSize = 4 + kScannerListRecordSize + kCredentialBlockSize;

// Bounds on lengths announced by the peer, checked before any buffer is
// sized from them. A raw transfer is one strip or one calibration read (a
// 600 dpi A4 16-bit colour line is under 64 KiB, and a strip is a few
// hundred lines); the other blocks are small records.
inline constexpr uint32_t kMaxTransferLength = 64u * 1024 * 1024;
inline constexpr uint32_t kMaxTrailingBlockLength = 1024u * 1024;
inline constexpr uint32_t kMaxStatusDataLength = 64u * 1024;
inline constexpr uint32_t kMaxCommandBlockLength = 16u * 1024 * 1024;
inline constexpr uint32_t kMaxCommandTextLength = 4096;
inline constexpr uint32_t kMaxCommandReplyLength = 16u * 1024 * 1024;

}  // namespace net::wire
