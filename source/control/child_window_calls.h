// What the control window asks of the windows it creates: the preview frame,
// its view and output-size panel, the job list window and the information
// window. The control window reaches each through one of these tables; a
// test puts a recording stand-in behind it, and a table left null means the
// window does not exist and the call is skipped.
#pragma once

#include "platform/win/types.h"

class CImageBuffer;
class CJob;
class CJobList;
class CScaleInfo;

// The view's display modes, as the control window's scan modes give them.
enum class ViewScanMode { Colour, Grey, LineArt };

class PreviewViewCalls {
public:
    virtual ~PreviewViewCalls() = default;

    virtual void SetImage(CImageBuffer* image) = 0;
    virtual void SetReferenceImage(CImageBuffer* image) = 0;
    // The document area in 1/1200 inch.
    virtual void SetArea(const RECT& area) = 0;
    virtual void EnableFrameTimer(BOOL enable) = 0;
    // A frame in 1/1200 inch, turned by degrees.
    virtual void DrawFrame(const RECT& frame, float degrees) = 0;
    virtual void RedrawSelectionBox() = 0;
    // Rulers and corner box shown or hidden, then a repaint.
    virtual void ShowRulers(BOOL show) = 0;
    // Unit command 1031 to 1036; dpi counts for pixel units.
    virtual void SetUnit(int unit_command, int dpi) = 0;
    virtual void InvalidateFrame() = 0;
    virtual void InvalidateFrameOutline(const RECT& frame, float degrees, int margin) = 0;
    virtual void InvalidateAllFrames() = 0;
    // The second lens's area in 1/1200 inch (empty: none).
    virtual void SetSecondLensArea(const RECT& area) = 0;
    // 1 free frames, 0 the holder of the Original.
    virtual void SetHolderSwitch(int free_frames) = 0;
    virtual void Redraw() = 0;
    virtual void Refresh(BOOL force) = 0;
    // A rectangle in 1/1200 inch.
    virtual void RedrawDocRect(const RECT& rect) = 0;
    virtual void SetScanMode(ViewScanMode mode) = 0;
    virtual void ZoomTo100() = 0;
};

class ScalePanelCalls {
public:
    virtual ~ScalePanelCalls() = default;

    virtual void SetScaleInfo(const CScaleInfo& scale) = 0;
    virtual void SetResolution(int dpi) = 0;
    // Width and height in 1/1200 inch.
    virtual void SetFrameSize(int width, int height) = 0;
    // 32863 to 32869.
    virtual int GetUnitCommand() const = 0;
    virtual void SetUnitCommand(int command) = 0;
};

class PreviewFrameCalls {
public:
    virtual ~PreviewFrameCalls() = default;

    virtual void SetPreviewDpi(int dpi) = 0;
    virtual void SetResolutionText(int dpi) = 0;
    // The proof button, enabled in the separation mode only when the
    // separation library loads.
    virtual void UpdateProofButton() = 0;
    // Tool command 6820 to 6826.
    virtual void SelectTool(int tool_command) = 0;
    virtual void UpdateTransformButtons() = 0;
    virtual void EnableCommandButtons(BOOL enable) = 0;
    virtual void DisableCommandButtons() = 0;
    // Its view and output-size panel; null when they do not exist.
    virtual PreviewViewCalls* GetView() = 0;
    virtual ScalePanelCalls* GetScalePanel() = 0;
};

class JobListWindowCalls {
public:
    virtual ~JobListWindowCalls() = default;

    virtual void AddAllJobs(CJobList& jobs) = 0;
    virtual void AddJob(CJob& job) = 0;
    virtual void RemoveJob(CJob& job) = 0;
    virtual void RemoveAllJobs() = 0;
    virtual void SelectJob(int index) = 0;
    virtual void RefreshJob(CJob& job, BOOL show_path, BOOL flag) = 0;
    virtual void RefreshAllJobs(BOOL flag) = 0;
    virtual void RebuildThumbnails() = 0;
    virtual void SetScanToFile(BOOL on) = 0;
    virtual void SetScanType(int scan_type) = 0;
    // The rename button (32802) and the delete button (32804).
    virtual void EnableRenameButton(BOOL enable) = 0;
    virtual void EnableDeleteButton(BOOL enable) = 0;
    virtual BOOL AreThumbnailsReady() const = 0;
};

class InfoWindowCalls {
public:
    virtual ~InfoWindowCalls() = default;

    // The job's frame size, angle and output size in the view's unit.
    virtual void ShowFrameInfo(const CJob& job) = 0;
    virtual void UpdatePickerMenu() = 0;
    // The readouts take the current job's profiles afresh (1 in the match
    // mode, else 0); the control window asks after each scanned item.
    virtual int SetupPickerMatching() = 0;
};

// The windows the control window reaches; each null until it exists.
struct ChildWindows {
    PreviewFrameCalls* preview_frame = nullptr;
    JobListWindowCalls* job_list = nullptr;
    InfoWindowCalls* info = nullptr;

    PreviewViewCalls* preview_view() const {
        return preview_frame != nullptr ? preview_frame->GetView() : nullptr;
    }
    ScalePanelCalls* scale_panel() const {
        return preview_frame != nullptr ? preview_frame->GetScalePanel() : nullptr;
    }
};
