// The credentials of an open request on the wire: the user name and the
// password each padded with zeros to 32 bytes and enciphered as one 32-byte
// Rijndael block under the shared 32-byte credential key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/netclient/net/wire_protocol.h"
#include "interfaces/device_module.h"

namespace net {

// Both ends must hold the same key; this is the value of both when the
// setting is absent.
inline constexpr char kDefaultCredentialKey[] = "Ventora-NetScan-Credential-Key01";
inline constexpr size_t kCredentialKeyLength = 32;
static_assert(sizeof(kDefaultCredentialKey) == kCredentialKeyLength + 1, "the key is 32 characters");

using CredentialBlockBytes = std::array<uint8_t, wire::kCredentialBlockSize>;

// 0, or -100 when the cipher cannot be set up (a key that is not exactly
// 32 characters). Only the first 31 characters of each text are taken.
[[nodiscard]] int32_t encipher_credentials(const CredentialBlock& block, const std::string& key,
                                           CredentialBlockBytes* out);
// in: 70 wire bytes. Each text ends at its first zero byte and never runs
// past 31 characters, whatever the peer sent. 0 or -100.
[[nodiscard]] int32_t decipher_credentials(const uint8_t* in, const std::string& key, CredentialBlock* out);

}  // namespace net
