// Packed DIBs of a frame: each kind read back by Pillow behind a file
// header (size, palette, pixels), a wide frame centred with the background
// around it, a mirrored frame, and a job's rendering through the image
// library into the display buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "pillow_oracle.h"
#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/job.h"
#include "source/views/error_diffusion.h"
#include "source/views/view_easy.h"
#include "view_fixture.h"

namespace views_test {
namespace {

// The three channels differ, so swapped channels would show. None is a multiple of 51, so the
// colour is not on the 216-colour cube and needs a palette entry of its own.
constexpr COLORREF kBackground = RGB(12, 200, 34);

// The directory must already exist: opening the output file does not create it, and write_bmp then
// returns false.
std::string user_path(const std::string& name) {
    const char* home = std::getenv("VENTORA_USER_HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/" + name;
}

// Writes the low byte first, as the BMP format asks, whatever the byte order of the host: 0x4D42
// comes out as 42 4D, the letters "BM".
void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

// Low byte first again: 922, which is 0x39A, is written as 9A 03 00 00.
void put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The packed DIB behind a 14-byte file header, as a .bmp file.
bool write_bmp(HGLOBAL dib, const std::string& path) {
    const size_t size = platform::GlobalSize(dib);
    const auto* data = static_cast<const uint8_t*>(platform::GlobalLock(dib));
    if (data == nullptr) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    std::ofstream out(path, std::ios::binary);
    put16(out, 0x4D42);                                      // signature "BM"
    put32(out, static_cast<uint32_t>(14 + size));            // file size
    put32(out, 0);                                           // reserved
    // The pixels follow both headers and the palette, at four bytes an entry. With 217 colours the
    // offset is 14 + 40 + 868 = 922; with biClrUsed at 0 it is 54.
    put32(out, 14 + 40 + header.biClrUsed * 4);              // pixel offset
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    platform::GlobalUnlock(dib);
    // The stream remembers an earlier failure, so a file that could not be opened also gives false
    // here.
    return static_cast<bool>(out);
}

// Each channel is a multiple of 51, so the colour lies exactly on the 6 x 6 x 6 cube and needs no
// rounding. Pixel (1, 2) gives 51, 255, 153. Keep y at 5 or less, or the blue term turns negative.
Rgb on_cube(int x, int y) {
    return Rgb{static_cast<uint8_t>(51 * (x % 6)), static_cast<uint8_t>(51 * ((x + 2 * y) % 6)),
               static_cast<uint8_t>(51 * ((5 - y) % 6))};
}

// A COLORREF holds red in its lowest byte, then green, then blue.
Rgb rgb_of(COLORREF c) {
    return Rgb{static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF), static_cast<uint8_t>((c >> 16) & 0xFF)};
}

// One case of the table below: the scan mode and the screen kind go in, and the rest says what
// Pillow should read back.
struct Shown {
    Rgb (*fixture)(int, int);
    int scan_mode;
    bool palette_screen;
    const char* pillow_mode;
    // Picks the palette check: 217 means the cube plus the background, 3 means black, white and
    // the background. The values 256 and 0 select no palette check.
    int colours;
    // What the screen shows of a source pixel.
    Rgb (*show)(Rgb);
};

Rgb as_is(Rgb p) { return p; }
// The grey picture is expected to carry the blue channel alone, not a weighted mix of the three.
Rgb blue_grey(Rgb p) { return Rgb{p.b, p.b, p.b}; }
// Green alone decides: 127 gives black, 128 gives white.
Rgb green_line_art(Rgb p) { return p.g > 127 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; }

TEST(DisplayDib, EachKindOpensInPillowWithItsSizePaletteAndPixels) {
    if (!image_test::pillow_available()) GTEST_SKIP() << "no Pillow under /usr/bin/python3";
    DisplayBufferReset reset;
    const Shown cases[] = {
        {on_cube, 6247, false, "P", 217, as_is},   // 256 colours on a true-colour screen
        {on_cube, 32826, true, "P", 217, as_is},   // colour on a palette screen
        {gradient, 6250, false, "L", 256, blue_grey},
        {gradient, 32831, false, "P", 3, green_line_art},
        {gradient, 32826, false, "RGB", 0, as_is},
    };
    int n = 0;
    for (const Shown& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scan_mode << (c.palette_screen ? " palette screen" : ""));
        // The screen kind is set before UpdateDisplayDepth, so that the view works with the depth
        // of this case.
        platform::set_palette_screen(c.palette_screen);
        // 7 x 5 pixels at 100 dpi; a 7 x 9 destination leaves room above and below.
        auto image = make_image(7, 5, 100, [&](int x, int y) { return c.fixture(x, y); });
        CViewEasy view;
        view.UpdateDisplayDepth();
        view.SetImage(image.get(), 0)->SetScanMode(c.scan_mode)->SetBackgroundColor(kBackground);
        // The source area of 84 x 60 spans the whole 7 x 5 image at 12 units a pixel. The
        // UniqueGlobal owns the returned memory block.
        platform::UniqueGlobal dib(view.BuildDisplayDib(platform::CRect(0, 0, 7, 9), platform::CRect(0, 0, 84, 60), 0.0f, 6871));
        ASSERT_TRUE(dib);
        const std::string path = user_path("kind" + std::to_string(n++) + ".bmp");
        ASSERT_TRUE(write_bmp(dib.get(), path));
        image_test::PillowDescription seen;
        ASSERT_TRUE(image_test::pillow_describe(path, &seen));
        EXPECT_EQ(seen.mode, c.pillow_mode);
        EXPECT_EQ(seen.width, 7);
        EXPECT_EQ(seen.height, 9);
        if (c.colours == 217) {
            ASSERT_GE(seen.palette.size(), 217u * 3);
            for (int i = 0; i < 216; ++i) {
                // Entry i stands for 36 * red + 6 * green + blue, each a level from 0 to 5. Entry
                // 100 has levels 2, 4, 4 and so the colour 102, 204, 204.
                EXPECT_EQ(seen.palette[static_cast<size_t>(i) * 3], i / 36 * 51) << i;
                EXPECT_EQ(seen.palette[static_cast<size_t>(i) * 3 + 1], i / 6 % 6 * 51) << i;
                EXPECT_EQ(seen.palette[static_cast<size_t>(i) * 3 + 2], i % 6 * 51) << i;
            }
            // The entry after the cube is the background; its green value of 200 cannot occur on
            // the cube.
            EXPECT_EQ(seen.palette[216 * 3 + 1], 200);
        }
        if (c.colours == 3) {
            ASSERT_GE(seen.palette.size(), 9u);
            EXPECT_EQ(std::vector<int>(seen.palette.begin(), seen.palette.begin() + 9),
                      (std::vector<int>{0, 0, 0, 255, 255, 255, 12, 200, 34}));
        }
        // An RGB image has three values a pixel, the other modes one: a grey level or a palette
        // index.
        const size_t channels = std::string(c.pillow_mode) == "RGB" ? 3 : 1;
        ASSERT_EQ(seen.values.size(), 7u * 9u * channels);
        const Rgb background = std::string(c.pillow_mode) == "L" ? Rgb{200, 200, 200} : rgb_of(kBackground);
        // The frame is centred as far as whole pixels allow: row 0 above
        // it, rows 6 to 8 below it take the background.
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 7; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                // The image has 5 rows in a destination of 9, so destination row y shows source
                // row y - 1. The range test also keeps the fixture from being called with a row
                // outside the image.
                const Rgb want = y >= 1 && y <= 5 ? c.show(c.fixture(x, y - 1)) : background;
                const size_t at = (static_cast<size_t>(y) * 7 + static_cast<size_t>(x)) * channels;
                Rgb got{};
                if (channels == 3) {
                    got = Rgb{static_cast<uint8_t>(seen.values[at]), static_cast<uint8_t>(seen.values[at + 1]),
                              static_cast<uint8_t>(seen.values[at + 2])};
                } else if (std::string(c.pillow_mode) == "L") {
                    got = Rgb{static_cast<uint8_t>(seen.values[at]), static_cast<uint8_t>(seen.values[at]),
                              static_cast<uint8_t>(seen.values[at])};
                } else {
                    // The value is a palette index, and the palette is a flat list of three
                    // numbers an entry, so the colour is looked up before it is compared.
                    const size_t index = static_cast<size_t>(seen.values[at]) * 3;
                    got = Rgb{static_cast<uint8_t>(seen.palette[index]), static_cast<uint8_t>(seen.palette[index + 1]),
                              static_cast<uint8_t>(seen.palette[index + 2])};
                }
                EXPECT_EQ(got.r, want.r);
                EXPECT_EQ(got.g, want.g);
                EXPECT_EQ(got.b, want.b);
            }
        }
    }
}

