// The renderer: error diffusion on a hand-worked fixture, the DIB rows of
// each display kind, the step walk at odd and extreme scales, where the
// pixels come from, clipping against the image, and bad input.
#include <gtest/gtest.h>

#include <vector>

#include "source/views/error_diffusion.h"
#include "source/views/view_easy.h"
#include "view_fixture.h"

namespace views_test {
namespace {

// Rows of the 3 x 2 fixture and the indices worked out by hand: each pixel
// takes 8/16 of its left neighbour's error, 4/16, 2/16 and 2/16 of the
// errors of the pixels above-left, above and above-right.
const Rgb kDiffusionFixture[2][3] = {
    {{30, 60, 90}, {100, 20, 250}, {10, 10, 10}},
    {{200, 100, 50}, {0, 255, 128}, {60, 60, 60}},
};
// These read as 36 x red level + 6 x green level + blue level, with levels 51 apart and rounded
// down. (30, 60, 90) gives levels 0, 1, 1, so 7, and leaves errors of 30, 9 and 39. Half of each
// goes to the next pixel: (100, 20, 250) becomes about (115, 24, 269), the blue is held at 255,
// and levels 2, 0, 5 give 77.
const int kDiffusedIndices[2][3] = {{7, 77, 0}, {157, 32, 43}};

TEST(ErrorDiffusion, HandWorkedFixtureGivesTheKernelsIndices) {
    views::ErrorDiffuser diffuser;
    diffuser.configure(3);
    for (int y = 0; y < 2; ++y) {
        // Needed before each row, the first included. The second row shows that errors carry down:
        // (200, 100, 50) alone would give levels 3, 1, 0 and index 114, but the errors from above
        // raise it to about (205, 104, 55), levels 4, 2, 1 and index 157.
        diffuser.start_row();
        // Pixels must be fed from left to right, because each result depends on the error its left
        // neighbour has just left.
        for (int x = 0; x < 3; ++x) {
            const Rgb p = kDiffusionFixture[y][x];
            EXPECT_EQ(diffuser.next(p.r, p.g, p.b), kDiffusedIndices[y][x]) << x << "," << y;
        }
    }
}

// A whole row at once gives the indices pixel by pixel gives, over rows
// that reach every level and the clamp above 255.
TEST(ErrorDiffusion, ARowAtOnceMatchesPixelByPixel) {
    constexpr int kWidth = 97;
    constexpr int kRows = 9;
    std::vector<uint8_t> source(static_cast<size_t>(kWidth) * 3 * kRows);
    // Every seventh byte is 255 and the others wrap around modulo 256. As 7 is not a multiple of
    // 3, the 255s move through red, green and blue instead of staying in one channel.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 7 == 0 ? 255 : i * 53 + i / 11);
    std::vector<uint32_t> columns(kWidth);
    // diffuse_row takes the byte offset of each source pixel within its row, not a pixel number:
    // column 5 is offset 15.
    for (int x = 0; x < kWidth; ++x) columns[static_cast<size_t>(x)] = static_cast<uint32_t>(x) * 3;
    // Each diffuser keeps its own errors between rows, so the two methods need separate objects
    // fed with the same rows.
    views::ErrorDiffuser by_pixel;
    views::ErrorDiffuser by_row;
    by_pixel.configure(kWidth);
    by_row.configure(kWidth);
    std::vector<uint8_t> row_out(kWidth);
    for (int y = 0; y < kRows; ++y) {
        const uint8_t* row = source.data() + static_cast<size_t>(y) * kWidth * 3;
        by_pixel.start_row();
        by_row.start_row();
        by_row.diffuse_row(row, columns.data(), kWidth, row_out.data());
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            // Errors spread right and down, so one difference can upset everything after it.
            // ASSERT stops at the first, which is the one that matters.
            ASSERT_EQ(by_pixel.next(p[0], p[1], p[2]), row_out[static_cast<size_t>(x)]) << x << "," << y;
        }
    }
}

class Renderer : public ::testing::Test {
protected:
    // A windowless view over the whole image at its own resolution.
    void Show(CImageBuffer* image, int scan_mode, int display_dpi) {
        RECT bounds;
        image->GetBoundsRect(&bounds);
        // The scale is computed from the image, the resolution and the area together, so
        // UpdateDisplayScale comes after all of them are set.
        view.SetImage(image, 0)->SetScanMode(scan_mode)->SetDisplayDpi(display_dpi);
        view.SetArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
        view.UpdateDisplayScale();
    }
    // RenderBits of the display rectangle src, rows top first.
    std::vector<std::vector<uint8_t>> Render(CImageBuffer* image, platform::CRect src) {
        // DIB rows are padded to a multiple of 4 bytes: three 8-bit pixels take 4 bytes, and seven
        // 24-bit pixels take 24 rather than 21.
        const size_t stride = platform::dib_stride(src.Width(), view.GetDisplayBits());
        // The 0xEE filling makes bytes the renderer never wrote stand out in a failed comparison.
        std::vector<uint8_t> bits(stride * static_cast<size_t>(src.Height()), 0xEE);
        rendered = view.RenderBits(bits.data(), src, image);
        std::vector<std::vector<uint8_t>> rows;
        // A DIB holds its bottom row first, so the rows are collected from the end to let tests
        // index them by image row.
        for (int y = src.Height() - 1; y >= 0; --y)
            rows.emplace_back(bits.begin() + static_cast<long>(stride) * y, bits.begin() + static_cast<long>(stride) * (y + 1));
        return rows;
    }

