#include "enhancement_dialog_samples.h"

#include <memory>
#include <vector>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "simulated/scanner/chart.h"
#include "source/control/control_window_calls_stub.h"
#include "source/dialogs/dlg_enhan.h"
#include "source/dialogs/levels_panel.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"

namespace {

// The control window as the dialog sees it: one job over the chart.
class ChartControl : public ControlWindowCallsStub {
public:
    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
};

// 2 x 2.5 inches of the flatbed chart in colour at 40 dpi, from (1, 0.5)
// inch.
std::unique_ptr<CImageBuffer> chart() {
    scanner::ChartWindow window;
    window.left = 1200;
    window.top = 600;
    window.pixels = 80;
    window.lines = 100;
    const scanner::ChartMode mode = scanner::ChartMode::Colour24;
    const size_t stride = scanner::chart_bytes_per_line(window.pixels, mode);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.origin_x = 1200;
    header.origin_y = 600;
    header.bytes_per_line = static_cast<int32_t>(stride);
    header.lines = static_cast<int32_t>(window.lines);
    header.x_dpi = 40;
    header.y_dpi = 40;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    std::vector<uint8_t> line(stride);
    for (uint32_t y = 0; y < window.lines; ++y) {
        scanner::render_chart_line(window, scanner::ChartResolution{40, 40}, mode, y, line.data());
        image->WriteLine(static_cast<int>(y), line.data(), static_cast<int>(stride));
    }
    return image;
}

struct Shot {
    bool colour;
    int tab;
    const char* file;
};

}  // namespace

bool save_enhancement_dialog_samples(const std::function<bool(HWND, const char*)>& save) {
    const Shot shots[] = {
        {true, CDlgEnhan::kLevels, "enhance_levels.png"},
        {true, CDlgEnhan::kCurves, "enhance_curves.png"},
        {true, CDlgEnhan::kNeutralise, "enhance_neutralise.png"},
        {true, CDlgEnhan::kHueSaturation, "enhance_hue.png"},
        {true, CDlgEnhan::kBalance, "enhance_balance.png"},
        {false, CDlgEnhan::kLevels, "enhance_levels_grey.png"},
    };
    ChartControl control;
    SetControlWindowCalls(&control);
    bool ok = true;
    for (const Shot& shot : shots) {
        // The preview is scanned in colour whatever the job's mode.
        const auto preview = chart();
        CJob job;
        job.SetScanMode(shot.colour ? job_ids::kModeRgb : job_ids::kModeGrey);
        job.SetScanRect(1500, 900, 3300, 3300);
        // A midtone raised on an earlier visit.
        job.SetGamma(130, shot.colour ? QChannel::kMaster : QChannel::kGrey);
        control.job = &job;
        control.preview = preview.get();
        bool shot_taken = false;
        platform::responder_script_step(platform::responder_kind::kDialog,
                                        {[&](HWND self) {
                                             platform::InvalidateRect(self, nullptr, TRUE);
                                             platform::paint_window_tree(self);
                                             shot_taken = save(self, shot.file);
                                         },
                                         nullptr, 0});
        platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
        int apply = 1;
        RunEnhanceDialog(shot.tab, apply);
        ok = shot_taken && ok;
        control.job = nullptr;
        control.preview = nullptr;
    }
    SetControlWindowCalls(nullptr);
    return ok;
}
