// The native transfer's reader of the transfer file: bitmaps with the
// 40-byte header or the old 12-byte one, with or without the file header's
// "BM", become a packed DIB with a 40-byte header; other header sizes and a
// block that cannot grow give no image.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "source/twain/protocol/scanner_source.h"

namespace twain_test {
namespace {

// A 5 x 3 image of 1-bit rows (4 bytes each after padding), two colours.
constexpr int kWidth = 5;
constexpr int kHeight = 3;
const uint8_t kRows[] = {0xA8, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00, 0xF8, 0x00, 0x00, 0x00};
const uint8_t kColours[2][3] = {{0x11, 0x22, 0x33}, {0x44, 0x55, 0x66}};  // blue, green, red

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

enum class Mark { Bm, None };

// A bitmap whose header has header_size bytes (12 the core header, any
// other an info header padded with zeros), 3 or 4 bytes per colour entry.
std::vector<uint8_t> bitmap(uint32_t header_size, Mark mark) {
    const bool core = header_size == 12;
    const uint32_t entry = core ? 3 : 4;
    std::vector<uint8_t> header;
    put32(header, header_size);
    if (core) {
        put16(header, kWidth);
        put16(header, kHeight);
        put16(header, 1);  // planes
        put16(header, 1);  // bit count
    } else {
        put32(header, kWidth);
        put32(header, kHeight);
        put16(header, 1);
        put16(header, 1);
        header.resize(header_size, 0);  // no compression; image size and colours 0
    }
    for (const auto& c : kColours) {
        header.insert(header.end(), c, c + 3);
        if (entry == 4)
            header.push_back(0);
    }
    std::vector<uint8_t> file;
    if (mark == Mark::Bm) {
        const uint32_t offset = 14 + static_cast<uint32_t>(header.size());
        file = {'B', 'M'};
        put32(file, offset + sizeof kRows);  // bfSize
        put32(file, 0);
        put32(file, offset);                 // bfOffBits
    }
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), kRows, kRows + sizeof kRows);
    return file;
}

// The packed DIB every accepted file becomes.
std::vector<uint8_t> packed_dib() {
    std::vector<uint8_t> dib;
    put32(dib, 40);
    put32(dib, kWidth);
    put32(dib, kHeight);
    put16(dib, 1);
    put16(dib, 1);
    put32(dib, 0);             // biCompression
    put32(dib, sizeof kRows);  // biSizeImage
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 2);             // biClrUsed
    put32(dib, 0);
    for (const auto& c : kColours) {
        dib.insert(dib.end(), c, c + 3);
        dib.push_back(0);
    }
    dib.insert(dib.end(), kRows, kRows + sizeof kRows);
    return dib;
}

std::vector<uint8_t> bytes_of(HGLOBAL handle) {
    const auto* data = static_cast<const uint8_t*>(platform::GlobalLock(handle));
    std::vector<uint8_t> bytes(data, data + platform::GlobalSize(handle));
    platform::GlobalUnlock(handle);
    return bytes;
}

HGLOBAL g_refused = nullptr;

HGLOBAL refuse_to_grow(HGLOBAL block, size_t, UINT) {
    g_refused = block;
    return nullptr;
}

class DibFileLoad : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(m_folder.write_file("transfer.bmp", std::string(bytes.begin(), bytes.end())));
        return m_folder.path() + "transfer.bmp";
    }
    platform::TempSystemFolder m_folder;
};

TEST_F(DibFileLoad, TheTwoKnownHeadersWithOrWithoutTheMarkBecomeOnePackedDib) {
    struct Case { const char* name; uint32_t header_size; Mark mark; bool loads; };
    const Case cases[] = {
        {"info header", 40, Mark::Bm, true},
        {"core header", 12, Mark::Bm, true},
        {"info header without BM", 40, Mark::None, true},
        {"core header without BM", 12, Mark::None, true},
        {"a version 4 header", 108, Mark::Bm, false},
        {"a version 5 header", 124, Mark::Bm, false},
        {"a 64-byte header", 64, Mark::Bm, false},
        {"a 16-byte header", 16, Mark::Bm, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HGLOBAL dib = twain::LoadDibFile(Write(bitmap(c.header_size, c.mark)));
        if (!c.loads) {
            EXPECT_EQ(dib, nullptr);
            continue;
        }
        ASSERT_NE(dib, nullptr);
        EXPECT_EQ(bytes_of(dib), packed_dib());
        platform::GlobalFree(dib);
    }
}

TEST_F(DibFileLoad, ABlockThatCannotGrowIsFreedAndSaysSo) {
    platform::responder_clear();
    g_refused = nullptr;
    EXPECT_EQ(twain::LoadDibFile(Write(bitmap(40, Mark::Bm)), &refuse_to_grow), nullptr);
    ASSERT_NE(g_refused, nullptr);
    EXPECT_EQ(platform::GlobalSize(g_refused), 0u) << "the header's block was left behind";
    std::vector<platform::ResponderRecord> boxes;
    for (const platform::ResponderRecord& record : platform::responder_log())
        if (record.kind == platform::responder_kind::kMessageBox)
            boxes.push_back(record);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ReAlloc failed.");
    EXPECT_EQ(boxes[0].caption, "Sample Source");
}

}  // namespace
}  // namespace twain_test
