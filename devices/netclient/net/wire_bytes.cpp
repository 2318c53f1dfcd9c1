#include "devices/netclient/net/wire_bytes.h"

#include <cstring>

#include "platform/win/little_endian.h"

namespace net::wire {

void put_u16_be(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value >> 8);
    at[1] = static_cast<uint8_t>(value);
}

void put_u32_be(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

void put_u32_le(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

void put_u16_le(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u64_be(uint8_t* at, uint64_t value) {
    put_u32_be(at, static_cast<uint32_t>(value >> 32));
    put_u32_be(at + 4, static_cast<uint32_t>(value));
}

uint16_t get_u16_be(const uint8_t* at) {
    return static_cast<uint16_t>((at[0] << 8) | at[1]);
}

uint32_t get_u32_be(const uint8_t* at) {
    return (uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) | (uint32_t{at[2]} << 8) | uint32_t{at[3]};
}

uint32_t get_u32_le(const uint8_t* at) { return platform::le_u32(at); }

uint16_t get_u16_le(const uint8_t* at) { return platform::le_u16(at); }

uint64_t get_u64_be(const uint8_t* at) {
    return (uint64_t{get_u32_be(at)} << 32) | get_u32_be(at + 4);
}

void MessageWriter::u16(uint16_t value) {
    uint8_t word[2];
    put_u16_be(word, value);
    m_bytes.insert(m_bytes.end(), word, word + 2);
}

void MessageWriter::u32(uint32_t value) {
    uint8_t word[4];
    put_u32_be(word, value);
    m_bytes.insert(m_bytes.end(), word, word + 4);
}

void MessageWriter::bytes(const void* data, size_t length) {
    if (length == 0)
        return;
    const auto* first = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), first, first + length);
}

void MessageWriter::zeros(size_t length) {
    m_bytes.insert(m_bytes.end(), length, 0);
}

bool MessageReader::u16(uint16_t* value) {
    const uint8_t* at = nullptr;
    if (!bytes(2, &at))
        return false;
    *value = get_u16_be(at);
    return true;
}

bool MessageReader::u32(uint32_t* value) {
    const uint8_t* at = nullptr;
    if (!bytes(4, &at))
        return false;
    *value = get_u32_be(at);
    return true;
}

bool MessageReader::bytes(size_t length, const uint8_t** at) {
    if (length > m_size - m_pos)
        return false;
    *at = m_data + m_pos;
    m_pos += length;
    return true;
}

bool MessageReader::copy(void* out, size_t length) {
    const uint8_t* at = nullptr;
    if (!bytes(length, &at))
        return false;
    if (length > 0)
        std::memcpy(out, at, length);
    return true;
}

bool discard(ByteSource& source, size_t length) {
    uint8_t scratch[4096];
    while (length > 0) {
        const size_t piece = length < sizeof scratch ? length : sizeof scratch;
        if (!source.read(scratch, piece))
            return false;
        length -= piece;
    }
    return true;
}

bool read_u32(ByteSource& source, uint32_t* value) {
    uint8_t word[4];
    if (!source.read(word, sizeof word))
        return false;
    *value = get_u32_be(word);
    return true;
}

bool read_u16(ByteSource& source, uint16_t* value) {
    uint8_t word[2];
    if (!source.read(word, sizeof word))
        return false;
    *value = get_u16_be(word);
    return true;
}

}  // namespace net::wire
