#include "devices/netclient/net/rijndael.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using net::CRijndael;
using net::RijndaelStatus;

std::vector<uint8_t> hex(const std::string& text) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Bytes that differ at every position and between calls, so misplaced
// words or reused blocks show.
std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t x = 0x9E3779B9u ^ seed;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

struct KnownAnswer {
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendices B and C (128-bit blocks), and reference values for
// 192- and 256-bit blocks.
const KnownAnswer kKnownAnswers[] = {
    {"B, 128-bit key", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"C.1, 128-bit key", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"C.2, 192-bit key", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"C.3, 256-bit key", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"192-bit block, key bit 0", "01000000000000000000000000000000",
     "023a67f4591abd1dc00c5abebebe0397a3b347451ad3112d", "7ff75c2eeefa7f368c8a8b4520696533bff5aba750f61004"},
    {"192-bit block, key bit 4", "10000000000000000000000000000000",
     "c8b526b380f2b8ddf60ad4527b585b36bc886f915906f34a", "ee2550dd5a911da2bb85424687b6d06e18607d9800822a8b"},
    {"192-bit block, key bit 7", "80000000000000000000000000000000",
     "225d2952c570bd85c57b60bdf0d7813cee77f88eb94b9fe0", "66391730c52594f80fdf06e5da751aad9613767c8a7dbc12"},
    {"256-bit block, key bit 0", "01000000000000000000000000000000",
     "0d166d15e764fb6bc005df25b169d93f1cc03580e9dd4a19c4bd7cd32e6ca03b",
     "a8dcbf6ab9a5d693428c82d2de78a4fecd75573d00d25a1cd7723a3897521c4c"},
    {"256-bit block, key bit 1", "02000000000000000000000000000000",
     "ba36af55f2b81650aabe5f1496e0675bf42979ccbe66ce7e9dc42269c8a40378",
     "710168005b92abf4e5fc36d9ae0aab11a872720aef853e37d7a929bf4ae023e1"},
    {"256-bit block, key bit 3", "08000000000000000000000000000000",
     "ce6c53e5ceb51d313d95c7831966807d25eac9fbadd3802f7bfbff4f9cf2dd51",
     "1263853b8b7f61e02cc9568c6e925b79375a1d7212277bbb44e15aa5874842f3"},
    {"256-bit block, key bit 5", "20000000000000000000000000000000",
     "62bcd58193cc12ed08ce4a5b51d3a679678a1561be6a805e69e1f1b2da45e7c8",
     "9d1ee83ac951bece4f9535b1f4d461b99960b0021be3b8d4c8d20521ed3978c6"},
    // 256-bit blocks, the form the credentials travel in: the published
    // example set over every key length, and a variable-key value.
    {"256-bit block, 128-bit key, example", "2b7e151628aed2a6abf7158809cf4f3c",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "7d15479076b69a46ffb3b3beae97ad8313f622f67fedb487de9f06b9ed9c8f19"},
    {"256-bit block, 192-bit key, example", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "5d7101727bb25781bf6715b0e6955282b9610e23a43c2eb062699f0ebf5887b2"},
    {"256-bit block, 256-bit key, example", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
     "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    {"256-bit block, 256-bit key, top key bit", "8000000000000000000000000000000000000000000000000000000000000000",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "e62abce069837b65309be4eda2c0e149fe56c07b7082d3287f592c4a4927a277"},
    {"192-bit block, 192-bit key, example", "2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da5",
     "3243f6a8885a308d313198a2e03707344a4093822299f31d", "725ae43b5f3161de806a7c93e0bca93c967ec1ae1b71e1cf"},
};

TEST(Rijndael, KnownAnswersEncipherAndDecipher) {
    for (const auto& c : kKnownAnswers) {
        SCOPED_TRACE(c.name);
        const auto key = hex(c.key);
        const auto plain = hex(c.plain);
        const auto cipher = hex(c.cipher);
        CRijndael r;
        ASSERT_EQ(r.MakeKey(key.data(), nullptr, static_cast<int32_t>(key.size()),
                            static_cast<int32_t>(plain.size())),
                  RijndaelStatus::Ok);
        std::vector<uint8_t> out(plain.size());
        ASSERT_EQ(r.EncryptBlock(plain.data(), out.data()), RijndaelStatus::Ok);
        EXPECT_EQ(out, cipher);
        ASSERT_EQ(r.DecryptBlock(cipher.data(), out.data()), RijndaelStatus::Ok);
        EXPECT_EQ(out, plain);
    }
}

TEST(Rijndael, RoundsFollowTheLongerOfKeyAndBlock) {
    const int lengths[] = {16, 24, 32};
    const int expected[3][3] = {{10, 12, 14}, {12, 12, 14}, {14, 14, 14}};
    const auto key = pattern(32, 1);
    for (int k = 0; k < 3; ++k) {
        for (int b = 0; b < 3; ++b) {
            CRijndael r;
            ASSERT_EQ(r.MakeKey(key.data(), nullptr, lengths[k], lengths[b]), RijndaelStatus::Ok);
            EXPECT_EQ(r.rounds(), expected[k][b]) << lengths[k] << "-byte key, " << lengths[b] << "-byte block";
        }
    }
}

// OpenSSL's AES covers the 128-bit block in every key size and in the same
// three modes (CFB with whole-block feedback is its CFB128).
const EVP_CIPHER* openssl_cipher(int key_length, int32_t mode) {
    switch (key_length) {
    case 16:
        return mode == CRijndael::CBC ? EVP_aes_128_cbc() : mode == CRijndael::CFB ? EVP_aes_128_cfb128() : EVP_aes_128_ecb();
    case 24:
        return mode == CRijndael::CBC ? EVP_aes_192_cbc() : mode == CRijndael::CFB ? EVP_aes_192_cfb128() : EVP_aes_192_ecb();
    default:
        return mode == CRijndael::CBC ? EVP_aes_256_cbc() : mode == CRijndael::CFB ? EVP_aes_256_cfb128() : EVP_aes_256_ecb();
    }
}

std::vector<uint8_t> openssl_encrypt(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv,
                                     const std::vector<uint8_t>& plain, int32_t mode) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    std::vector<uint8_t> out(plain.size() + 16);
    int written = 0;
    int final_written = 0;
    if (EVP_EncryptInit_ex(ctx.get(), openssl_cipher(static_cast<int>(key.size()), mode), nullptr, key.data(),
                           mode == CRijndael::ECB ? nullptr : iv.data()) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &written, plain.data(), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &final_written) != 1)
        return {};
    out.resize(static_cast<size_t>(written + final_written));
    return out;
}

