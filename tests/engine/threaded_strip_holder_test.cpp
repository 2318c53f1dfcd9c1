// The strip holder on the simulated transparency unit, end to end: a
// preview through the engine's exports, written as the raw preview file the
// data source leaves for frame detection, and the frames the engine's
// QVeGenerateScanFrameList finds on it, compared with the windows the chart
// draws.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/scan_engine.h"
#include "interfaces/engine.h"
#include "simulated/scanner/chart.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/image_oracle.h"

extern "C" {
int32_t QVePreviewAsync(PreviewRequest*, EngineNotifyProc, int32_t);
int32_t QVeGenerateScanFrameList(const char*, int32_t, FrameEntry*, int16_t*);
}

namespace {

using namespace std::chrono_literals;
using engine_test::NoticeRecorder;

constexpr int kHolderStrips = 3;  // the strip holder's type
constexpr int kNegativeHolder = 4;

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The raw preview file: its 16-byte header (width, height, resolution, 24
// bits a pixel of three 8-bit samples, no film conversion) and the lines.
bool write_raw_preview(const std::string& path, uint32_t width, uint32_t height, uint16_t dpi,
                       const std::vector<uint8_t>& pixels) {
    uint8_t header[QV_RAW_HEADER_SIZE] = {};
    put32(header + 0, width);
    put32(header + 4, height);
    header[8] = static_cast<uint8_t>(dpi);
    header[9] = static_cast<uint8_t>(dpi >> 8);
    header[10] = 24;
    header[11] = 3;
    header[12] = 8;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header &&
              std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

struct HolderCase {
    uint16_t dpi;
    uint8_t source;
};

class StripHolderPreview : public engine_test::RealSystem, public ::testing::WithParamInterface<HolderCase> {};

TEST_P(StripHolderPreview, GivesTheFramesThatHoldFilmWhereTheChartDrawsThem) {
    const HolderCase c = GetParam();
    write_simulator();
    open_scanner();
    // The holder's plate with a margin of open light, in 1/100 inch.
    const scanner::StripHolderLayout holder = scanner::strip_holder_layout();
    PreviewRequest request{};
    request.Left = static_cast<int32_t>(holder.plate.left / 96) - 50;
    request.Top = static_cast<int32_t>(holder.plate.top / 96) - 10;
    request.Width = static_cast<int32_t>((holder.plate.right - holder.plate.left) / 96) + 100;
    request.Height = static_cast<int32_t>((holder.plate.bottom - holder.plate.top) / 96) + 20;
    request.ResolutionX = request.ResolutionY = c.dpi;
    request.Source = c.source;
    request.FrameByte34 = 1;
    NoticeRecorder recorder;
    ASSERT_EQ(QVePreviewAsync(&request, &NoticeRecorder::callback, 0), 0);
    ASSERT_TRUE(recorder.wait_for_end(120s));
    ASSERT_TRUE(engine::engine_object()->join_worker(5000));
    ASSERT_EQ(recorder.folded_codes(), (std::vector<int32_t>{201, 202, 203}));

    // What arrived is the chart's holder, untouched.
    scanner::ChartWindow window;
    window.left = static_cast<uint32_t>(request.Left * 12);
    window.top = static_cast<uint32_t>(request.Top * 12);
    window.pixels = static_cast<uint32_t>(request.Width) * c.dpi / 100 / 4 * 4;  // SCSI: whole groups of 4
    window.lines = static_cast<uint32_t>(request.Height) * c.dpi / 100;
    window.source = scanner::ChartSource::Transparency;
    const scanner::ChartImage chart = engine_test::chart_through(window, c.dpi, scanner::ChartMode::Colour24, {});
    const std::vector<uint8_t> preview = recorder.data(NOTIFY_PREVIEW_DATA);
    ASSERT_EQ(preview.size(), chart.data.size());
    ASSERT_TRUE(preview == chart.data) << "preview pixels";

    const std::string path = m_folder.user_path() + "QVgPreview";
    ASSERT_TRUE(write_raw_preview(path, window.pixels, window.lines, c.dpi, preview));

    // The chart's windows in preview pixels; the empty ones are left out.
    std::vector<FrameEntry> expected;
    auto to_pixels = [&](int64_t units, uint32_t origin_1200) {
        return static_cast<int32_t>((units - int64_t{origin_1200} * 8) * c.dpi / 9600);
    };
    for (const scanner::ChartRect& r : holder.frames)
        if (r.film)
            expected.push_back(FrameEntry{0, 0, to_pixels(r.left, window.left), to_pixels(r.top, window.top),
                                          to_pixels(r.right, window.left), to_pixels(r.bottom, window.top)});
    ASSERT_EQ(expected.size(), 10u);

    for (int holder_type : {kHolderStrips, kNegativeHolder}) {
        SCOPED_TRACE(holder_type);
        FrameEntry found[QV_FRAME_ENTRY_CAPACITY] = {};
        int16_t count = -1;
        ASSERT_EQ(QVeGenerateScanFrameList(path.c_str(), holder_type, found, &count), 0);
        ASSERT_EQ(count, 10);
        // The frames are placed from marks found at 30 dpi: within three
        // detection pixels of the chart, and of the holder's frame size
        // (0.94 x 1.36 inch) to the pixel.
        const int32_t tolerance = c.dpi / 10;
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(k);
            const FrameEntry& f = found[k];
            const FrameEntry& e = expected[static_cast<size_t>(k)];
            EXPECT_NEAR(f.left, e.left, tolerance);
            EXPECT_NEAR(f.top, e.top, tolerance);
            EXPECT_EQ(f.right - f.left, 2 * static_cast<int32_t>(0.47 * c.dpi));
            EXPECT_EQ(f.bottom - f.top, 2 * static_cast<int32_t>(0.68 * c.dpi));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, StripHolderPreview,
                         ::testing::Values(HolderCase{100, QV_SOURCE_TRANSPARENCY},
                                           HolderCase{75, QV_SOURCE_NEGATIVE}));

}  // namespace
