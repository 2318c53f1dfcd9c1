// Fuzzes the sharing program's loaders of User.nud, Scanner.nud and
// Booking.nud (one target each, chosen by NUD_FILE): any bytes must decode
// without a fault or be refused, and what decodes must come back the same
// through a write and a second read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "netshare/nud_codec.h"

namespace {

#if NUD_FILE == 0
using Record = netshare::UserRecord;
constexpr auto decode = netshare::decode_users;
constexpr auto encode = netshare::encode_users;
#elif NUD_FILE == 1
using Record = netshare::ScannerRecord;
constexpr auto decode = netshare::decode_scanners;
constexpr auto encode = netshare::encode_scanners;
#elif NUD_FILE == 2
using Record = netshare::BookingRecord;
constexpr auto decode = netshare::decode_bookings;
constexpr auto encode = netshare::encode_bookings;
#else
#error "NUD_FILE names no data file"
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<Record> records;
    if (decode(data, size, &records) != netshare::NudDecode::Ok)
        return 0;
    // Every record stands for at least its fixed bytes in the file.
    if (records.size() > size / netshare::kUserRecordSize + 1)
        __builtin_trap();
    const std::vector<uint8_t> written = encode(records);
    std::vector<Record> again;
    if (decode(written.data(), written.size(), &again) != netshare::NudDecode::Ok || encode(again) != written)
        __builtin_trap();
    return 0;
}
