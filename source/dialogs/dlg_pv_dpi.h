// CDlgPvDpi: the modal dialog on template 364 in which the user sets the
// preview resolution with a scroll bar and an edit that follow each other.
// Its upper limit is the largest resolution the control window finds
// sensible for the preview area; a typed value outside the limits waits
// 1.2 s for the user to finish before it is corrected.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/win/types.h"

class CDlgPvDpi : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 364;
    // Control ids of the dialog template.
    static constexpr int kIdBar = 20540;
    static constexpr int kIdEdit = 20541;
    static constexpr int kIdMinimumLabel = 20542;
    static constexpr int kIdMaximumLabel = 20543;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    // The correction of a value typed outside the limits.
    static constexpr UINT_PTR kCorrectionTimer = 100;
    static constexpr UINT kCorrectionDelayMs = 1200;

    explicit CDlgPvDpi(platform::CWnd* parent);

    // The resolution the dialog opens with.
    void SetDpi(int dpi) { m_value = dpi; }
    // The value held to the limits; the held value is kept.
    int GetDpi();
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void on_edit_update();
    void on_correction_timer();
    void on_scroll(int code, int thumb);
    int read_edit() const;
    void show_value(bool in_edit);

    int m_minimum = 50;
    int m_maximum = 200;
    int m_value = 100;
    HWND m_edit = nullptr;
    HWND m_bar = nullptr;
};