TEST(Rijndael, MatchesOpenSslAesInEveryKeySizeAndMode) {
    struct ModeCase {
        const char* name;
        int32_t mode;
    };
    const ModeCase modes[] = {{"ECB", CRijndael::ECB}, {"CBC", CRijndael::CBC}, {"CFB", CRijndael::CFB}};
    for (int key_length : {16, 24, 32}) {
        for (const auto& m : modes) {
            SCOPED_TRACE(testing::Message() << key_length << "-byte key, " << m.name);
            const auto key = pattern(static_cast<size_t>(key_length), static_cast<uint8_t>(key_length));
            const auto iv = pattern(16, 77);
            const auto plain = pattern(16 * 5, 3);
            const auto expected = openssl_encrypt(key, iv, plain, m.mode);
            ASSERT_EQ(expected.size(), plain.size());

            CRijndael r;
            ASSERT_EQ(r.MakeKey(key.data(), iv.data(), key_length, 16), RijndaelStatus::Ok);
            std::vector<uint8_t> cipher(plain.size());
            // Two calls: the chain carries over from the first to the second.
            ASSERT_EQ(r.Encrypt(plain.data(), cipher.data(), 32, m.mode), RijndaelStatus::Ok);
            ASSERT_EQ(r.Encrypt(plain.data() + 32, cipher.data() + 32, 48, m.mode), RijndaelStatus::Ok);
            EXPECT_EQ(cipher, expected);

            CRijndael d;
            ASSERT_EQ(d.MakeKey(key.data(), iv.data(), key_length, 16), RijndaelStatus::Ok);
            std::vector<uint8_t> back(plain.size());
            ASSERT_EQ(d.Decrypt(cipher.data(), back.data(), static_cast<uint32_t>(cipher.size()), m.mode),
                      RijndaelStatus::Ok);
            EXPECT_EQ(back, plain);
        }
    }
}

