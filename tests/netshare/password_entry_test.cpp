// Password entries: salted PBKDF2 digests in the 32-byte field, told apart
// from clear entries, which still verify until they are upgraded.
#include "netshare/password_entry.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>

namespace {

using namespace netshare;

TEST(PasswordEntry, DigestEntryHoldsMarkerCostSaltAndPbkdf2) {
    uint8_t entry[32];
    ASSERT_TRUE(make_digest_entry("Tr0ub4dor", entry, 6));
    EXPECT_EQ(entry[0], kDigestMarker);
    EXPECT_EQ(entry[1], 6);
    // The marker and cost take one byte each, the salt bytes 2 to 9 and the digest bytes 10 to 31:
    // 1 + 1 + 8 + 22 fills the 32-byte field exactly.
    uint8_t digest[22];
    // Cost 6 stands for 1 << 6 = 64 iterations. The salt is read back from the entry because it
    // differs from call to call.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC("Tr0ub4dor", 9, entry + 2, 8, 64, EVP_sha256(), 22, digest), 1);
    EXPECT_EQ(std::memcmp(entry + 10, digest, 22), 0);
    EXPECT_TRUE(is_digest_entry(entry));
}

TEST(PasswordEntry, SaltsDifferAndOnlyTheRightPasswordVerifies) {
    uint8_t first[32];
    uint8_t second[32];
    ASSERT_TRUE(make_digest_entry("same", first, 4));
    ASSERT_TRUE(make_digest_entry("same", second, 4));
    // Compares the 8 salt bytes alone, so differing digests cannot make up for equal salts.
    EXPECT_NE(std::memcmp(first + 2, second + 2, 8), 0);
    EXPECT_TRUE(verify_password(first, "same"));
    EXPECT_TRUE(verify_password(second, "same"));
    EXPECT_FALSE(verify_password(first, "Same"));
    EXPECT_FALSE(verify_password(first, ""));
}

TEST(PasswordEntry, ClearEntriesVerifyByExactTextAndUpgrade) {
    uint8_t entry[32] = {};
    std::memcpy(entry, "Open Sesame", 11);
    EXPECT_FALSE(is_digest_entry(entry));
    EXPECT_TRUE(verify_password(entry, "Open Sesame"));
    EXPECT_FALSE(verify_password(entry, "open sesame"));
    ASSERT_TRUE(upgrade_entry(entry));
    EXPECT_TRUE(is_digest_entry(entry));
    // Searches the whole field, so a remnant of the clear text anywhere in it would be found.
    EXPECT_EQ(::memmem(entry, 32, "Sesame", 6), nullptr);
    EXPECT_TRUE(verify_password(entry, "Open Sesame"));
    // A clear password of the whole 32 bytes, with no terminator.
    uint8_t full[32];
    std::memset(full, 'k', sizeof full);
    EXPECT_TRUE(verify_password(full, std::string(32, 'k')));
}

TEST(PasswordEntry, AnExcessiveCostIsRefusedNotRun) {
    uint8_t entry[32];
    ASSERT_TRUE(make_digest_entry("pw", entry, 4));
    // Cost 31 would mean 1 << 31, over two billion iterations, so the cost has to be checked
    // before the derivation starts.
    entry[1] = 31;
    EXPECT_FALSE(verify_password(entry, "pw"));
}

}  // namespace
