// A stand-in for the control window behind the preview frame window and its
// output-size panel: it logs each command and data command, keeps one job
// and the preferences, and answers the frame's reads from fields a test
// sets. Installed for its lifetime.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/gdi.h"
#include "source/control/child_window_calls.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/twain/common/scale_info.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"

namespace views_test {

class FrameWindowStandIn : public ControlWindowCallsStub {
public:
    FrameWindowStandIn() { SetControlWindowCalls(this); }
    ~FrameWindowStandIn() override {
        SetControlWindowCalls(nullptr);
        if (font != nullptr)
            platform::DeleteObject(font);
    }
    FrameWindowStandIn(const FrameWindowStandIn&) = delete;
    FrameWindowStandIn& operator=(const FrameWindowStandIn&) = delete;

    mutable CJob job;
    QPreferences preferences;
    CImageBuffer preview;
    CImageBuffer no_preview;
    bool preview_made = true;
    std::vector<UINT> commands;
    // Each 6229 with the scale it carried.
    std::vector<CScaleInfo> scales;
    std::vector<std::string> log;
    BOOL scanner_open = TRUE;
    BOOL preview_running = FALSE;
    BOOL scan_running = FALSE;
    BOOL ipm_mode = FALSE;
    BOOL full_control = TRUE;
    int ipm_open_status = 0;
    int error_code = 0;
    // The preview a dispatched 6930 leaves running.
    BOOL preview_starts = TRUE;
    // Receives the job's output size on UpdateScalePanel when set.
    ScalePanelCalls* scale_panel = nullptr;
    HFONT font = nullptr;

    CJob* GetCurrentJob() const override { return &job; }
    QPreferences* GetPreferences() override { return &preferences; }
    CImageBuffer* GetPreviewImage(int) override { return preview_made ? &preview : &no_preview; }
    BOOL IsIpmMode() const override { return ipm_mode; }
    BOOL IsFullControlMode() const override { return full_control; }
    BOOL ScannerOpen() override { return scanner_open; }
    BOOL PreviewRunning() override { return preview_running; }
    BOOL ScanRunning() override { return scan_running; }
    int IpmLibCommand(int command) override {
        log.push_back("ipm " + std::to_string(command));
        return command == 1000 ? ipm_open_status : 0;
    }
    BOOL DispatchCommand(UINT id) override {
        commands.push_back(id);
        if (id == 6930)
            preview_running = preview_starts;
        return TRUE;
    }
    BOOL OnDataCommand(UINT id, void* data) override {
        if (id == 6229 && data != nullptr)
            scales.push_back(*static_cast<CScaleInfo*>(data));
        return TRUE;
    }
    void EnableAll(BOOL enable) override { log.push_back("EnableAll " + std::to_string(enable)); }
    // As the control window does: the job's own output size back into the panel.
    void UpdateScalePanel(BOOL force) override {
        log.push_back("UpdateScalePanel " + std::to_string(force));
        if (scale_panel != nullptr)
            scale_panel->SetScaleInfo(job.GetScaleInfo());
    }
    HFONT GetFont() override {
        if (font == nullptr) {
            LOGFONTA face{};
            CLocalizer().GetDialogFont(&face);
            font = platform::CreateFontIndirectA(&face);
        }
        return font;
    }
    void SetErrorCode(int code) override { error_code = code; }
};

}  // namespace views_test
