/*
 * Saves four scan setting dialogs, each from inside its modal loop. shoot queues a list of
 * actions, then the picture, then the cancel, and starts the dialog, which works through them in
 * that order. typing and waiting build such actions: one replaces the text of a field, the other
 * moves a manual clock, so delayed reactions to the typing come due without real waiting. The last
 * dialog also needs a job, a preview and the global display buffer, which are set up around it and
 * taken down before their block ends.
 */
#include "scan_setting_samples.h"

#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/responder.h"
#include "simulated/scanner/chart.h"
#include "source/control/control_window_calls.h"
#include "source/control/control_window_calls_stub.h"
#include "source/dialogs/dlg_custom_values.h"
#include "source/dialogs/dlg_flip.h"
#include "source/dialogs/dlg_usm.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"

namespace {

using Save = std::function<bool(HWND, const char*)>;
using Action = std::function<void(HWND)>;

class OrientationCalls : public ControlWindowCallsStub {
public:
    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
};

// The upper left 4 x 3 inches of the flatbed chart, as a 60 dpi preview.
std::unique_ptr<CImageBuffer> chart_corner() {
    constexpr uint32_t kDpi = 60;
    scanner::ChartWindow window;
    // 4 x 3 inches at 60 dpi make 240 pixels by 180 lines.
    window.pixels = 4 * kDpi;
    window.lines = 3 * kDpi;
    const size_t stride = scanner::chart_bytes_per_line(window.pixels, scanner::ChartMode::Colour24);
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = static_cast<int32_t>(stride);
    header.lines = static_cast<int32_t>(window.lines);
    header.x_dpi = kDpi;
    header.y_dpi = kDpi;
    auto image = std::make_unique<CImageBuffer>();
    if (!image->Create(header))
        return nullptr;
    // One line buffer serves the whole image: each pass renders into it and WriteLine stores it
    // before the next pass overwrites it.
    std::vector<uint8_t> line(stride);
    for (uint32_t y = 0; y < window.lines; ++y) {
        scanner::render_chart_line(window, scanner::ChartResolution{kDpi, kDpi}, scanner::ChartMode::Colour24, y,
                                   line.data());
        image->WriteLine(static_cast<int>(y), line.data(), static_cast<int>(stride));
    }
    return image;
}

// Runs the dialog: each action is one step of its loop, the shot is taken
// after the last, and the dialog is cancelled.
bool shoot(platform::CDialog& dialog, const std::vector<Action>& actions, const char* name, const Save& save) {
    // The last step writes to shot by reference, which is sound because DoModal returns before
    // this function does. With no actions the picture is the first step.
    bool shot = false;
    for (const Action& action : actions)
        platform::responder_script_step(platform::responder_kind::kDialog, {action, nullptr, 0});
    platform::responder_script_step(platform::responder_kind::kDialog,
                                    {[&](HWND self) { shot = save(self, name); }, nullptr, 0});
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    const INT_PTR result = dialog.DoModal();
    return shot && result == IDCANCEL;
}

// The action keeps the text pointer and not a copy, so the text must live until the dialog has
// run; string literals do.
Action typing(int edit, const char* text) {
    return [edit, text](HWND self) {
        const HWND field = platform::GetDlgItem(self, edit);
        platform::SetFocus(field);
        platform::SendMessageA(field, EM_SETSEL, 0, -1);
        platform::inject_text(text);
    };
}

Action waiting(UINT ms) {
    return [ms](HWND) { platform::Clock::advance(ms); };
}

}  // namespace

bool save_scan_setting_samples(const Save& save) {
    // The correction delays pass at once.
    platform::ScopedClock clock(platform::ClockMode::Manual);
    bool ok = true;
    {
        CDlgUSM dialog(nullptr);
        dialog.SetFilterId(CDlgUSM::kFilterCustom);
        dialog.SetStrength(120);
        // The wait follows the typing and is exactly the dialog's own delay, so the picture is
        // taken once that delay has run out.
        ok = shoot(dialog, {typing(CDlgUSM::kIdEdit, "250"), waiting(CDlgUSM::kCorrectionDelayMs)},
                   "unsharp_mask_dialog.png", save) &&
             ok;
    }
    {
        CDlgDpi dialog(nullptr);
        dialog.SetMaxResolution(9600);
        dialog.SetSelectedSlot(6307);
        dialog.SetValues(CCustomValues(300, 600, 1200));
        // Types 12000, which is above the maximum of 9600 set before, into the third field, then
        // lets two seconds pass before the shot.
        ok = shoot(dialog, {typing(dialog.design().edits[2], "12000"), waiting(2000)}, "custom_resolution_dialog.png",
                   save) &&
             ok;
    }
    {
        CDlgDscn dialog(nullptr);
        dialog.SetMaxLpi(400);
        dialog.SetMinLpi(35);
        dialog.SetSelectedSlot(32841);
        // The third value, 20, lies below the minimum of 35 set above; nothing is typed and no
        // time passes here.
        dialog.SetValues(CCustomValues(85, 133, 20));
        ok = shoot(dialog, {}, "custom_descreen_dialog.png", save) && ok;
    }
    {
        OrientationCalls calls;
        std::unique_ptr<CImageBuffer> preview = chart_corner();
        CJob job;
        // Builds the scan job only if the new job has none yet, before the rectangle and the
        // orientation are set.
        if (job.GetScanJob() == nullptr)
            job.BuildScanJob(0);
        job.SetScanRect(300, 240, 3000, 2400);
        job.SetFlipRotateId(6872);
        calls.job = &job;
        calls.preview = preview.get();
        SetControlWindowCalls(&calls);
        // The display buffer is global and gets a copy of the preview before the dialog opens.
        // Without a preview or without the buffer the dialog is still shown and shot.
        if (preview != nullptr && AllocateDisplayBuffer(*preview))
            GetDisplayBuffer()->CopyPixels(*preview);
        CDlgFlip dialog(nullptr);
        ok = shoot(dialog, {}, "rotate_flip_dialog.png", save) && ok;
        // Freed only after the dialog has closed. The registration goes next, because calls and
        // the objects it points to end with this block.
        FreeDisplayBuffer();
        SetControlWindowCalls(nullptr);
    }
    platform::responder_clear();
    return ok;
}
