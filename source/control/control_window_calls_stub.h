// A control-window table that answers nothing and does nothing: the base of
// the stand-ins that tests and the snapshot tool put behind the windows,
// each overriding only the calls it means to answer.
#pragma once

#include "source/control/control_window_calls.h"

class ControlWindowCallsStub : public ControlWindowCallsBase {
public:
    CJob* GetCurrentJob() const override { return nullptr; }
    CJobList* GetJobList() override { return nullptr; }
    CImageBuffer* GetPreviewImage(int) override { return nullptr; }
    CWndPrev* GetPreviewFrame() override { return nullptr; }
    CWndInfo* GetInfoWindow() override { return nullptr; }
    CWndJob* GetJobListWindow() override { return nullptr; }
    CWndProof* GetProofWindow() override { return nullptr; }
    HFONT GetFont() override { return nullptr; }
    QVgToolTip* GetToolTip() override { return nullptr; }
    BOOL IsFullControlMode() const override { return TRUE; }
    BOOL IsIpmMode() const override { return FALSE; }
    BOOL IsVentoraMatchMode() const override { return FALSE; }
    BOOL DispatchCommand(UINT) override { return FALSE; }
    BOOL OnValueCommand(UINT, int) override { return FALSE; }
    BOOL OnFrameRectCommand(UINT, const RECT&) override { return FALSE; }
    BOOL OnFrameAngleCommand(UINT, float) override { return FALSE; }
    BOOL OnDataCommand(UINT, void*) override { return FALSE; }
    void EnableAll(BOOL) override {}
    void UpdateAll(BOOL) override {}
    void UpdateScalePanel(BOOL) override {}
    void ReprocessPreview(BOOL) override {}
    void SetErrorCode(int) override {}
    void TranslateMenu(HMENU) override {}
};