// The 24-bit pixel (x, y), rows top first, of a packed DIB.
Rgb dib_pixel(HGLOBAL dib, int x, int y) {
    const auto* data = static_cast<const uint8_t*>(platform::GlobalLock(dib));
    BITMAPINFOHEADER header;
    std::memcpy(&header, data, sizeof header);
    // DIB rows are padded to a multiple of four bytes: 7 pixels take 21 bytes and are stored in
    // 24.
    const size_t stride = (static_cast<size_t>(header.biWidth) * 3 + 3) / 4 * 4;
    // The rows are stored bottom first and no palette lies in between. In a DIB 5 high, pixel (0,
    // 0) is at 40 + 24 * 4 = 136. The caller keeps x and y within the picture.
    const uint8_t* p = data + sizeof header + stride * static_cast<size_t>(header.biHeight - 1 - y) + static_cast<size_t>(x) * 3;
    // The bytes are stored as blue, green, red. The copy is made before the block is unlocked.
    const Rgb out{p[2], p[1], p[0]};
    platform::GlobalUnlock(dib);
    return out;
}

TEST(DisplayDib, AMirroredFrameReadsThroughTheTransform) {
    DisplayBufferReset reset;
    auto image = make_image(7, 5, 100, gradient);
    CViewEasy view;
    view.SetImage(image.get(), 0)->SetScanMode(32826);
    platform::UniqueGlobal dib(view.BuildDisplayDib(platform::CRect(0, 0, 7, 5), platform::CRect(0, 0, 84, 60), 0.0f, 6875));
    ASSERT_TRUE(dib);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const Rgb got = dib_pixel(dib.get(), x, y);
            // Columns are reversed and rows are not: destination column 0 shows source column 6.
            const Rgb want = gradient(6 - x, y);
            EXPECT_EQ(got.r, want.r) << x << "," << y;
            EXPECT_EQ(got.b, want.b) << x << "," << y;
        }
    }
}

