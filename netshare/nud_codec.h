// The file forms of User.nud, Scanner.nud and Booking.nud: a little-endian
// signed count, the fixed-size records, and for scanners their sharing
// lists. Decoding refuses a file whose count is negative or larger than the
// rest of the file can hold, so a damaged file never replaces good data.
#pragma once

#include <cstdint>
#include <vector>

#include "netshare/nud_records.h"

namespace netshare {

inline constexpr size_t kUserRecordSize = 66;
inline constexpr size_t kScannerRecordSize = 68;
inline constexpr size_t kBookingRecordSize = 74;

enum class NudDecode {
    Ok,
    NoCount,     // fewer than 4 bytes
    BadCount,    // a count below 0 or beyond what the bytes can hold
};

std::vector<uint8_t> encode_users(const std::vector<UserRecord>& users);
std::vector<uint8_t> encode_scanners(const std::vector<ScannerRecord>& scanners);
std::vector<uint8_t> encode_bookings(const std::vector<BookingRecord>& bookings);

// *out is replaced only on Ok.
NudDecode decode_users(const uint8_t* data, size_t size, std::vector<UserRecord>* out);
// Lists that the file no longer holds read as empty; a list count beyond
// the bytes refuses the file like a bad record count.
NudDecode decode_scanners(const uint8_t* data, size_t size, std::vector<ScannerRecord>* out);
NudDecode decode_bookings(const uint8_t* data, size_t size, std::vector<BookingRecord>* out);

}  // namespace netshare
