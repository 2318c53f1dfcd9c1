/*
 * Runs the proof window over a piece of the simulated chart and saves it, once with a turned frame
 * and once with another orientation and a wider output. Each shot has its own job and CWndProof,
 * which a shared ChartControl offers as the control window. The proof is created first, then given
 * angle, orientation, rectangles and image, and only then run, since RunProof works from those
 * values. The chart image is shared by the shots and stays alive until the end; without it no
 * picture is made.
 */
#include "proof_window_samples.h"

#include <memory>

#include "chart_image.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/rotate_raw_file.h"
#include "source/jobs/scan_frame.h"
#include "source/twain/shell/preferences.h"
#include "source/views/wnd_proof.h"

namespace {

// The control window as the proof sees it: one job over the chart, in Full
// Control, at a screen of a common size.
class ChartControl : public ControlWindowCallsStub {
public:
    CJob* GetCurrentJob() const override { return job; }
    CImageBuffer* GetPreviewImage(int) override { return preview; }
    CWndProof* GetProofWindow() override { return proof; }
    QPreferences* GetPreferences() override { return &preferences; }
    CJob* job = nullptr;
    CImageBuffer* preview = nullptr;
    CWndProof* proof = nullptr;
    QPreferences preferences;
};

struct Shot {
    float degrees;
    int orientation;
    float width_percent;  // output width; the height stays 100 %
    const char* file;
};

}  // namespace

bool save_proof_window_samples(const std::function<bool(HWND, const char*)>& save) {
    // 4 x 3 inches of the chart at 50 dpi from (0.5, 0.5) inch.
    const std::unique_ptr<CImageBuffer> preview = chart_image(600, 600, 200, 150, 50);
    if (preview == nullptr)
        return false;
    const Shot shots[] = {
        {20.0f, 6871, 100.0f, "proof_turned.png"},
        {0.0f, 6875, 150.0f, "proof_mirrored.png"},
    };
    ChartControl control;
    control.preferences.SetPreviewDpi(50);
    SetControlWindowCalls(&control);
    bool ok = true;
    for (const Shot& shot : shots) {
        CJob job;
        job.SetScanMode(job_ids::kModeRgb);
        // 2 x 1.5 inches in the chart's middle.
        const RECT frame{1800, 1500, 4200, 3300};
        job.SetScanRect(frame.left, frame.top, frame.right, frame.bottom);
        job.SetRotation(shot.degrees);
        job.SetFlipRotateId(shot.orientation);
        // Unlocked, so that the width can be 150 percent while the height stays at 100.
        job.GetScaleInfo().SetUnit(6).SetWidth(shot.width_percent).SetHeight(100.0f).SetLocked(0);
        control.job = &job;
        control.preview = preview.get();
        CWndProof proof;
        control.proof = &proof;
        CWndProof::Links links;
        // The turn without its progress window, which would only flash by.
        links.rotate_file = [](const std::string& source, const std::string& target, int width, int height,
                               float angle, int orientation) {
            return RotateRawFile(source, target, width, height, angle, orientation, 0, nullptr, TRUE);
        };
        links.screen = SIZE{800, 600};
        proof.SetLinks(links);
        // The upright box around the turned frame. At 20 degrees a frame of 2400 x 1800 needs
        // roughly 2871 x 2512.
        const RECT bounds = CScanFrame(frame, shot.degrees, 1.0f).GetBoundingRect();
        ok = proof.CreateProof(nullptr) && ok;
        proof.SetFrameAngle(shot.degrees);
        proof.SetOrientation(shot.orientation);
        proof.SetFrameRect(frame);
        proof.SetBoundingRect(bounds);
        proof.SetImage(preview.get());
        ok = proof.RunProof() && ok;
        // Marks the window for a full repaint, so that the picture shows the result of the run and
        // not what was painted before it.
        platform::InvalidateRect(proof.GetSafeHwnd(), nullptr, TRUE);
        platform::paint_window_tree(proof.GetSafeHwnd());
        ok = save(proof.GetSafeHwnd(), shot.file) && ok;
        // Both pointers lead to locals of this pass, so they are cleared before the proof and the
        // job are destroyed.
        control.proof = nullptr;
        control.job = nullptr;
    }
    SetControlWindowCalls(nullptr);
    return ok;
}
