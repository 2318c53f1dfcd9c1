// What the preview, proof and job windows and the dialogs ask of the control
// window. The windows reach the control window only through this table, so
// that a test can put a recording stand-in behind it; the control window
// implements it and is what ControlWindowCalls() answers otherwise.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/win/types.h"

class CImageBuffer;
class CJob;
class CJobList;
class CScaleInfo;
class CWndInfo;
class CWndJob;
class CWndPrev;
class CWndProof;
class QVgToolTip;
class ScalePanelCalls;
struct ScanJob;
class QPreferences;

class ControlWindowCallsBase {
public:
    virtual ~ControlWindowCallsBase() = default;

    // Accessors; each may answer null before its window or list exists.
    virtual CJob* GetCurrentJob() const = 0;
    virtual CJobList* GetJobList() = 0;
    virtual CImageBuffer* GetPreviewImage(int mode = 0) = 0;
    virtual CWndPrev* GetPreviewFrame() = 0;
    virtual CWndInfo* GetInfoWindow() = 0;
    virtual CWndJob* GetJobListWindow() = 0;
    virtual CWndProof* GetProofWindow() = 0;
    virtual HFONT GetFont() = 0;
    virtual QVgToolTip* GetToolTip() = 0;
    virtual BOOL IsFullControlMode() const = 0;
    virtual BOOL IsIpmMode() const = 0;
    virtual BOOL IsVentoraMatchMode() const = 0;

    // The preview view's further reads. The control window is the
    // preferences object; null before it exists.
    virtual QPreferences* GetPreferences() { return nullptr; }
    // Whether the window behind a Windows-menu item is visible: 32851 the
    // control panel, 32852 the job list, 32853 the information window.
    virtual BOOL IsWindowShown(UINT command) {
        (void)command;
        return FALSE;
    }

    // Commands a window does not handle itself; 1 when handled.
    virtual BOOL DispatchCommand(UINT id) = 0;
    // 32788 (custom preview size), 20200 (job selection).
    virtual BOOL OnValueCommand(UINT id, int value) = 0;
    // 6226, 6227, 32800 with a rectangle in 1/1200 inch.
    virtual BOOL OnFrameRectCommand(UINT id, const RECT& rect) = 0;
    // 6228, 6229 with an angle in degrees.
    virtual BOOL OnFrameAngleCommand(UINT id, float degrees) = 0;
    // 6229 with a CScaleInfo, 20001 and 20002 with five ints.
    virtual BOOL OnDataCommand(UINT id, void* data) = 0;

    // Window services.
    virtual void EnableAll(BOOL enable) = 0;
    virtual void UpdateAll(BOOL flag) = 0;
    virtual void UpdateScalePanel(BOOL force) = 0;
    virtual void ReprocessPreview(BOOL flag) = 0;
    virtual void SetErrorCode(int code) = 0;
    virtual void TranslateMenu(HMENU menu) = 0;

    // The engine binding's image processing (QVeProcessImage) on a job's
    // record; the views re-render the display buffer with command 3.
    // Negative when no engine is bound.
    virtual int ProcessImage(int command, ScanJob* job) {
        (void)command;
        (void)job;
        return -1;
    }

    // The preview frame's output-size panel, which takes the unit button's
    // commands; null while it does not exist.
    virtual ScalePanelCalls* GetScalePanel() { return nullptr; }
    // The preview frame window's reads: the window size it may not shrink
    // below, whether a scanner is open, a preview or a batch scan runs, and
    // the separation library's command (1000 opens it, 1010 releases it;
    // 0 is success, 0xFFFE a library that cannot be loaded).
    virtual SIZE GetDefaultWindowSize() { return SIZE{360, 470}; }
    virtual BOOL ScannerOpen() { return FALSE; }
    virtual BOOL PreviewRunning() { return FALSE; }
    virtual BOOL ScanRunning() { return FALSE; }
    virtual int IpmLibCommand(int command) {
        (void)command;
        return 0xFFFE;
    }

    // Popup buttons: fits a freshly loaded, translated menu to the scanner,
    // the job and the operator mode before button control_id shows it.
    virtual void PreparePopupMenu(int control_id, HMENU menu) {
        (void)control_id;
        (void)menu;
    }

    // The preview resolution dialog's upper limit: the largest resolution
    // that suits the preview area. 200 where no control window answers.
    virtual int ComputePreviewDpi() const { return 200; }
    // The printer-profile button's menu: the control window's output-profile
    // menu for the current job, which it keeps; null while there is none.
    virtual HMENU GetPrinterProfileMenu() { return nullptr; }

    // --- The enhancement dialog's steps: the operator mode's preset on the
    // current job, colour matching set up for a job (1 when it was) and
    // readied for the preview, the current job's item in the job list
    // redrawn. Nothing where no control window answers.
    virtual void apply_preset_step() {}
    virtual int setup_job_color_match(CJob& job) {
        (void)job;
        return 0;
    }
    virtual int prepare_color_match_preview() { return 0; }
    virtual void refresh_current_job_item() {}
};

// The control window's calls: the installed stand-in, else the control
// window of the process; null when neither exists.
ControlWindowCallsBase* ControlWindowCalls();
// Tests put their stand-in in place (null: back to the control window).
void SetControlWindowCalls(ControlWindowCallsBase* calls);

// The processed RGB copy of the preview the views draw from: same size and
// layout as the preview image, none before the first preview. The views read
// it only when it exists, DisplayBufferValid is set and no preview runs.
CImageBuffer* GetDisplayBuffer();
BOOL IsDisplayBufferValid();
void SetDisplayBufferValid(BOOL valid);
// A new preview image: the display buffer takes its header and size (white
// until filled) and is not valid; false when no block could be had.
bool AllocateDisplayBuffer(const CImageBuffer& preview);
// A new preview starts: the buffer goes and is not valid.
void FreeDisplayBuffer();

// The control window registers itself for its lifetime (null to end).
void RegisterControlWindowCalls(ControlWindowCallsBase* control_window);
