/*
 * Saves the whole preview window twice, each time with another scale unit and tool. For each shot
 * save_one builds a fresh set of jobs, preferences and preview image, registers them as the
 * control window, creates the frame and then feeds its view and its scale panel by hand from the
 * same current job. The window reads the registered FrameCalls while it lives, so it sits in an
 * inner block that ends before the registration is withdrawn. The remembered tool and view size
 * outlast a window and are reset so that one shot cannot influence the next.
 */
#include "preview_frame_samples.h"

#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"
#include "preview_samples.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/view_prev.h"
#include "source/views/wnd_prev.h"
#include "source/views/wnd_scale.h"

namespace {

constexpr RECT kBed{0, 0, 10200, 14040};

// What the frame asks of the control window: the jobs, the preferences and
// the shared font; no scanner is open, so Proof stays disabled.
class FrameCalls : public ControlWindowCallsStub {
public:
    CJobList jobs;
    QPreferences preferences;
    // Owned here; the view gets the bare pointer, and the image outlives it because the frame is
    // destroyed first.
    std::unique_ptr<CImageBuffer> preview;
    HFONT font = nullptr;

    ~FrameCalls() override {
        if (font != nullptr)
            platform::DeleteObject(font);
    }
    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    QPreferences* GetPreferences() override { return &preferences; }
    CImageBuffer* GetPreviewImage(int) override { return preview.get(); }
    // Creates the font on the first request and keeps it for later ones, so callers share one
    // handle and must not delete it. If creation fails the handle stays null and the next call
    // tries again.
    HFONT GetFont() override {
        if (font == nullptr) {
            LOGFONTA face{};
            CLocalizer().GetDialogFont(&face);
            font = platform::CreateFontIndirectA(&face);
        }
        return font;
    }
};

struct Shot {
    int unit_command;
    int tool;
    const char* file;
};

bool save_one(const Shot& shot, const std::function<bool(HWND, const char*)>& save) {
    FrameCalls calls;
    SetControlWindowCalls(&calls);
    calls.preview = chart_preview();
    const RECT frames[] = {{1800, 1500, 5400, 4200}, {6000, 7800, 9000, 10200}, {2400, 6600, 5700, 9000}};
    // The first pass finds no current job and adds a new one; the later passes copy the current
    // job and give the copy its own rectangle.
    for (const RECT& r : frames) {
        CJob* job = calls.jobs.GetCurrent() != nullptr ? calls.jobs.AddCopyOfCurrent()
                                                      : calls.jobs.Add(std::make_unique<CJob>());
        job->SetScanRect(r.left, r.top, r.right, r.bottom);
    }
    CJob& current = *calls.jobs.GetCurrent();
    // Set after the loop, so that the turn, the orientation and the scaling go to the current job
    // alone and are not there to be copied into the others.
    current.SetRotation(30.0f);
    current.SetFlipRotateId(6872);
    // With unit 6 the two sizes are percentages, here 150 for both width and height.
    current.GetScaleInfo().SetLocked(1).SetUnit(6).SetWidth(150.0f).SetHeight(150.0f);
    calls.preferences.SetPreviewRect(RECT{600, 600, 9600, 12600});
    calls.preferences.SetPreviewDpi(50);
    calls.preferences.SetScaleUnit(shot.unit_command);

    bool ok = false;
    {
        CWndPrev::reset_remembered_tool();
        CViewPrev::reset_remembered_size();
        CWndPrev frame(nullptr, views::without_mnemonics(CLocalizer().GetText(20115)));
        const DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
        // A client area of 360 x 470, grown below by the caption and the sizing border.
        RECT rect{40, 40, 40 + 360, 40 + 470};
        platform::AdjustWindowRectEx(&rect, style, FALSE, 0);
        if (frame.CreatePreviewFrame(rect, style)) {
            CViewPrev& view = *frame.view();
            view.SetImage(calls.preview.get(), 0);
            view.SetUnit(1031, 100);
            view.SetArea(kBed.left, kBed.top, kBed.right, kBed.bottom);
            CWndScale& panel = *frame.scale_panel();
            const RECT scan = current.GetScanRect();
            panel.SetResolution(300);
            // Width and height are in 1200ths of an inch: a current frame from 2400, 6600 to 5700,
            // 9000 gives 3300 x 2400, or 2.75 x 2 inches.
            panel.SetFrameSize(scan.right - scan.left, scan.bottom - scan.top);
            panel.SetScaleInfo(current.GetScaleInfo());
            frame.SelectTool(shot.tool);
            frame.UpdateTransformButtons();
            frame.UpdateProofButton();
            frame.SetZoomSlider(view.GetZoom());
            frame.Invalidate();
            platform::paint_window_tree(frame.GetSafeHwnd());
            // The selection box goes on after the window tree has been painted, since painting the
            // view later would cover it.
            view.DrawFrame(scan, current.GetRotation());
            ok = save(frame.GetSafeHwnd(), shot.file);
        } else {
            ok = save(nullptr, shot.file);
        }
    }
    CWndPrev::reset_remembered_tool();
    SetControlWindowCalls(nullptr);
    return ok;
}

}  // namespace

bool save_preview_frame_samples(const std::function<bool(HWND, const char*)>& save) {
    const Shot shots[] = {
        {32869, 6822, "preview_frame_percent.png"},
        {32863, 6820, "preview_frame_inch.png"},
    };
    bool ok = true;
    // The shot stands before ok in the condition, so a failed first picture does not keep the
    // second from being made.
    for (const Shot& shot : shots)
        ok = save_one(shot, save) && ok;
    return ok;
}
