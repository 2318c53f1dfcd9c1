// Frame set-up: the resolution a frame scans at, the line geometry, and the
// window bytes the module receives, with a fake SCSI module bound and a fake
// image library.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/module_binding.h"
#include "engine/scan_engine.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "tests/engine/fake_modules.h"

namespace {

// Feeds hand-filled batch entries to a ScanEngine and checks what it works out: the scan
// resolution written to the job, the line sizes kept in the engine, and the parameter block filled
// for the module. A test binds a fake module, gives a fresh engine its capabilities and an entry,
// then calls SetupScanFrame for the whole path or ComputeLineGeometry for the sizes alone. The
// fake image library is steered through the global fakes::dsp(), so its answers have to be set
// before the engine call that uses them.
class FrameSetup : public fakes::FakeSystem {
protected:
    void SetUp() override {
        // The base class goes first because it lays out the system folder in which bind() has its
        // module looked up.
        FakeSystem::SetUp();
        fakes::register_device_module("FakeScsi");
        fakes::register_device_module("FakeWire");
        fakes::register_image_library();
    }
    // Returns void because ASSERT_EQ can only be used in such a function. The record chooses the
    // bus, and both fakes are registered in SetUp, so either choice finds its module.
    void bind(bool firewire = false) {
        const ScannerListRecord record = firewire ? fakes::firewire_record() : fakes::scsi_record();
        ASSERT_EQ(engine::BindScannerModule(&record), status::kOk);
    }
    // A Lumora-like scanner: base 1200, optics 12 x 24, the usual lists.
    static ScannerCapabilities caps(const char* product = "Lumora 900      ") {
        ScannerCapabilities c{};
        c.FlatbedWidth = 850;
        // These three count in hundreds of dpi: 12 is 1200 and 24 is 2400, so the scanner resolves
        // twice as finely down the page as across it.
        c.InquiryByte115 = 12;
        c.MaxOpticalResX = 12;
        c.MaxOpticalResY = 24;
        const uint16_t x[] = {1200, 600, 300, 150, 75};
        const uint16_t y[] = {2400, 1200, 600, 300, 150, 75};
        c.ResolutionCountX = 5;
        std::memcpy(c.ResolutionsX, x, sizeof x);
        c.ResolutionCountY = 6;
        std::memcpy(c.ResolutionsY, y, sizeof y);
        // The field takes 16 bytes and gets no terminator, so a product name passed in must be
        // padded with blanks to at least 16 characters.
        std::memcpy(c.ProductId, product, 16);
        return c;
    }
    static ScanBatchEntry entry(uint32_t kind, uint16_t dpi, const int32_t rect[4]) {
        ScanBatchEntry e;
        // Zeroing the whole entry also leaves Next null, so an entry is the last of its batch
        // until a test links another.
        std::memset(&e, 0, sizeof e);
        e.Job.ImageKind = kind;
        e.Job.BitsPerSample = kind == QV_IMAGE_LINE_ART ? 1 : 8;
        e.Job.ScaleX = e.Job.ScaleY = 100;
        e.Job.OutputDpiX = e.Job.OutputDpiY = dpi;
        e.Job.RectDpi = 1200;
        // 16 is four 32-bit coordinates. The parameter rect is really a pointer, so sizeof rect
        // would give the size of a pointer instead.
        std::memcpy(e.FrameRect, rect, 16);
        return e;
    }
};

// dpi and scale (in percent) go in with the descreening ruling, where 0 means none. The last three
// values are expected after set-up.
struct ResolutionCase {
    const char* name;
    const char* product;
    uint32_t kind;
    uint16_t dpi;
    int16_t scale;
    int16_t screen;
    uint16_t scan_x, scan_y, output_x;
};

// Output and scan resolution part ways here. 300 dpi at 200 % gives an output of 600 while the
// scan stays at 300, and 400 dpi is scanned at the listed 600 but still put out at 400. Each axis
// is limited by its own optics: 2400 dpi scans at 1200 across and 2400 down. With a ruling of 85
// both descreening cases scan at half the requested resolution.
TEST_F(FrameSetup, TheScanResolutionFollowsListsModelsAndDescreening) {
    const int32_t rect[4] = {1200, 1200, 2400, 2400};
    const ResolutionCase cases[] = {
        {"snapped up", "Lumora 900      ", QV_IMAGE_COLOR, 400, 100, 0, 600, 600, 400},
        {"scale 200 %", "Lumora 900      ", QV_IMAGE_COLOR, 300, 200, 0, 300, 300, 600},
        {"above the optics", "Lumora 900      ", QV_IMAGE_GREY, 2400, 100, 0, 1200, 2400, 2400},
        {"descreen high", "Lumora 900      ", QV_IMAGE_COLOR, 1200, 100, 85, 600, 600, 1200},
        {"descreen low", "Lumora 900      ", QV_IMAGE_COLOR, 600, 100, 85, 300, 300, 600},
        // The 525 reads four times the lines below its optical y.
        {"525 colour", "LUMORA 525      ", QV_IMAGE_COLOR, 300, 100, 0, 300, 1200, 300},
        {"525 line art", "LUMORA 525      ", QV_IMAGE_LINE_ART, 300, 100, 0, 300, 300, 300},
        {"510 line art", "Lumora 510      ", QV_IMAGE_LINE_ART, 2400, 100, 0, 1200, 1200, 2400},
    };
    bind();
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case keeps the line sizes and model choices of one row out of the
        // next.
        engine::ScanEngine engine;
        engine.capabilities = caps(c.product);
        ScanBatchEntry e = entry(c.kind, c.dpi, rect);
        e.Job.ScaleX = e.Job.ScaleY = c.scale;
        e.Job.ScreenRuling = c.screen;
        ScanFrameParameters frame{};
        ASSERT_EQ(engine.SetupScanFrame(&e, &frame), status::kOk);
        EXPECT_EQ(e.Job.ScanDpiX, c.scan_x);
        EXPECT_EQ(e.Job.ScanDpiY, c.scan_y);
        EXPECT_EQ(frame.ResolutionX, c.scan_x);
        EXPECT_EQ(frame.ResolutionY, c.scan_y);
        // OutputDpiX is input and result at once: it enters as the requested dpi and leaves
        // multiplied by the scale, so an entry can't be set up twice with the same outcome unless
        // the scale is 100.
        EXPECT_EQ(e.Job.OutputDpiX, c.output_x);
    }
}

