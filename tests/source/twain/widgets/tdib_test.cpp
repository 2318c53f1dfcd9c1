#include "source/twain/widgets/tdib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"
#include "platform/win/temp_system_folder.h"

namespace {

const std::string kData = std::string(VENTORA_SOURCE_DIR) + "tests/source/twain/files/data/";
const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(uintptr_t{0x5150});

std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The fixtures' colours, as make_dib_fixtures.py draws them.
COLORREF rgb(int r, int g, int b) {
    return static_cast<COLORREF>(r | (g << 8) | (b << 16));
}
COLORREF chart(int x, int y) {
    return rgb((x * 40 + 3) % 256, (y * 50 + 7) % 256, (x * 13 + y * 29) % 256);
}
COLORREF entry(int i) {
    return rgb((i * 7) % 256, (255 - i) % 256, (i * 3) % 256);
}

using Expected = std::function<COLORREF(int x, int y)>;

struct Fixture {
    const char* file;
    int width, height;
    Expected pixel;
};

const Fixture kFixtures[] = {
    {"rgb24_7x5.bmp", 7, 5, chart},
    {"rgb32_3x4_top_down.bmp", 3, 4, chart},
    {"pal8_5x3.bmp", 5, 3, [](int x, int y) { return entry((x * 3 + y * 5) % 20); }},
    {"pal4_6x2.bmp", 6, 2, [](int x, int y) { return entry((x + 7 * y) % 16); }},
    {"mono_9x2_gap.bmp", 9, 2, [](int x, int y) { return entry((x + y) % 3 == 0 ? 1 : 0); }},
};

// Every pixel of a bitmap, read back through a memory DC, compared.
void expect_pixels(HBITMAP bitmap, int width, int height, const Expected& pixel) {
    HDC dc = platform::CreateCompatibleDC(nullptr);
    HGDIOBJ old = platform::SelectObject(dc, bitmap);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (platform::GetPixel(dc, x, y) != pixel(x, y) && ++wrong <= 3)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                              << platform::GetPixel(dc, x, y) << " not " << pixel(x, y);
    platform::SelectObject(dc, old);
    platform::DeleteDC(dc);
    EXPECT_EQ(wrong, 0);
}

bool have_tool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

class TDibTest : public testing::Test {
protected:
    void SetUp() override { m_objects = platform::live_gdi_object_count(); }
    void TearDown() override {
        for (HGDIOBJ made : m_made)
            platform::DeleteObject(made);
        platform::register_resources(kModule, nullptr, 0);
        EXPECT_EQ(platform::live_gdi_object_count(), m_objects);
    }
    // Registers packed DIBs as bitmap resources 7001, 7002, ... of kModule.
    void register_bitmaps(const std::vector<std::vector<uint8_t>>& dibs) {
        m_blobs = dibs;
        std::vector<platform::BinaryResource> table;
        for (size_t i = 0; i < m_blobs.size(); ++i)
            table.push_back({2 /* RT_BITMAP */, static_cast<UINT>(7001 + i), m_blobs[i].data(), m_blobs[i].size()});
        platform::register_resources(kModule, table.data(), table.size());
    }
    // Keeps a bitmap for deletion after the test: TDib itself never frees.
    HBITMAP keep(const TDib& dib) {
        if (dib.GetBitmap() != nullptr)
            m_made.push_back(dib.GetBitmap());
        return dib.GetBitmap();
    }

    size_t m_objects = 0;
    std::vector<HGDIOBJ> m_made;
    std::vector<std::vector<uint8_t>> m_blobs;
    platform::TempSystemFolder m_folder;
};

}  // namespace

TEST_F(TDibTest, BitmapResourcesOpenWithTheirSizeAndPixels) {
    std::vector<std::vector<uint8_t>> packed;
    for (const Fixture& f : kFixtures) {
        const std::vector<uint8_t> file = file_bytes(kData + f.file);
        ASSERT_GT(file.size(), 14u);
        packed.emplace_back(file.begin() + 14, file.end());
    }
    packed.pop_back();  // the gap of the 1-bit file exists only in file form
    register_bitmaps(packed);
    for (size_t i = 0; i < packed.size(); ++i) {
        const Fixture& f = kFixtures[i];
        SCOPED_TRACE(f.file);
        const TDib dib(kModule, static_cast<UINT>(7001 + i), TDib::kTypeBitmap);
        ASSERT_EQ(dib.load_status(), dib::LoadStatus::kOk);
        ASSERT_NE(keep(dib), nullptr);
        EXPECT_EQ(dib.GetType(), TDib::kTypeBitmap);
        EXPECT_EQ(dib.GetWidth(), f.width);
        EXPECT_EQ(dib.GetHeight(), f.height);
        expect_pixels(dib.GetBitmap(), f.width, f.height, f.pixel);
    }
    // The name form finds the same resource by its number.
    const TDib by_name(kModule, MAKEINTRESOURCEA(7002), TDib::kTypeBitmap);
    keep(by_name);
    EXPECT_EQ(by_name.GetWidth(), 3);
    EXPECT_EQ(by_name.GetHeight(), 4);
}