TEST(DisplayDib, RenderToDcDrawsTheJobsProcessedPicture) {
    DisplayBufferReset reset;
    RecordingControl control;
    auto preview = make_image(7, 5, 100, gradient);
    control.preview = preview.get();
    CJob job;
    if (job.GetScanJob() == nullptr) job.BuildScanJob(0);
    ASSERT_NE(job.GetScanJob(), nullptr);
    // The record gets a frame pointer that is not null, so the test can see it cleared during
    // processing and put back afterwards.
    int32_t frame[4] = {1, 2, 3, 4};
    job.GetScanJob()->FrameRect = frame;
    ImageDescriptor* seen_display = nullptr;
    // The image library's stand-in inverts the copy it is given.
    control.on_process = [&](ScanJob* record) {
        seen_display = record->DisplayImage;
        EXPECT_EQ(record->ProcessFlags, 0x3fffu);
        EXPECT_EQ(record->FrameRect, nullptr);
        ASSERT_NE(record->DisplayImage, nullptr);
        EXPECT_EQ(record->DisplayImage->width, 7);
        EXPECT_EQ(record->DisplayImage->height, 5);
        // 7 pixels of 3 bytes, without the padding a DIB row would have, so the inversion can run
        // over 21 * 5 bytes in one go.
        EXPECT_EQ(record->DisplayImage->bytes_per_line, 21);
        EXPECT_EQ(record->DisplayImage->samples, 3);
        EXPECT_EQ(record->DisplayImage->bits_per_pixel, 24);
        for (int i = 0; i < 21 * 5; ++i) record->DisplayImage->data[i] = static_cast<uint8_t>(255 - record->DisplayImage->data[i]);
    };
    CViewEasy view;
    view.SetImage(preview.get(), 0)->SetScanMode(32826);
    // The canvas leaves a margin of one pixel around the 7 x 5 destination, to show drawing that
    // strays outside it.
    Canvas canvas(9, 7);
    // No display buffer yet: nothing is drawn.
    view.RenderToDc(canvas.dc(), &job, platform::CRect(1, 1, 8, 6), platform::CRect(0, 0, 84, 60), 0.0f, 6871);
    EXPECT_TRUE(control.commands.empty());
    EXPECT_EQ(canvas.at(1, 1), RGB(1, 2, 3));
    ASSERT_TRUE(AllocateDisplayBuffer(*preview));
    SetDisplayBufferValid(TRUE);
    // While a preview runs nothing is drawn either.
    control::SetPreviewRunning(true);
    view.RenderToDc(canvas.dc(), &job, platform::CRect(1, 1, 8, 6), platform::CRect(0, 0, 84, 60), 0.0f, 6871);
    EXPECT_TRUE(control.commands.empty());
    control::SetPreviewRunning(false);
    view.RenderToDc(canvas.dc(), &job, platform::CRect(1, 1, 8, 6), platform::CRect(0, 0, 84, 60), 0.0f, 6871);
    // Exactly one command has been recorded, so the two earlier calls sent none.
    EXPECT_EQ(control.commands, std::vector<int>{3});
    EXPECT_NE(seen_display, nullptr);
    // The record keeps no pointer to the call's descriptor, and its frame.
    EXPECT_EQ(job.GetScanJob()->DisplayImage, nullptr);
    EXPECT_EQ(job.GetScanJob()->FrameRect, frame);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const Rgb p = gradient(x, y);
            // The inverted colours show that the processed copy was drawn, not the preview itself.
            // The offset of 1 is the destination's corner.
            EXPECT_EQ(canvas.at(x + 1, y + 1), RGB(255 - p.r, 255 - p.g, 255 - p.b)) << x << "," << y;
        }
    }
    EXPECT_EQ(canvas.at(0, 0), RGB(1, 2, 3));
    // The array is a local declared after the job and is gone before the job is destroyed, so the
    // record must not keep pointing to it.
    job.GetScanJob()->FrameRect = nullptr;
}