struct GeometryCase {
    const char* name;
    uint32_t kind;
    int16_t bits;
    uint32_t flags;
    int32_t width;  // 1/1200 inch
    uint32_t bytes_per_line;
    uint8_t halved;
};

// Partial pixels are cut off: 1203 x 300 / 1200 is 300.75, so 300 pixels, which is 900 bytes in
// colour and 300 in grey. Line art is also cut to whole 4-byte words: 1600 units are 400 pixels or
// 50 bytes, of which 48 remain.
TEST_F(FrameSetup, LineGeometryByKindAndDepth) {
    const GeometryCase cases[] = {
        {"line art", QV_IMAGE_LINE_ART, 1, 0, 1600, 48, 0},
        {"colour", QV_IMAGE_COLOR, 8, 0, 1203, 900, 0},
        {"grey", QV_IMAGE_GREY, 8, 0, 1203, 300, 0},
        {"grey 12 bits", QV_IMAGE_GREY, 12, 0, 1200, 300, 1},
        {"grey 16 bits wide", QV_IMAGE_GREY, 16, QV_FLAG_DEVICE_16BIT, 1200, 600, 0},
    };
    bind();
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScanEngine engine;
        engine.capabilities = caps();
        const int32_t rect[4] = {0, 0, c.width, 1200};
        ScanBatchEntry e = entry(c.kind, 300, rect);
        // SetupScanFrame would fill in the scan resolution. ComputeLineGeometry is called directly
        // here, so the test has to supply it.
        e.Job.ScanDpiX = e.Job.ScanDpiY = 300;
        e.Job.BitsPerSample = c.bits;
        e.Job.ProcessFlags = c.flags;
        ASSERT_EQ(engine.ComputeLineGeometry(&e), status::kOk);
        EXPECT_EQ(engine.bytesPerLine, c.bytes_per_line);
        // Samples above 8 bits are brought down to one byte unless QV_FLAG_DEVICE_16BIT is set:
        // 300 grey pixels take 300 bytes with the mark set, or 600 bytes with it clear.
        EXPECT_EQ(engine.halveWideSamples, c.halved);
        EXPECT_EQ(engine.lineCount, 300u);
    }
}

