// CDlgStatu: the small modeless window shown during long operations, with
// a message or a percent bar, a busy cursor that steps once a second, and an
// Abort button that raises a flag the running loop polls (and stops a
// running preview or scan in the engine).
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CDlgStatu : public platform::CDialog {
public:
    static constexpr UINT IDD = 373;
    static constexpr int kTextArea = 20230;
    static constexpr int kAbortButton = 22010;

    explicit CDlgStatu(platform::CWnd* parent);
    ~CDlgStatu() override;

    // Before creation: the window is cut above its Abort button.
    CDlgStatu* SetNoAbort(BOOL noAbort);
    void Show(BOOL show);
    void SetMessage(const std::string& text);
    void SetMessageId(int textId);
    void SetProgress(int percent, BOOL showPercentText);
    // Dispatches every waiting message of the thread; TRUE once Abort was
    // pressed.
    BOOL PollAbort();
    void StepCursor();

    BOOL OnInitDialog() override;

    int percent() const { return m_percent; }
    const std::string& message() const { return m_message; }
    BOOL aborted() const { return m_aborted; }
    const platform::CRect& text_rect() const { return m_text_rect; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool cursor_over_abort() const;
    BOOL OnSetCursor(HWND over);
    void OnPaint();

    HWND m_abort_button = nullptr;
    DWORD m_last_step = 0;
    DWORD m_step_interval = 1000;
    platform::CRect m_text_rect;
    int m_percent = 0;
    std::string m_message;
    BOOL m_aborted = FALSE;
    BOOL m_bar_shown = TRUE;
    BOOL m_no_abort = FALSE;
    int m_cursor_index = 0;
    int m_cursor_count = 6;
    HCURSOR m_current_cursor = nullptr;
};
