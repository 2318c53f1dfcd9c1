// The password field of an account: a salted, slow digest that fits the
// 32-byte field and can be told from a password in the clear, which older
// files may still hold. Layout of a digest entry: marker 0x01 (no text
// password starts with a control byte), cost byte c (PBKDF2 runs 2^c
// rounds), 8 random salt bytes, the first 22 bytes of PBKDF2-HMAC-SHA-256.
#pragma once

#include <cstdint>
#include <string>

#include "netshare/nud_records.h"

namespace netshare {

inline constexpr uint8_t kDigestMarker = 0x01;
inline constexpr uint8_t kDefaultDigestCost = 14;
// A cost beyond this in a file is refused rather than run, so a planted
// entry cannot stall every login.
inline constexpr uint8_t kMaxDigestCost = 20;
inline constexpr size_t kSaltSize = 8;
inline constexpr size_t kDigestSize = 22;

bool is_digest_entry(const uint8_t* entry);

// A new entry for password with a fresh random salt. False when the
// system's random source or the digest fails (the entry is then zero).
[[nodiscard]] bool make_digest_entry(const std::string& password, uint8_t* entry,
                                     uint8_t cost = kDefaultDigestCost);

// A digest entry matches the digest of password under its salt and cost; a
// clear entry matches the same text, case included.
bool verify_password(const uint8_t* entry, const std::string& password);

// Turns a clear entry into a digest entry of the same password; digest
// entries stay as they are. False when the digest could not be made.
[[nodiscard]] bool upgrade_entry(uint8_t* entry);

}  // namespace netshare
