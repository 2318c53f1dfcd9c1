// Byte-order primitives of the network protocol: values put at and read
// from fixed offsets of a wire buffer, and a builder that lays out one whole
// message so it goes out with a single send.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace net::wire {

void put_u16_be(uint8_t* at, uint16_t value);
void put_u32_be(uint8_t* at, uint32_t value);
void put_u32_le(uint8_t* at, uint32_t value);
void put_u64_be(uint8_t* at, uint64_t value);
void put_u16_le(uint8_t* at, uint16_t value);

uint16_t get_u16_be(const uint8_t* at);
uint32_t get_u32_be(const uint8_t* at);
uint32_t get_u32_le(const uint8_t* at);
uint64_t get_u64_be(const uint8_t* at);
uint16_t get_u16_le(const uint8_t* at);

// Appends message words (big-endian, as every plain word of the protocol
// travels) and encoded records to one buffer.
class MessageWriter {
public:
    MessageWriter() = default;
    explicit MessageWriter(size_t reserve) { m_bytes.reserve(reserve); }

    void u16(uint16_t value);
    void u32(uint32_t value);
    void bytes(const void* data, size_t length);
    void zeros(size_t length);

    const std::vector<uint8_t>& message() const { return m_bytes; }
    const uint8_t* data() const { return m_bytes.data(); }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads words and blocks from a received buffer; every read checks the
// bytes are there first, so a short buffer fails instead of overrunning.
class MessageReader {
public:
    MessageReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    [[nodiscard]] bool u16(uint16_t* value);
    [[nodiscard]] bool u32(uint32_t* value);
    // Points *at to the next length bytes and moves past them.
    [[nodiscard]] bool bytes(size_t length, const uint8_t** at);
    [[nodiscard]] bool copy(void* out, size_t length);

    size_t remaining() const { return m_size - m_pos; }
    size_t position() const { return m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;  // m_pos <= m_size always holds
};

// Where a receiver takes its bytes from: the socket in the programs, a
// buffer in tests and the fuzz target. A read delivers exactly length bytes
// or fails.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    [[nodiscard]] virtual bool read(void* out, size_t length) = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_reader(data, size) {}
    [[nodiscard]] bool read(void* out, size_t length) override { return m_reader.copy(out, length); }
    size_t remaining() const { return m_reader.remaining(); }

private:
    MessageReader m_reader;
};

// Reads length bytes and drops them, in small pieces, so a peer's oversized
// announcement never sizes a buffer.
[[nodiscard]] bool discard(ByteSource& source, size_t length);
[[nodiscard]] bool read_u32(ByteSource& source, uint32_t* value);
[[nodiscard]] bool read_u16(ByteSource& source, uint16_t* value);

}  // namespace net::wire