TEST(DisplayDib, RenderToDcOnAPaletteScreenDrawsTheFramesColours) {
    DisplayBufferReset reset;
    RecordingControl control;
    platform::set_palette_screen(true);
    // Colours on the cube, which the palette holds exactly.
    auto preview = make_image(7, 5, 100, on_cube);
    control.preview = preview.get();
    ASSERT_TRUE(AllocateDisplayBuffer(*preview));
    CJob job;
    if (job.GetScanJob() == nullptr) job.BuildScanJob(0);
    CViewEasy view;
    view.UpdateDisplayDepth();
    // Stops here unless the view has taken up the palette screen, since the comparison below would
    // then test the wrong path.
    ASSERT_EQ(view.IsTrueColor(), 0);
    view.SetImage(preview.get(), 0)->SetScanMode(32826)->SetBackgroundColor(kBackground);
    Canvas canvas(9, 7);
    view.RenderToDc(canvas.dc(), &job, platform::CRect(1, 1, 8, 6), platform::CRect(0, 0, 84, 60), 0.0f, 6871);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const Rgb p = on_cube(x, y);
            // No processing callback is set here, so the picture must come out with the preview's
            // own colours.
            EXPECT_EQ(canvas.at(x + 1, y + 1), RGB(p.r, p.g, p.b)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace views_test
