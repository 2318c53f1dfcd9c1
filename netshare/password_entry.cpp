/*
 * Makes, checks and upgrades the 32-byte password field of an account. Making and checking both go
 * through derive, which runs PBKDF2 with the salt and cost kept in the entry itself, so entries of
 * different cost can stand side by side. The first byte decides whether a field is treated as a
 * digest or as text.
 */
#include "netshare/password_entry.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>

namespace netshare {
namespace {

constexpr size_t kSaltOffset = 2;
constexpr size_t kDigestOffset = kSaltOffset + kSaltSize;
// 2 + 8 + 22 = 32: changing one size means changing another.
static_assert(kDigestOffset + kDigestSize == kPasswordEntrySize, "a digest entry fills the field");

bool derive(const std::string& password, const uint8_t* salt, uint8_t cost, uint8_t* digest) {
    // Checked before the shift, which would overflow an int for large costs. The default cost 14
    // gives 16384 rounds, the limit 20 gives 1048576.
    if (cost > kMaxDigestCost)
        return false;
    const int rounds = 1 << cost;
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt,
                             static_cast<int>(kSaltSize), rounds, EVP_sha256(),
                             static_cast<int>(kDigestSize), digest) == 1;
}

}  // namespace

bool is_digest_entry(const uint8_t* entry) {
    return entry[0] == kDigestMarker;
}

bool make_digest_entry(const std::string& password, uint8_t* entry, uint8_t cost) {
    uint8_t made[kPasswordEntrySize] = {};
    made[0] = kDigestMarker;
    made[1] = cost;
    if (RAND_bytes(made + kSaltOffset, static_cast<int>(kSaltSize)) != 1 ||
        !derive(password, made + kSaltOffset, cost, made + kDigestOffset)) {
        std::memset(entry, 0, kPasswordEntrySize);
        return false;
    }
    std::memcpy(entry, made, sizeof made);
    OPENSSL_cleanse(made, sizeof made);
    return true;
}

bool verify_password(const uint8_t* entry, const std::string& password) {
    if (!is_digest_entry(entry)) {
        // strnlen stops at the field's end, as a 32-character password has no zero byte after it.
        const std::string stored(reinterpret_cast<const char*>(entry),
                                 strnlen(reinterpret_cast<const char*>(entry), kPasswordEntrySize));
        return stored == password;
    }
    uint8_t digest[kDigestSize];
    if (!derive(password, entry + kSaltOffset, entry[1], digest))
        return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, so timing does not tell how
    // much matched.
    const bool equal = CRYPTO_memcmp(digest, entry + kDigestOffset, kDigestSize) == 0;
    OPENSSL_cleanse(digest, sizeof digest);
    return equal;
}

bool upgrade_entry(uint8_t* entry) {
    if (is_digest_entry(entry))
        return true;
    std::string clear(reinterpret_cast<const char*>(entry),
                      strnlen(reinterpret_cast<const char*>(entry), kPasswordEntrySize));
    // Built aside because make_digest_entry zeroes its target on failure, which would lose the
    // clear password.
    uint8_t made[kPasswordEntrySize];
    const bool ok = make_digest_entry(clear, made);
    OPENSSL_cleanse(&clear[0], clear.size());
    if (ok)
        std::memcpy(entry, made, sizeof made);
    return ok;
}

}  // namespace netshare