    // Declared before the view, so it is constructed first and destroyed after the view is gone.
    DisplayBufferReset reset;
    CViewEasy view;
    // Starts at -1 so that a render that never ran cannot pass for a result of 0 or 1.
    int rendered = -1;
};

TEST_F(Renderer, DiffusedColourOnATrueColourScreenWritesTheCubeIndices) {
    auto image = make_image(3, 2, 30, [](int x, int y) { return kDiffusionFixture[y][x]; });
    // The image and the display are both at 30 dpi, so each source pixel gives one output pixel
    // and the indices can be compared one to one.
    Show(image.get(), 6247, 30);
    ASSERT_EQ(view.GetDisplayBits(), 8);
    const auto rows = Render(image.get(), platform::CRect(0, 0, 3, 2));
    ASSERT_EQ(rendered, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(rows[static_cast<size_t>(y)][static_cast<size_t>(x)], kDiffusedIndices[y][x]) << x << "," << y;
}

TEST_F(Renderer, EachDisplayKindWritesItsBytes) {
    auto image = make_image(7, 5, 30, gradient);
    struct Case { int mode; int channel; };  // channel -1: 24-bit blue, green, red
    // The single-channel kinds write one byte a pixel, copied from one channel and not mixed: red
    // for 6248, blue for 6250, and green for 6249, 32832 and 32830.
    const Case cases[] = {{32826, -1}, {6248, 0}, {6249, 1}, {32832, 1}, {6250, 2}, {32830, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Show(image.get(), c.mode, 30);
        const auto rows = Render(image.get(), platform::CRect(0, 0, 7, 5));
        ASSERT_EQ(rendered, 1);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const Rgb p = gradient(x, y);
                const uint8_t channels[3] = {p.r, p.g, p.b};
                const auto& row = rows[static_cast<size_t>(y)];
                if (c.channel < 0) {
                    EXPECT_EQ(row[static_cast<size_t>(x) * 3], p.b);
                    EXPECT_EQ(row[static_cast<size_t>(x) * 3 + 1], p.g);
                    EXPECT_EQ(row[static_cast<size_t>(x) * 3 + 2], p.r);
                } else {
                    EXPECT_EQ(row[static_cast<size_t>(x)], channels[c.channel]) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Renderer, ALineArtRowOfTenPixelsPacksIntoTwoBytes) {
    // Green 10, 35 ... 235: white from the sixth pixel on.
    auto image = make_image(10, 1, 30, [](int x, int) {
        // Red runs from 250 down to 241 and blue is 0, so each line art mode reveals the channel
        // it tests: all white for red, all black for blue, and a change partway for green.
        return Rgb{static_cast<uint8_t>(250 - x), static_cast<uint8_t>(10 + 25 * x), 0};
    });
    struct Case { int mode; uint8_t first, second; };
    // The leftmost pixel is the highest bit and white is 1. Green reaches 110 at the fifth pixel
    // and 135 at the sixth, so five zeros and three ones make 0x07, and the last two pixels make
    // 0xC0 with the unused bits zero.
    const Case cases[] = {{32831, 0x07, 0xC0}, {6251, 0xFF, 0xC0}, {6253, 0x00, 0x00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Show(image.get(), c.mode, 30);
        const auto rows = Render(image.get(), platform::CRect(0, 0, 10, 1));
        // Ten pixels need only two bytes, but the row is padded to four.
        ASSERT_EQ(rows[0].size(), 4u);
        EXPECT_EQ(rows[0][0], c.first);
        EXPECT_EQ(rows[0][1], c.second);
    }
}

TEST_F(Renderer, TheStepWalkKeepsItsScaleAtAnyRatio) {
    // Red and green hold the source column, so each output names the pixel read.
    struct Case { int image_dpi, display_dpi, width; };
    // The ratios are 6 2/3, 10 and 480 source pixels a step, and lastly an enlargement that
    // repeats each source column three times.
    const Case cases[] = {{300, 45, 300}, {300, 30, 300}, {4800, 10, 4800}, {100, 300, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image_dpi << " at " << c.display_dpi);
        // One byte cannot hold a column above 255, so red takes the low byte and green the high
        // one: column 4320 is stored as 0xE0 and 0x10.
        auto image = make_image(c.width, 1, c.image_dpi, [](int x, int) {
            return Rgb{static_cast<uint8_t>(x & 0xFF), static_cast<uint8_t>(x >> 8), 0};
        });
        Show(image.get(), 32826, c.display_dpi);
        const int shown = c.width * c.display_dpi / c.image_dpi;
        const auto rows = Render(image.get(), platform::CRect(0, 0, shown, 1));
        for (int k = 0; k < shown; ++k) {
            const int column = rows[0][static_cast<size_t>(k) * 3 + 2] | rows[0][static_cast<size_t>(k) * 3 + 1] << 8;
            // The fraction of the step must not be lost along the row. At 300 to 45 dpi the last
            // output pixel, 44, reads column 293; a step cut to 6 would have reached only 264.
            EXPECT_EQ(column, k * c.image_dpi / c.display_dpi) << k;
        }
    }
}

TEST_F(Renderer, TheDisplayBufferIsReadOnlyWhenItExistsIsValidAndNoPreviewRuns) {
    auto image = make_image(7, 5, 30, gradient);
    struct Case { bool exists, valid, preview_running, from_buffer; };
    // Only an existing, valid buffer with no preview running is read. The last case marks the
    // buffer valid though none exists, and the renderer must then fall back to the image.
    const Case cases[] = {
        {false, false, false, false}, {true, false, false, false}, {true, true, true, false},
        {true, true, false, true},    {false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.exists << c.valid << c.preview_running);
        DisplayBufferReset::reset();
        if (c.exists) {
            ASSERT_TRUE(AllocateDisplayBuffer(*image));
            // A line is 7 pixels of 3 bytes. The constant 77 marks data from the buffer, while the
            // image itself holds the gradient.
            const std::vector<uint8_t> line(21, 77);
            for (int y = 0; y < 5; ++y) GetDisplayBuffer()->WriteLine(y, line.data(), 21);
        }
        SetDisplayBufferValid(c.valid ? TRUE : FALSE);
        control::SetPreviewRunning(c.preview_running);
        Show(image.get(), 32826, 30);
        // A single pixel at (2, 3) is enough to show the source, and byte 2 of a 24-bit pixel is
        // its red.
        const auto rows = Render(image.get(), platform::CRect(2, 3, 3, 4));
        EXPECT_EQ(rows[0][2], c.from_buffer ? 77 : gradient(2, 3).r);
    }
}

TEST_F(Renderer, DestinationPastTheImageIsFilledWithTheBackground) {
    auto image = make_image(7, 5, 30, gradient);
    Show(image.get(), 32826, 30);
    Canvas canvas(12, 8);
    // Drawing starts at source pixel (3, 2), leaving 4 x 3 image pixels for a destination of 11 x
    // 7. They fill x 1 to 4 and y 1 to 3, and the rest of the destination gets the background.
    EXPECT_EQ(view.DrawImage(canvas.dc(), platform::CRect(1, 1, 12, 8), platform::CPoint(3, 2), image.get()), 1);
    for (int y = 1; y < 8; ++y) {
        for (int x = 1; x < 12; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const int sx = x - 1 + 3;
            const int sy = y - 1 + 2;
            if (sx < 7 && sy < 5) {
                const Rgb p = gradient(sx, sy);
                EXPECT_EQ(canvas.at(x, y), RGB(p.r, p.g, p.b));
            } else {
                EXPECT_EQ(canvas.at(x, y), RGB(255, 0, 0));  // the default background
            }
        }
    }
    EXPECT_EQ(canvas.at(0, 0), RGB(1, 2, 3));  // outside the destination: untouched
}

TEST_F(Renderer, BadInputDrawsNothingOrOnlyTheBackground) {
    auto image = make_image(7, 5, 30, gradient);
    auto grey = make_image(7, 5, 30, gradient);
    // Only the header's type is changed; the size and data stay good, so a refusal can come only
    // from the pixel type.
    grey->GetHeader()->pixel_type = buffer_file::kGrey;
    CImageBuffer empty;
    struct Case {
        const char* name;
        CImageBuffer* image;
        int display_dpi;
        platform::CRect dest;
        int result;
        bool background;  // the destination filled with the background
    };
    // A result of 0 means that the image or resolution was unusable. An empty destination and a
    // source point outside the image are valid requests and return 1, the latter still painting
    // the background.
    const Case cases[] = {
        {"no image", nullptr, 30, {0, 0, 5, 5}, 0, false},
        {"empty image", &empty, 30, {0, 0, 5, 5}, 0, false},
        {"display dpi 0", image.get(), 0, {0, 0, 5, 5}, 0, false},
        {"negative display dpi", image.get(), -3, {0, 0, 5, 5}, 0, false},
        {"0 x 0 destination", image.get(), 30, {2, 2, 2, 2}, 1, false},
        {"destination past the image", image.get(), 30, {0, 0, 5, 5}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 30 dpi a pixel is 40 units, so 280 x 200 covers the whole 7 x 5 image.
        view.SetImage(c.image, 0)->SetScanMode(32826)->SetDisplayDpi(c.display_dpi)->SetArea(0, 0, 280, 200);
        Canvas canvas(6, 6);
        const platform::CPoint src = c.background ? platform::CPoint(40, 40) : platform::CPoint(0, 0);
        EXPECT_EQ(view.DrawImage(canvas.dc(), c.dest, src, c.image), c.result);
        EXPECT_EQ(canvas.at(1, 1), c.background ? RGB(255, 0, 0) : RGB(1, 2, 3));
    }
    // A non-RGB image renders nothing.
    Show(grey.get(), 32826, 30);
    // Three rows of three 24-bit pixels take 3 x 12 = 36 bytes, so 64 is enough even if the
    // renderer did write.
    std::vector<uint8_t> bits(64, 0xEE);
    EXPECT_EQ(view.RenderBits(bits.data(), platform::CRect(0, 0, 3, 3), grey.get()), 0);
    EXPECT_EQ(bits[0], 0xEE);
    // Nor a thumbnail under 1 dpi, nor one of a non-RGB or missing image.
    Show(image.get(), 32826, 30);
    // 4800 units are 4 inches, so squeezing them into one pixel would mean a quarter of a dot per
    // inch. The next call asks for a thumbnail with no pixels at all.
    EXPECT_EQ(view.BuildDisplayDib(platform::CRect(0, 0, 1, 1), platform::CRect(0, 0, 4800, 4800), 0.0f, 6871), nullptr);
    EXPECT_EQ(view.BuildDisplayDib(platform::CRect(0, 0, 0, 0), platform::CRect(0, 0, 84, 60), 0.0f, 6871), nullptr);
    view.SetImage(grey.get(), 0);
    // Seven pixels over 84 units are 100 dpi, a usable size, so the null here and in the last call
    // comes from the image alone.
    EXPECT_EQ(view.BuildDisplayDib(platform::CRect(0, 0, 7, 5), platform::CRect(0, 0, 84, 60), 0.0f, 6871), nullptr);
    view.SetImage(nullptr, 0);
    EXPECT_EQ(view.BuildDisplayDib(platform::CRect(0, 0, 7, 5), platform::CRect(0, 0, 84, 60), 0.0f, 6871), nullptr);
}

}  // namespace
}  // namespace views_test
