// The records of the sharing program's three data files as they live in
// memory: accounts, local scanners with their sharing lists, and bookings.
// Their file forms are in nud_codec.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netshare {

// Permission bits of an account.
inline constexpr uint16_t kPermissionScan = 1;
inline constexpr uint16_t kPermissionManage = 2;
inline constexpr uint16_t kPermissionOffline = 4;

inline constexpr size_t kUserNameSize = 32;
inline constexpr size_t kPasswordEntrySize = 32;
inline constexpr size_t kScannerNameSize = 32;
inline constexpr size_t kScannerIdSize = 32;
inline constexpr size_t kSharingNameSize = 33;
inline constexpr size_t kBookingNameSize = 64;

struct UserRecord {
    char user_name[kUserNameSize] = {};
    // A digest entry (password_entry.h) or, in files written elsewhere, the
    // password in the clear.
    uint8_t password[kPasswordEntrySize] = {};
    uint16_t permissions = 0;
};

struct ScannerRecord {
    char name[kScannerNameSize] = {};
    // The scanner id text (scanner_id.h) that ties a listed scanner to it.
    char id_text[kScannerIdSize] = {};
    // Account names, at most 32 characters each.
    std::vector<std::string> sharing_list;
};

struct BookingRecord {
    char user_name[kBookingNameSize] = {};
    int16_t weekday = 0;  // 0 Sunday to 6 Saturday
    int16_t from_hour = 0;
    int16_t from_minute = 0;
    int16_t to_hour = 0;
    int16_t to_minute = 0;
};

// Copies text into a fixed field: at most size - 1 characters, the rest
// zero.
void set_field(char* field, size_t size, const std::string& text);
// The text of a fixed field, up to its first zero byte or its end.
std::string field_text(const char* field, size_t size);

}  // namespace netshare