TEST(Rijndael, RoundTripsInAllNineSizesAndThreeModes) {
    const int lengths[] = {16, 24, 32};
    const int32_t modes[] = {CRijndael::ECB, CRijndael::CBC, CRijndael::CFB};
    for (int key_length : lengths) {
        for (int block_length : lengths) {
            for (int32_t mode : modes) {
                SCOPED_TRACE(testing::Message() << key_length << "-byte key, " << block_length << "-byte block, mode "
                                                << mode);
                const auto key = pattern(32, static_cast<uint8_t>(key_length + block_length));
                const auto chain = pattern(32, 9);
                // Three blocks, the first two equal, so ECB's repeat and
                // the chaining modes' lack of one both show.
                auto plain = pattern(static_cast<size_t>(block_length) * 3, 5);
                std::memcpy(plain.data() + block_length, plain.data(), static_cast<size_t>(block_length));

                CRijndael e;
                ASSERT_EQ(e.MakeKey(key.data(), chain.data(), key_length, block_length), RijndaelStatus::Ok);
                std::vector<uint8_t> cipher(plain.size());
                ASSERT_EQ(e.Encrypt(plain.data(), cipher.data(), static_cast<uint32_t>(plain.size()), mode),
                          RijndaelStatus::Ok);
                EXPECT_NE(cipher, plain);
                const bool repeats =
                    std::memcmp(cipher.data(), cipher.data() + block_length, static_cast<size_t>(block_length)) == 0;
                EXPECT_EQ(repeats, mode == CRijndael::ECB);

                // A fresh object with the same key deciphers it, in place.
                CRijndael d;
                ASSERT_EQ(d.MakeKey(key.data(), chain.data(), key_length, block_length), RijndaelStatus::Ok);
                ASSERT_EQ(d.Decrypt(cipher.data(), cipher.data(), static_cast<uint32_t>(cipher.size()), mode),
                          RijndaelStatus::Ok);
                EXPECT_EQ(cipher, plain);
            }
        }
    }
}

TEST(Rijndael, WireFormRoundTripsOneBlockPerField) {
    // 32-byte key and block, zero chain, one block per credential field.
    const auto key = pattern(32, 42);
    for (uint8_t seed : {0, 1, 2, 200}) {
        const auto field = pattern(32, seed);
        CRijndael client;
        ASSERT_EQ(client.MakeKey(key.data(), nullptr, 32, 32), RijndaelStatus::Ok);
        uint8_t cipher[32];
        ASSERT_EQ(client.EncryptBlock(field.data(), cipher), RijndaelStatus::Ok);
        EXPECT_NE(std::memcmp(cipher, field.data(), 32), 0);
        CRijndael server;
        ASSERT_EQ(server.MakeKey(key.data(), nullptr, 32, 32), RijndaelStatus::Ok);
        uint8_t back[32];
        ASSERT_EQ(server.DecryptBlock(cipher, back), RijndaelStatus::Ok);
        EXPECT_EQ(std::memcmp(back, field.data(), 32), 0);
    }
}

TEST(Rijndael, CbcChainsEachBlockThroughThePreviousCipher) {
    const auto key = pattern(32, 11);
    const std::vector<uint8_t> zero(32, 0);
    const auto plain = pattern(64, 12);
    CRijndael cbc;
    ASSERT_EQ(cbc.MakeKey(key.data(), zero.data(), 32, 32), RijndaelStatus::Ok);
    std::vector<uint8_t> cipher(64);
    ASSERT_EQ(cbc.Encrypt(plain.data(), cipher.data(), 64, CRijndael::CBC), RijndaelStatus::Ok);

    CRijndael ecb;
    ASSERT_EQ(ecb.MakeKey(key.data(), nullptr, 32, 32), RijndaelStatus::Ok);
    uint8_t c1[32];
    ASSERT_EQ(ecb.EncryptBlock(plain.data(), c1), RijndaelStatus::Ok);
    EXPECT_EQ(std::memcmp(cipher.data(), c1, 32), 0);
    uint8_t mixed[32];
    for (int i = 0; i < 32; ++i)
        mixed[i] = static_cast<uint8_t>(c1[i] ^ plain[32 + i]);
    uint8_t c2[32];
    ASSERT_EQ(ecb.EncryptBlock(mixed, c2), RijndaelStatus::Ok);
    EXPECT_EQ(std::memcmp(cipher.data() + 32, c2, 32), 0);

    // The next call continues from C2: E(C2 xor P3).
    const auto p3 = pattern(32, 13);
    uint8_t c3[32];
    ASSERT_EQ(cbc.Encrypt(p3.data(), c3, 32, CRijndael::CBC), RijndaelStatus::Ok);
    for (int i = 0; i < 32; ++i)
        mixed[i] = static_cast<uint8_t>(c2[i] ^ p3[i]);
    uint8_t expected[32];
    ASSERT_EQ(ecb.EncryptBlock(mixed, expected), RijndaelStatus::Ok);
    EXPECT_EQ(std::memcmp(c3, expected, 32), 0);

    // MakeKey sets the chain back to the given one.
    ASSERT_EQ(cbc.MakeKey(key.data(), zero.data(), 32, 32), RijndaelStatus::Ok);
    uint8_t again[32];
    ASSERT_EQ(cbc.Encrypt(plain.data(), again, 32, CRijndael::CBC), RijndaelStatus::Ok);
    EXPECT_EQ(std::memcmp(again, c1, 32), 0);
}

