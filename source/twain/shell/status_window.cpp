#include "source/twain/shell/status_window.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/win/clock.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr UINT kHandCursor = 319;
constexpr UINT kFirstBusyCursor = 322;
constexpr int kAbortText = 22010;
constexpr int kScanAbortedText = 61305;
constexpr COLORREF kBarDone = RGB(0, 0, 255);
constexpr COLORREF kBarRest = RGB(255, 255, 255);

void raise_preview_frame() {
    if (HWND frame = shell_preview_frame())
        platform::BringWindowToTop(frame);
}

HCURSOR load_cursor(UINT id) {
    return platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
}

}  // namespace

CDlgStatu::CDlgStatu(platform::CWnd* parent) : platform::CDialog(IDD, parent) {}

CDlgStatu::~CDlgStatu() {
    raise_preview_frame();
}

CDlgStatu* CDlgStatu::SetNoAbort(BOOL noAbort) {
    m_no_abort = noAbort;
    return this;
}

BOOL CDlgStatu::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    m_abort_button = platform::GetDlgItem(GetSafeHwnd(), kAbortButton);
    if (m_abort_button != nullptr)
        platform::SetWindowTextA(m_abort_button, CLocalizer().GetText(kAbortText).c_str());
    if (HWND area = platform::GetDlgItem(GetSafeHwnd(), kTextArea)) {
        platform::CRect r;
        platform::GetWindowRect(area, &r);
        ScreenToClient(&r);
        m_text_rect = r;
    }
    platform::CRect window;
    GetWindowRect(&window);
    if (m_no_abort && m_abort_button != nullptr) {
        platform::CRect button;
        platform::GetWindowRect(m_abort_button, &button);
        window.bottom = button.top - 1;
    }
    const int x = (platform::GetSystemMetrics(SM_CXFULLSCREEN) - window.Width()) / 2;
    const int y = (platform::GetSystemMetrics(SM_CYFULLSCREEN) - window.Height()) / 2;
    MoveWindow(x, y, window.Width(), window.Height());
    platform::SetCursor(platform::LoadCursorA(nullptr, IDC_WAIT));
    if (!shell_progress_shown())
        ShowWindow(SW_HIDE);
    m_last_step = platform::GetTickCount();
    return TRUE;
}

void CDlgStatu::Show(BOOL show) {
    if (!shell_progress_shown())
        return;
    if (show) {
        m_percent = 0;
        m_message.clear();
        ShowWindow(SW_SHOW);
        m_aborted = FALSE;
        if (m_abort_button != nullptr)
            platform::EnableWindow(m_abort_button, TRUE);
        return;
    }
    raise_preview_frame();
    ShowWindow(SW_HIDE);
}

void CDlgStatu::SetMessage(const std::string& text) {
    m_message = text;
    InvalidateRect(&m_text_rect, TRUE);
    UpdateWindow();
}

void CDlgStatu::SetMessageId(int textId) {
    std::string text;
    if (!CLocalizer().Lookup(textId, text))
        text.clear();
    SetMessage(text);
}

void CDlgStatu::SetProgress(int percent, BOOL showPercentText) {
    StepCursor();
    if (!m_bar_shown)
        return;
    m_percent = std::clamp(percent, 0, 100);
    if (showPercentText) {
        char text[16];
        std::snprintf(text, sizeof text, "%d%%", m_percent);
        m_message = text;
    }
    InvalidateRect(&m_text_rect, FALSE);
    UpdateWindow();
}

BOOL CDlgStatu::PollAbort() {
    StepCursor();
    MSG msg;
    while (platform::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        platform::TranslateMessage(&msg);
        platform::DispatchMessageA(&msg);
    }
    return m_aborted;
}

bool CDlgStatu::cursor_over_abort() const {
    if (m_abort_button == nullptr || !platform::IsWindowVisible(m_abort_button))
        return false;
    platform::CRect button;
    platform::GetWindowRect(m_abort_button, &button);
    platform::CRect window;
    GetWindowRect(&window);
    const POINT at = platform::cursor_position();
    // The part of a cut-off button below the window is not under the mouse.
    return button.PtInRect(at) && window.PtInRect(at);
}

