// A stand-in for the control window behind the preview view: it logs every
// command the view sends, in order and with its arguments, and applies it to
// its own jobs and preferences as the control window does; it also records
// what the view reports to the information and preview frame windows.
#pragma once

#include <string>
#include <vector>

#include "source/control/control_window_calls_stub.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/preferences.h"
#include "source/views/preview_reports.h"

class CViewPrev;

namespace views_test {

class PreviewStandIn : public ControlWindowCallsStub, public PreviewReports {
public:
    // Installs itself behind ControlWindowCalls and the view's reports,
    // with one job; the destructor takes both away.
    PreviewStandIn();
    ~PreviewStandIn() override;

    CJobList jobs;
    QPreferences preferences;
    CViewPrev* view = nullptr;       // 6227 and 6229 redraw its selection box
    std::vector<std::string> log;    // "rect 6226 l,t,r,b", "angle 6228 30", ...
    std::vector<std::string> reports;  // "cursor x,y whole", "picker ...", "zoom 150"
    bool shown_windows[3] = {false, false, false};  // 32851..32853
    SIZE magnifier{0, 0};
    HMENU last_translated = nullptr;
    QVgToolTip* tooltip = nullptr;

    CJob* add_job(const RECT& rect, float angle);
    void clear() {
        log.clear();
        reports.clear();
    }

    // The control window's calls; the windows it names do not exist yet.
    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    QPreferences* GetPreferences() override { return &preferences; }
    QVgToolTip* GetToolTip() override { return tooltip; }
    BOOL IsWindowShown(UINT command) override;
    BOOL DispatchCommand(UINT id) override;
    BOOL OnValueCommand(UINT id, int value) override;
    BOOL OnFrameRectCommand(UINT id, const RECT& rect) override;
    BOOL OnFrameAngleCommand(UINT id, float degrees) override;
    BOOL OnDataCommand(UINT id, void* data) override;
    void TranslateMenu(HMENU menu) override;

    // PreviewReports.
    void SetCursorPosition(double x, double y, BOOL whole) override;
    void SetPickerValues(const BYTE before[3], const BYTE after[3]) override;
    SIZE GetMagnifierSize() override { return magnifier; }
    void SetMagnifierPixels(const COLORREF* pixels, int width, int height) override;
    void SetZoomSlider(int zoom) override;
};

std::string rect_text(const RECT& r);

}  // namespace views_test
