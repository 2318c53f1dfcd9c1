// Stand-ins for the windows the control window drives: each call is logged
// by name, in order, into one shared log, with the value that matters.
#pragma once

#include <string>
#include <vector>

#include "source/control/child_window_calls.h"

namespace twain_test {

// Puts five call interfaces on one object, so calls to the preview frame, its view, the scale
// panel, the job list and the information window share a single log and their relative order can
// be compared. A test passes the result of windows() to the code it drives, then reads log or asks
// count(). The view and the scale panel are reached through GetView and GetScalePanel, which
// return this same object. Accessors that only answer a question leave no entry.
class RecordingChildWindows : public PreviewFrameCalls,
                              public PreviewViewCalls,
                              public ScalePanelCalls,
                              public JobListWindowCalls,
                              public InfoWindowCalls {
public:
    // An entry is the method name, followed by a space and a number where one is recorded, as in
    // "SetPreviewDpi 300". Nothing in this class empties the log, so entries pile up until the
    // test clears it.
    std::vector<std::string> log;
    // The pointer from the latest SetImage call, which may be null. It is neither owned nor
    // dereferenced here.
    CImageBuffer* image = nullptr;
    // The answer GetUnitCommand gives. SetUnitCommand logs its argument but does not store it
    // here, so the answer changes only when a test assigns this field.
    int unit_command = 32869;

    // The pointers refer to this object, not to a copy, so it has to outlive their use.
    ChildWindows windows() {
        ChildWindows w;
        w.preview_frame = this;
        w.job_list = this;
        w.info = this;
        return w;
    }
    // How often name was logged.
    int count(const std::string& name) const {
        int n = 0;
        // The whole entry has to match, value included: after SelectTool(2), count("SelectTool 2")
        // is 1 but count("SelectTool") is 0.
        for (const std::string& entry : log)
            n += entry == name ? 1 : 0;
        return n;
    }

    // The preview frame.
    void SetPreviewDpi(int dpi) override { add("SetPreviewDpi " + std::to_string(dpi)); }
    void SetResolutionText(int dpi) override { add("SetResolutionText " + std::to_string(dpi)); }
    void UpdateProofButton() override { add("UpdateProofButton"); }
    void SelectTool(int tool) override { add("SelectTool " + std::to_string(tool)); }
    void UpdateTransformButtons() override { add("UpdateTransformButtons"); }
    // BOOL is an integer type, so the log shows 1 or 0 rather than a word, and another nonzero
    // value would appear as its own number.
    void EnableCommandButtons(BOOL enable) override { add("EnableCommandButtons " + std::to_string(enable)); }
    void DisableCommandButtons() override { add("DisableCommandButtons"); }
    PreviewViewCalls* GetView() override { return this; }
    ScalePanelCalls* GetScalePanel() override { return this; }

    // The preview view.
    void SetImage(CImageBuffer* to) override {
        image = to;
        add("SetImage");
    }
    void SetReferenceImage(CImageBuffer*) override { add("SetReferenceImage"); }
    // Calls that take a rectangle or an object log the name alone, so two calls with different
    // areas leave equal entries.
    void SetArea(const RECT&) override { add("SetArea"); }
    void EnableFrameTimer(BOOL enable) override { add("EnableFrameTimer " + std::to_string(enable)); }
    void DrawFrame(const RECT&, float) override { add("DrawFrame"); }
    void RedrawSelectionBox() override { add("RedrawSelectionBox"); }
    void ShowRulers(BOOL show) override { add("ShowRulers " + std::to_string(show)); }
    // Only the first argument reaches the log; a change in the second one does not show.
    void SetUnit(int unit, int) override { add("SetUnit " + std::to_string(unit)); }
    void InvalidateFrame() override { add("InvalidateFrame"); }
    void InvalidateFrameOutline(const RECT&, float, int) override { add("InvalidateFrameOutline"); }
    void InvalidateAllFrames() override { add("InvalidateAllFrames"); }
    void SetSecondLensArea(const RECT&) override { add("SetSecondLensArea"); }
    void SetHolderSwitch(int free_frames) override { add("SetHolderSwitch " + std::to_string(free_frames)); }
    void Redraw() override { add("Redraw"); }
    void Refresh(BOOL force) override { add("Refresh " + std::to_string(force)); }
    void RedrawDocRect(const RECT&) override { add("RedrawDocRect"); }
    // The cast gives std::to_string an integer, so a mode is logged as its enumerator's number.
    void SetScanMode(ViewScanMode mode) override { add("SetScanMode " + std::to_string(static_cast<int>(mode))); }
    void ZoomTo100() override { add("ZoomTo100"); }

    // The output-size panel.
    void SetScaleInfo(const CScaleInfo&) override { add("SetScaleInfo"); }
    void SetResolution(int dpi) override { add("SetResolution " + std::to_string(dpi)); }
    void SetFrameSize(int, int) override { add("SetFrameSize"); }
    int GetUnitCommand() const override { return unit_command; }
    void SetUnitCommand(int command) override { add("SetUnitCommand " + std::to_string(command)); }

    // The job list window.
    void AddAllJobs(CJobList&) override { add("AddAllJobs"); }
    void AddJob(CJob&) override { add("AddJob"); }
    void RemoveJob(CJob&) override { add("RemoveJob"); }
    void RemoveAllJobs() override { add("RemoveAllJobs"); }
    void SelectJob(int index) override { add("SelectJob " + std::to_string(index)); }
    void RefreshJob(CJob&, BOOL, BOOL) override { add("RefreshJob"); }
    void RefreshAllJobs(BOOL) override { add("RefreshAllJobs"); }
    void RebuildThumbnails() override { add("RebuildThumbnails"); }
    void SetScanToFile(BOOL on) override { add("SetScanToFile " + std::to_string(on)); }
    void SetScanType(int type) override { add("SetScanType " + std::to_string(type)); }
    void EnableRenameButton(BOOL enable) override { add("EnableRenameButton " + std::to_string(enable)); }
    void EnableDeleteButton(BOOL enable) override { add("EnableDeleteButton " + std::to_string(enable)); }
    // A const method cannot call add, which changes the log, so this answer leaves no trace, just
    // like GetUnitCommand.
    BOOL AreThumbnailsReady() const override { return 1; }

    // The information window.
    void ShowFrameInfo(const CJob&) override { add("ShowFrameInfo"); }
    void UpdatePickerMenu() override { add("UpdatePickerMenu"); }
    int SetupPickerMatching() override {
        // Logged although it also returns a result; the caller gets 0 each time.
        add("SetupPickerMatching");
        return 0;
    }

private:
    void add(std::string entry) { log.push_back(std::move(entry)); }
};

}  // namespace twain_test