TEST_F(TDibTest, TheBuiltInToolBitmapsLoad) {
    const TDib tool(kModule, 331u, TDib::kTypeBitmap);  // found behind the module's own table
    keep(tool);
    EXPECT_EQ(tool.GetWidth(), 24);
    EXPECT_EQ(tool.GetHeight(), 24);
    expect_pixels(tool.GetBitmap(), 1, 1, [](int, int) { return rgb(0xC0, 0xC0, 0xC0); });
}

TEST_F(TDibTest, AResourceThatDoesNotLoadLeavesNoHandle) {
    std::vector<uint8_t> rows_cut = file_bytes(kData + "rgb24_7x5.bmp");
    rows_cut.erase(rows_cut.begin(), rows_cut.begin() + 14);
    rows_cut.resize(rows_cut.size() - 1);
    std::vector<uint8_t> compressed = file_bytes(kData + "malformed/rle8_compressed.bmp");
    compressed.erase(compressed.begin(), compressed.begin() + 14);
    register_bitmaps({rows_cut, compressed, {0x28, 0, 0}});
    struct Case {
        TDib dib;
        dib::LoadStatus load;
        dib::ParseStatus parse;
    };
    const Case cases[] = {
        {TDib(kModule, 7001u, TDib::kTypeBitmap), dib::LoadStatus::kDamaged, dib::ParseStatus::kPixelsOutsideFile},
        {TDib(kModule, 7002u, TDib::kTypeBitmap), dib::LoadStatus::kDamaged, dib::ParseStatus::kCompressed},
        {TDib(kModule, 7003u, TDib::kTypeBitmap), dib::LoadStatus::kDamaged, dib::ParseStatus::kTruncatedHeader},
        {TDib(kModule, 7999u, TDib::kTypeBitmap), dib::LoadStatus::kNotFound, dib::ParseStatus::kOk},
        {TDib(kModule, 0x10000u + 7001u, TDib::kTypeBitmap), dib::LoadStatus::kNotFound, dib::ParseStatus::kOk},
        {TDib(kModule, "about", TDib::kTypeBitmap), dib::LoadStatus::kNotFound, dib::ParseStatus::kOk},
        {TDib(kModule, 7001u, 3), dib::LoadStatus::kUnknownType, dib::ParseStatus::kOk},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].dib.GetHandle(), nullptr);
        EXPECT_EQ(cases[i].dib.load_status(), cases[i].load);
        EXPECT_EQ(cases[i].dib.parse_status(), cases[i].parse);
        EXPECT_EQ(cases[i].dib.GetWidth(), 0);
        EXPECT_EQ(cases[i].dib.GetHeight(), 0);
        EXPECT_EQ(cases[i].dib.GetBits(), nullptr);
    }
}

TEST_F(TDibTest, CursorsAndIconsHaveHandlesButNoBitmapSize) {
    const TDib cursor(kModule, 316u, TDib::kTypeCursor);
    EXPECT_EQ(platform::cursor_resource_id(static_cast<HCURSOR>(cursor.GetHandle())), 316u);
    const TDib icon(kModule, 337u, TDib::kTypeIcon);
    EXPECT_EQ(platform::icon_resource_id(static_cast<HICON>(icon.GetHandle())), 337u);
    const TDib unknown_icon(kModule, 4242u, TDib::kTypeIcon);
    EXPECT_EQ(unknown_icon.GetHandle(), nullptr);
    EXPECT_EQ(unknown_icon.load_status(), dib::LoadStatus::kNotFound);
    for (const TDib* dib : {&cursor, &icon}) {
        EXPECT_EQ(dib->GetBitmap(), nullptr);
        EXPECT_EQ(dib->GetWidth(), 0);
        EXPECT_EQ(dib->GetHeight(), 0);
        EXPECT_EQ(dib->GetBits(), nullptr);
    }
}

TEST_F(TDibTest, CopiesShareTheHandleAndNoneReleasesIt) {
    const TDib none;
    EXPECT_EQ(none.GetType(), TDib::kTypeBitmap);
    EXPECT_EQ(none.GetHandle(), nullptr);
    EXPECT_EQ(none.GetBits(), nullptr);

    std::vector<uint8_t> packed = file_bytes(kData + "pal4_6x2.bmp");
    packed.erase(packed.begin(), packed.begin() + 14);
    register_bitmaps({packed});
    const size_t before = platform::live_gdi_object_count();
    HBITMAP shared = nullptr;
    {
        const TDib original(kModule, 7001u, TDib::kTypeBitmap);
        shared = keep(original);
        ASSERT_NE(shared, nullptr);
        TDib assigned;
        assigned = original;
        const TDib copy(assigned);
        EXPECT_EQ(copy.GetHandle(), shared);
        EXPECT_EQ(assigned.GetHandle(), shared);
        EXPECT_EQ(platform::live_gdi_object_count(), before + 1);  // one bitmap for all three
    }
    // Every copy is gone and the bitmap still answers.
    platform::BITMAP bm{};
    EXPECT_NE(platform::GetObjectA(shared, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 6);
}

TEST_F(TDibTest, BitmapFilesOpenWithTheirSizeAndPixels) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.file);
        const TDib dib = TDib::load_file((kData + f.file).c_str());
        ASSERT_EQ(dib.load_status(), dib::LoadStatus::kOk);
        keep(dib);
        EXPECT_EQ(dib.GetWidth(), f.width);
        EXPECT_EQ(dib.GetHeight(), f.height);
        expect_pixels(dib.GetBitmap(), f.width, f.height, f.pixel);
    }
}

