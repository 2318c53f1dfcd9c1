#include "devices/netclient/net/credentials.h"

#include <cstring>

#include "devices/netclient/net/rijndael.h"

namespace net {
namespace {

constexpr int32_t kCipherFailed = -100;
constexpr int32_t kFieldSize = static_cast<int32_t>(wire::kCredentialFieldSize);

bool make_cipher(const std::string& key, CRijndael* cipher) {
    if (key.size() != kCredentialKeyLength)
        return false;
    const uint8_t chain[wire::kCredentialFieldSize] = {};
    return cipher->MakeKey(reinterpret_cast<const uint8_t*>(key.data()), chain, kFieldSize, kFieldSize) ==
           RijndaelStatus::Ok;
}

// The text up to its first zero, at most 31 characters, then zeros to 32.
void pad_field(const char (&text)[wire::kCredentialFieldSize], uint8_t* out) {
    std::memset(out, 0, wire::kCredentialFieldSize);
    for (size_t i = 0; i + 1 < wire::kCredentialFieldSize && text[i] != '\0'; ++i)
        out[i] = static_cast<uint8_t>(text[i]);
}

// The deciphered text up to its first zero byte, at most 31 characters;
// whatever the peer put behind it is not kept.
void take_field(const uint8_t* field, char (&text)[wire::kCredentialFieldSize]) {
    std::memset(text, 0, sizeof text);
    for (size_t i = 0; i + 1 < sizeof text && field[i] != 0; ++i)
        text[i] = static_cast<char>(field[i]);
}

}  // namespace

int32_t encipher_credentials(const CredentialBlock& block, const std::string& key, CredentialBlockBytes* out) {
    CRijndael cipher;
    if (!make_cipher(key, &cipher))
        return kCipherFailed;
    uint8_t field[wire::kCredentialFieldSize];
    pad_field(block.UserName, field);
    if (cipher.EncryptBlock(field, out->data()) != RijndaelStatus::Ok)                                  // +0
        return kCipherFailed;
    pad_field(block.Password, field);
    if (cipher.EncryptBlock(field, out->data() + wire::kCredentialFieldSize) != RijndaelStatus::Ok)     // +32
        return kCipherFailed;
    std::memcpy(out->data() + 2 * wire::kCredentialFieldSize, block.Reserved, sizeof block.Reserved);   // +64
    std::memset(field, 0, sizeof field);
    return 0;
}

int32_t decipher_credentials(const uint8_t* in, const std::string& key, CredentialBlock* out) {
    CRijndael cipher;
    if (!make_cipher(key, &cipher))
        return kCipherFailed;
    uint8_t field[wire::kCredentialFieldSize];
    if (cipher.DecryptBlock(in, field) != RijndaelStatus::Ok)
        return kCipherFailed;
    take_field(field, out->UserName);
    if (cipher.DecryptBlock(in + wire::kCredentialFieldSize, field) != RijndaelStatus::Ok)
        return kCipherFailed;
    take_field(field, out->Password);
    std::memcpy(out->Reserved, in + 2 * wire::kCredentialFieldSize, sizeof out->Reserved);
    std::memset(field, 0, sizeof field);
    return 0;
}

}  // namespace net