void CDlgStatu::StepCursor() {
    if (cursor_over_abort()) {
        platform::SetCursor(load_cursor(kHandCursor));
        return;
    }
    const DWORD now = platform::GetTickCount();
    if (now - m_last_step < m_step_interval)
        return;
    m_last_step = now;
    m_cursor_index = (m_cursor_index + 1) % m_cursor_count;
    if (HCURSOR cursor = load_cursor(kFirstBusyCursor + static_cast<UINT>(m_cursor_index))) {
        platform::SetCursor(cursor);
        m_current_cursor = cursor;
    }
}

BOOL CDlgStatu::OnSetCursor(HWND over) {
    if (over != nullptr && over == m_abort_button)
        platform::SetCursor(load_cursor(kHandCursor));
    else if (m_current_cursor != nullptr)
        platform::SetCursor(m_current_cursor);
    else
        platform::SetCursor(platform::LoadCursorA(nullptr, IDC_WAIT));
    return TRUE;
}

void CDlgStatu::OnPaint() {
    platform::PAINTSTRUCT ps;
    HDC dc = platform::BeginPaint(GetSafeHwnd(), &ps);
    if (dc == nullptr)
        return;
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    HFONT font = platform::CreateFontIndirectA(&face);
    HGDIOBJ old_font = platform::SelectObject(dc, font);
    SIZE extent{};
    platform::GetTextExtentPoint32A(dc, m_message.c_str(), static_cast<int>(m_message.size()), &extent);
    const int x = (m_text_rect.left + m_text_rect.right - extent.cx) / 2;
    const int y = (m_text_rect.top + m_text_rect.bottom - extent.cy) / 2;
    const int length = static_cast<int>(m_message.size());
    if (m_bar_shown) {
        platform::CRect bar = m_text_rect;
        bar.SetRect(bar.left + 2, bar.top + 2, bar.right - 2, bar.bottom - 2);
        const int split = bar.left + bar.Width() * m_percent / 100;
        const platform::CRect done(bar.left, bar.top, split, bar.bottom);
        const platform::CRect rest(split, bar.top, bar.right, bar.bottom);
        HBRUSH blue = platform::CreateSolidBrush(kBarDone);
        HBRUSH white = platform::CreateSolidBrush(kBarRest);
        platform::FillRect(dc, &done, blue);
        platform::FillRect(dc, &rest, white);
        platform::DeleteObject(blue);
        platform::DeleteObject(white);
        // The text is inverted where the bar has reached it.
        platform::SetBkMode(dc, TRANSPARENT);
        platform::SetTextColor(dc, kBarRest);
        platform::ExtTextOutA(dc, x, y, ETO_CLIPPED, &done, m_message.c_str(), static_cast<UINT>(length), nullptr);
        platform::SetTextColor(dc, kBarDone);
        platform::ExtTextOutA(dc, x, y, ETO_CLIPPED, &rest, m_message.c_str(), static_cast<UINT>(length), nullptr);
    } else {
        platform::SetBkMode(dc, TRANSPARENT);
        platform::TextOutA(dc, x, y, m_message.c_str(), length);
    }
    platform::SelectObject(dc, old_font);
    platform::DeleteObject(font);
    platform::EndPaint(GetSafeHwnd(), &ps);
}

LRESULT CDlgStatu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETCURSOR:
        return OnSetCursor(reinterpret_cast<HWND>(wParam));
    case WM_PAINT:
        OnPaint();
        return 0;
    default:
        return platform::CDialog::WindowProc(msg, wParam, lParam);
    }
}

BOOL CDlgStatu::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) != kAbortButton)
        return platform::CDialog::OnCommand(wParam, lParam);
    if (shell_stop_scan()) {
        SetMessageId(kScanAbortedText);
        if (m_abort_button != nullptr)
            platform::EnableWindow(m_abort_button, FALSE);
    }
    m_aborted = TRUE;
    platform::CDialog::OnCommand(wParam, lParam);
    return TRUE;  // the command ends here, not at the owner
}