TEST_F(FrameSetup, AFrameTooSmallForOneLineIsRefused) {
    bind();
    engine::ScanEngine engine;
    engine.capabilities = caps();
    // One unit at 300 dpi is 300 / 1200 of a pixel, cut to 0, and the height is 0 as well, so
    // there is nothing to make a line from.
    const int32_t rect[4] = {0, 0, 1, 0};
    ScanBatchEntry e = entry(QV_IMAGE_LINE_ART, 300, rect);
    e.Job.ScanDpiX = e.Job.ScanDpiY = 300;
    EXPECT_EQ(engine.ComputeLineGeometry(&e), status::kNoMemory);
}

TEST_F(FrameSetup, TheWindowBytesOfAColourFrame) {
    bind();
    engine::ScanEngine engine;
    engine.capabilities = caps();
    engine.batchMode = QV_BATCH_ONE_SCAN;
    engine.source = QV_SOURCE_NEGATIVE;
    const int32_t rect[4] = {1200, 2400, 2400, 3600};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR, 300, rect);
    ScanBatchEntry next = entry(QV_IMAGE_COLOR, 300, rect);
    next.FrameRect[1] = 4800;
    // The engine follows this raw pointer during set-up, so next must outlive the call. Its top
    // edge of 4800 units becomes NextFrameY, 4800 / 12 = 400.
    e.Next = &next;
    // Distinct values in every tone field the window takes.
    e.Job.Brightness = 21;   // offset 86: the library's contrast
    e.Job.Contrast = 40;     // offset 88: the library's brightness
    // Four values each, the master first and then one per colour. All differ, so a swapped channel
    // shows up as a wrong byte.
    const int16_t shadow[4] = {11, 12, 13, 14};
    const int16_t highlight[4] = {241, 242, 243, 244};
    std::memcpy(e.Job.Shadow, shadow, sizeof shadow);
    std::memcpy(e.Job.Highlight, highlight, sizeof highlight);
    e.Job.BalanceShadowYellow = 99;
    e.Job.GreySource = 3;
    ScanFrameParameters f{};
    ASSERT_EQ(engine.SetupScanFrame(&e, &f), status::kOk);
    // Reading the structure as raw bytes checks the layout too: a field that moved or changed size
    // would fail even if its named value were right.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&f);
    // Positions and sizes leave in hundredths of an inch, so 1200 units become 1200 / 12 = 100.
    // PixelsPerLine and Lines count at the scan resolution instead: one inch at 300 dpi is 300.
    EXPECT_EQ(f.UpperLeftX, 100u);
    EXPECT_EQ(f.UpperLeftY, 200u);
    EXPECT_EQ(f.NextFrameY, 400u);
    EXPECT_EQ(f.PixelsPerLine, 300u);
    EXPECT_EQ(f.Width, 100u);
    EXPECT_EQ(f.Lines, 300u);
    EXPECT_EQ(f.Length, 100u);
    struct ByteCase {
        int offset;
        uint8_t value;
    };
    // Byte 40 runs against the job's value: 40 x 127 / 100 is 50 in whole numbers, and 128 - 50
    // gives 78. Bytes 42 to 49 alternate highlight and shadow, from the master pair to the blue
    // one.
    const ByteCase bytes[] = {
        {32, 255}, {33, 0x80}, {34, 1}, {35, 3}, {36, 5}, {37, 1}, {38, 3},
        {39, 40}, {40, static_cast<uint8_t>(128 - 40 * 127 / 100)}, {41, 21},
        {42, 241}, {43, 11}, {44, 242}, {45, 12}, {46, 243}, {47, 13}, {48, 244},
        // The blue window's shadow is the blue shadow.
        {49, 14},
        {50, 1}, {53, 8}, {54, 0}, {55, 1}, {56, 3}, {57, 1}, {59, 2}, {60, 1}, {61, 15},
        {62, 3}, {63, 0}, {76, 0x42}, {77, 1}, {78, 0}, {79, 1},
    };
    for (const ByteCase& c : bytes)
        EXPECT_EQ(b[c.offset], c.value) << "frame byte " << c.offset;
    // The job now carries the image library's flags and the frame's copy.
    EXPECT_EQ(e.Job.ProcessFlags, 0x73fffu);
    ASSERT_NE(e.Job.FrameRect, nullptr);
    EXPECT_EQ(e.Job.FrameRect[1], 2400);
}

