#include "enhancement_dialog_samples.h"

#include <memory>
#include <vector>

#include "chart_image.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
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
std::unique_ptr<CImageBuffer> chart() { return chart_image(1200, 600, 80, 100, 40); }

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