TEST(Rijndael, FailuresCarryTheirTexts) {
    const auto key = pattern(32, 21);
    uint8_t buffer[64] = {};
    struct FailureCase {
        const char* name;
        RijndaelStatus (*call)(const std::vector<uint8_t>& key, uint8_t* buffer);
        const char* text;
    };
    const FailureCase cases[] = {
        {"no key", [](const std::vector<uint8_t>&, uint8_t*) { CRijndael r; return r.MakeKey(nullptr, nullptr, 16, 16); },
         "Empty key"},
        {"20-byte key",
         [](const std::vector<uint8_t>& k, uint8_t*) { CRijndael r; return r.MakeKey(k.data(), nullptr, 20, 16); },
         "Incorrect key length"},
        {"0-byte key",
         [](const std::vector<uint8_t>& k, uint8_t*) { CRijndael r; return r.MakeKey(k.data(), nullptr, 0, 16); },
         "Incorrect key length"},
        {"8-byte block",
         [](const std::vector<uint8_t>& k, uint8_t*) { CRijndael r; return r.MakeKey(k.data(), nullptr, 16, 8); },
         "Incorrect block length"},
        {"block before key",
         [](const std::vector<uint8_t>&, uint8_t* b) { CRijndael r; return r.EncryptBlock(b, b); },
         "Object not Initialized"},
        {"decipher before key",
         [](const std::vector<uint8_t>&, uint8_t* b) { CRijndael r; return r.DecryptBlock(b, b); },
         "Object not Initialized"},
        {"buffer before key",
         [](const std::vector<uint8_t>&, uint8_t* b) { CRijndael r; return r.Encrypt(b, b, 32, CRijndael::CBC); },
         "Object not Initialized"},
        {"0 bytes",
         [](const std::vector<uint8_t>& k, uint8_t* b) {
             CRijndael r;
             (void)r.MakeKey(k.data(), nullptr, 32, 32);
             return r.Encrypt(b, b, 0, CRijndael::ECB);
         },
         "Data not multiple of Block Size"},
        {"33 bytes of 32-byte blocks",
         [](const std::vector<uint8_t>& k, uint8_t* b) {
             CRijndael r;
             (void)r.MakeKey(k.data(), nullptr, 32, 32);
             return r.Encrypt(b, b, 33, CRijndael::ECB);
         },
         "Data not multiple of Block Size"},
        {"48 bytes of 32-byte blocks, deciphering",
         [](const std::vector<uint8_t>& k, uint8_t* b) {
             CRijndael r;
             (void)r.MakeKey(k.data(), nullptr, 16, 32);
             return r.Decrypt(b, b, 48, CRijndael::CFB);
         },
         "Data not multiple of Block Size"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RijndaelStatus s = c.call(key, buffer);
        EXPECT_NE(s, RijndaelStatus::Ok);
        EXPECT_STREQ(net::rijndael_error_text(s), c.text);
    }
}

TEST(Rijndael, FailedMakeKeyKeepsTheEarlierKey) {
    const auto key = hex("000102030405060708090a0b0c0d0e0f");
    const auto plain = hex("00112233445566778899aabbccddeeff");
    CRijndael r;
    ASSERT_EQ(r.MakeKey(key.data(), nullptr, 16, 16), RijndaelStatus::Ok);
    EXPECT_EQ(r.MakeKey(key.data(), nullptr, 16, 20), RijndaelStatus::IncorrectBlockLength);
    EXPECT_EQ(r.MakeKey(nullptr, nullptr, 32, 32), RijndaelStatus::EmptyKey);
    EXPECT_EQ(r.block_length(), 16);
    uint8_t out[16];
    ASSERT_EQ(r.EncryptBlock(plain.data(), out), RijndaelStatus::Ok);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 16), hex("69c4e0d86a7b0430d8cdb78070b4c55a"));
}

}  // namespace