struct KindCase {
    const char* name;
    uint32_t kind;
    int16_t bits;
    uint8_t invert;
    uint8_t composition, padding, vendor_option;
    uint32_t pixels;
};

// Plain line art carries 0x80 in its padding byte and the inverted kind drops it. Grey at 12 bits
// keeps its 304 pixels and differs from 8 bits only in the 0x80 of the vendor option.
TEST_F(FrameSetup, TheWindowByKind) {
    const KindCase cases[] = {
        // 304 pixels: 38 bytes, rounded down to 36 whole words of line art.
        {"line art", QV_IMAGE_LINE_ART, 1, 0, 0, 0x83, 1, 288},
        {"negative line art", QV_IMAGE_LINE_ART, 1, 1, 0, 3, 1, 288},
        {"grey", QV_IMAGE_GREY, 8, 0, 2, 3, 1, 304},
        {"grey 12 bits", QV_IMAGE_GREY, 12, 0, 2, 3, 0x81, 304},
    };
    bind(true);
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::ScanEngine engine;
        engine.capabilities = caps();
        const int32_t rect[4] = {0, 0, 1217, 1200};
        ScanBatchEntry e = entry(c.kind, 300, rect);
        e.Job.BitsPerSample = c.bits;
        e.Job.Invert = c.invert;
        ScanFrameParameters f{};
        ASSERT_EQ(engine.SetupScanFrame(&e, &f), status::kOk);
        EXPECT_EQ(f.ImageComposition, c.composition);
        EXPECT_EQ(f.PaddingType, c.padding);
        EXPECT_EQ(f.VendorOption, c.vendor_option);
        EXPECT_EQ(f.PixelsPerLine, c.pixels);
        EXPECT_EQ(f.ColorMode, c.kind);
    }
}

TEST_F(FrameSetup, ARotatedFrameScansItsBoundingBox) {
    bind();
    // Sizes that the frame itself can't yield: 1200 x 600 units at 300 dpi are 300 x 150 pixels.
    // Finding them in the engine shows that they were taken from the library.
    fakes::dsp().out_width = 613;
    fakes::dsp().out_lines = 419;
    engine::ScanEngine engine;
    engine.capabilities = caps();
    const int32_t rect[4] = {0, 0, 1200, 600};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR, 300, rect);
    e.Job.RotationAngle = 90;
    ScanFrameParameters f{};
    ASSERT_EQ(engine.SetupScanFrame(&e, &f), status::kOk);
    // A quarter turn about the centre (600, 300) would put the left edge at 300 and the top at
    // -300. With pi as 22/7 the left edge lands at 299.
    EXPECT_EQ(e.FrameRect[0], 299);
    EXPECT_EQ(e.FrameRect[1], -300);
    // The image library still reads the unrotated frame.
    EXPECT_EQ(e.Job.FrameRect[2], 1200);
    EXPECT_EQ(engine.outputWidth, 613u);
    EXPECT_EQ(engine.outputHeight, 419u);
}

TEST_F(FrameSetup, AFailingImageLibraryStopsTheFrame) {
    bind();
    // The library's own status has to come back unchanged, not turned into a general failure, so
    // the caller can tell what went wrong.
    fakes::dsp().begin_result = status::kDspColorMatch;
    engine::ScanEngine engine;
    engine.capabilities = caps();
    const int32_t rect[4] = {0, 0, 1200, 1200};
    ScanBatchEntry e = entry(QV_IMAGE_COLOR, 300, rect);
    ScanFrameParameters f{};
    EXPECT_EQ(engine.SetupScanFrame(&e, &f), status::kDspColorMatch);
}

}  // namespace