TEST_F(TDibTest, DamagedOrMissingFilesGiveNoBitmap) {
    struct Case {
        std::string path;
        dib::LoadStatus load;
        dib::ParseStatus parse;
    };
    const Case cases[] = {
        {kData + "malformed/rows_beyond_file.bmp", dib::LoadStatus::kDamaged, dib::ParseStatus::kPixelsOutsideFile},
        {kData + "malformed/width_overflow.bmp", dib::LoadStatus::kDamaged, dib::ParseStatus::kPixelsOutsideFile},
        {kData + "malformed/wider_than_a_bitmap.bmp", dib::LoadStatus::kDamaged, dib::ParseStatus::kImageTooLarge},
        {kData + "malformed/empty.bmp", dib::LoadStatus::kDamaged, dib::ParseStatus::kTruncatedHeader},
        {kData + "no_such_file.bmp", dib::LoadStatus::kNotFound, dib::ParseStatus::kOk},
        {kData + "malformed", dib::LoadStatus::kReadFailed, dib::ParseStatus::kOk},  // a folder
    };
    const size_t before = platform::live_gdi_object_count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const TDib dib = TDib::load_file(c.path.c_str());
        EXPECT_EQ(dib.GetHandle(), nullptr);
        EXPECT_EQ(dib.load_status(), c.load);
        EXPECT_EQ(dib.parse_status(), c.parse);
    }
    EXPECT_EQ(TDib::load_file(nullptr).load_status(), dib::LoadStatus::kNotFound);
    EXPECT_EQ(platform::live_gdi_object_count(), before);
}

TEST_F(TDibTest, ReadsBitmapsThatPillowWrites) {
    if (!have_tool("/usr/bin/python3 -c 'import PIL'"))
        GTEST_SKIP() << "python3-pil is not installed";
    const std::string rgb = m_folder.scratch_path() + "pillow_rgb.bmp";
    const std::string palette = m_folder.scratch_path() + "pillow_palette.bmp";
    const std::string script =
        "from PIL import Image\n"
        "im = Image.new('RGB', (11, 6))\n"
        "for y in range(6):\n"
        "    for x in range(11):\n"
        "        im.putpixel((x, y), ((x * 40 + 3) % 256, (y * 50 + 7) % 256, (x * 13 + y * 29) % 256))\n"
        "im.save('" + rgb + "')\n"
        "p = Image.new('P', (11, 6))\n"
        "p.putpalette([c for i in range(256) for c in ((i * 7) % 256, (255 - i) % 256, (i * 3) % 256)])\n"
        "for y in range(6):\n"
        "    for x in range(11):\n"
        "        p.putpixel((x, y), (x * 3 + y * 5) % 40)\n"
        "p.save('" + palette + "')\n";
    ASSERT_TRUE(m_folder.write_scratch_file("make.py", script));
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + m_folder.scratch_path() + "make.py'").c_str()), 0);

    const TDib colour = TDib::load_file(rgb.c_str());
    ASSERT_EQ(colour.load_status(), dib::LoadStatus::kOk);
    keep(colour);
    EXPECT_EQ(colour.GetWidth(), 11);
    expect_pixels(colour.GetBitmap(), 11, 6, chart);
    const TDib indexed = TDib::load_file(palette.c_str());
    ASSERT_EQ(indexed.load_status(), dib::LoadStatus::kOk);
    keep(indexed);
    expect_pixels(indexed.GetBitmap(), 11, 6, [](int x, int y) { return entry((x * 3 + y * 5) % 40); });
}

TEST_F(TDibTest, ReadsBitmapsThatImageMagickWrites) {
    if (!have_tool("command -v convert"))
        GTEST_SKIP() << "convert (ImageMagick) is not installed";
    std::string ppm = "P6\n13 4\n255\n";
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 13; ++x) {
            const COLORREF c = chart(x, y);
            ppm += static_cast<char>(c & 0xFF);
            ppm += static_cast<char>((c >> 8) & 0xFF);
            ppm += static_cast<char>((c >> 16) & 0xFF);
        }
    ASSERT_TRUE(m_folder.write_scratch_file("chart.ppm", ppm));
    const std::string bmp = m_folder.scratch_path() + "chart.bmp";
    ASSERT_EQ(std::system(("convert '" + m_folder.scratch_path() + "chart.ppm' -type TrueColor BMP3:'" + bmp + "'").c_str()), 0);
    const TDib dib = TDib::load_file(bmp.c_str());
    ASSERT_EQ(dib.load_status(), dib::LoadStatus::kOk);
    keep(dib);
    EXPECT_EQ(dib.GetWidth(), 13);
    EXPECT_EQ(dib.GetHeight(), 4);
    expect_pixels(dib.GetBitmap(), 13, 4, chart);
}
