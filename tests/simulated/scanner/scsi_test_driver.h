// Test helper: drives a SimulatedScanner with the command blocks a module
// would send (SET WINDOW list, SCAN, READ) and reads whole raw frames.
#pragma once

#include <cstdint>
#include <vector>

#include "simulated/scanner/simulated_scanner.h"

namespace scanner_test {

// The defaults make a small 8-bit grey frame, so a test changes only the field it is about.
// Composition also decides how many descriptors window_list writes.
struct Frame {
    uint16_t x_resolution = 300, y_resolution = 300;
    uint32_t left = 120, top = 240;  // 1/1200 inch
    uint32_t pixels = 37, lines = 11;
    uint8_t composition = 2;  // 0 line art, 2 grey, 5 colour
    uint8_t bits = 8;
    uint8_t source = 0;
    uint8_t threshold = 0;
    uint8_t scan_mode = 0;  // byte 57: 0x8A first frame of a one-pass batch, 0x89 a later one
    uint16_t descriptor_length = 82;
};

// Writes the lowest bytes of the value, most significant first: 90 in three bytes is 00 00 5A.
// Higher bytes that do not fit are dropped.
inline void put_be(uint8_t* p, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
}

// Colour takes three descriptors, numbered 1 to 3, and anything else takes one, numbered 0. With
// 82-byte descriptors a colour list is 8 + 246 = 254 bytes.
inline std::vector<uint8_t> window_list(const Frame& f) {
    const int count = f.composition == 5 ? 3 : 1;
    const uint32_t l = f.descriptor_length;
    std::vector<uint8_t> list(8 + count * l, 0);
    put_be(&list[6], count * l, 2);
    for (int i = 0; i < count; ++i) {
        uint8_t* d = &list[8 + i * l];
        d[0] = static_cast<uint8_t>(count == 3 ? i + 1 : 0);
        put_be(&d[2], f.x_resolution, 2);
        put_be(&d[4], f.y_resolution, 2);
        put_be(&d[6], f.left, 4);
        put_be(&d[10], f.top, 4);
        // Pixels become 1/1200 inch, so 37 at 300 dpi is 148. The division rounds down, and a
        // resolution of 0 gives 0 instead of dividing by it, so bad windows can be built too.
        put_be(&d[14], f.x_resolution ? f.pixels * 1200 / f.x_resolution : 0, 4);
        put_be(&d[18], f.y_resolution ? f.lines * 1200 / f.y_resolution : 0, 4);
        d[23] = f.threshold;
        d[25] = f.composition;
        d[26] = f.bits;
        d[41] = static_cast<uint8_t>(count == 3 ? (0x80 >> i) : 0);
        // A shorter descriptor has no room for these fields, and writing them would run into the
        // next descriptor or past the list. The exact pixel and line counts go here because the
        // sizes in 1/1200 inch may have been rounded.
        if (l >= 82) {
            d[47] = f.source;
            d[57] = f.scan_mode;
            put_be(&d[68], f.pixels, 4);
            put_be(&d[72], f.lines, 4);
            put_be(&d[76], 1200, 2);
            put_be(&d[78], 1200, 2);
        }
    }
    return list;
}

inline scanner::ScsiResult set_window(scanner::SimulatedScanner& s, const Frame& f) {
    auto list = window_list(f);
    uint8_t cdb[10] = {0x24, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_be(&cdb[6], static_cast<uint32_t>(list.size()), 3);
    return s.execute(cdb, 10, list.data(), static_cast<uint32_t>(list.size()));
}

inline scanner::ScsiResult scan(scanner::SimulatedScanner& s, uint8_t control = 0x20) {
    const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0, control};
    return s.execute(cdb, 6, nullptr, 0);
}

inline scanner::ScsiResult read(scanner::SimulatedScanner& s, uint8_t* data, uint32_t length,
                                uint8_t type = 0) {
    uint8_t cdb[10] = {0x28, type, 0, 0, 0, 0, 0, 0, 0, 0};
    cdb[2] = type;
    put_be(&cdb[6], length, 3);
    return s.execute(cdb, 10, data, length);
}

// The allocation byte is separate from the buffer length, so a test can let the two disagree.
inline scanner::ScsiResult simple(scanner::SimulatedScanner& s, uint8_t opcode,
                                  uint8_t* data = nullptr, uint32_t length = 0,
                                  uint8_t allocation = 0) {
    uint8_t cdb[6] = {opcode, 0, 0, 0, allocation, 0};
    return s.execute(cdb, 6, data, length);
}

// Reads the raw frame in uneven pieces, as a module's chunked reads would.
inline std::vector<uint8_t> read_all(scanner::SimulatedScanner& s, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    size_t done = 0;
    // Piece sizes run 997, 3008, 855, 2582 and so on. Adding 17 after the remainder keeps the size
    // from reaching 0, which would loop for ever.
    uint32_t piece = 997;
    while (done < bytes) {
        const auto n = static_cast<uint32_t>(std::min<size_t>(piece, bytes - done));
        const auto r = read(s, out.data() + done, n);
        // Stops at any other status, a short transfer included, and does not count the bytes of
        // that piece. Callers must check the returned size.
        if (r.status != QV_SCSI_STATUS_SUCCESS)
            break;
        done += n;
        piece = piece * 3 % 4093 + 17;
    }
    out.resize(done);
    return out;
}

// Returns a copy, so a test may change the profile. A name that is not found gives a default
// profile and no error, so a misspelt model shows up only in later checks.
inline scanner::ModelProfile model(const std::string& name) {
    for (const auto& m : scanner::builtin_model_profiles())
        if (m.name == name)
            return m;
    return {};
}

}  // namespace scanner_test
