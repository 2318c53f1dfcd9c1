// A stand-in for the control window behind the windows' call table: it
// records the commands and values a window sends and answers the accessors
// with nothing, so a window can be tried on its own.
#pragma once

#include <utility>
#include <vector>

#include "source/control/control_window_calls.h"

namespace twain_test {

// Registers itself through SetControlWindowCalls for as long as it lives. Plain commands and
// commands with a value go into two separate lists, each in order of arrival, so the order between
// the two kinds is not kept. The object accessors answer null, and the remaining calls are
// accepted without a record.
class RecordingControlCalls : public ControlWindowCallsBase {
public:
    std::vector<UINT> commands;
    std::vector<std::pair<UINT, int>> values;

    RecordingControlCalls() { SetControlWindowCalls(this); }
    // Passes null rather than an earlier registration, so the lives of two recorders should not
    // overlap: the end of one would also clear the other's registration.
    ~RecordingControlCalls() override { SetControlWindowCalls(nullptr); }
    // A default copy would not register itself, yet its destructor would still clear the
    // registration of the original.
    RecordingControlCalls(const RecordingControlCalls&) = delete;
    RecordingControlCalls& operator=(const RecordingControlCalls&) = delete;

    CJob* GetCurrentJob() const override { return nullptr; }
    CJobList* GetJobList() override { return nullptr; }
    CImageBuffer* GetPreviewImage(int) override { return nullptr; }
    CWndPrev* GetPreviewFrame() override { return nullptr; }
    CWndInfo* GetInfoWindow() override { return nullptr; }
    CWndJob* GetJobListWindow() override { return nullptr; }
    CWndProof* GetProofWindow() override { return nullptr; }
    HFONT GetFont() override { return nullptr; }
    QVgToolTip* GetToolTip() override { return nullptr; }
    BOOL IsFullControlMode() const override { return 1; }
    BOOL IsIpmMode() const override { return 0; }
    BOOL IsVentoraMatchMode() const override { return 0; }

    BOOL DispatchCommand(UINT id) override {
        commands.push_back(id);
        return 1;
    }
    BOOL OnValueCommand(UINT id, int value) override {
        values.emplace_back(id, value);
        return 1;
    }
    // Unlike the two calls above, these three return 0 and record nothing, so a test cannot tell
    // from this object that they were sent.
    BOOL OnFrameRectCommand(UINT, const RECT&) override { return 0; }
    BOOL OnFrameAngleCommand(UINT, float) override { return 0; }
    BOOL OnDataCommand(UINT, void*) override { return 0; }

    void EnableAll(BOOL) override {}
    void UpdateAll(BOOL) override {}
    void UpdateScalePanel(BOOL) override {}
    void ReprocessPreview(BOOL) override {}
    void SetErrorCode(int) override {}
    void TranslateMenu(HMENU) override {}
};

}  // namespace twain_test
