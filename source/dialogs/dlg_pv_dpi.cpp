/*
 * Lets the user choose a preview resolution by typing it or moving a scroll bar. m_value is the
 * number both controls share: each input path changes it, then show_value brings the controls into
 * line. A typed number within the limits is taken at once, while one outside them waits for a
 * timer that corrects it.
 */
#include "source/dialogs/dlg_pv_dpi.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/preview_dialog_values.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// Limits typing to 999; EM_LIMITTEXT does not restrict text set by the program.
constexpr int kEditCharacters = 3;
// The most a typed value is read of; longer text is no resolution anyway.
constexpr int kReadCharacters = 31;

// Sixteen bytes hold any 32-bit int, whose longest form, "-2147483648", has 11 characters.
std::string number_text(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

CDlgPvDpi::CDlgPvDpi(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

// Holds the value to the limits on reading and stores the result, so the caller gets a value in
// range even if the dialog was never opened.
int CDlgPvDpi::GetDpi() {
    m_value = preview_dialogs::clamp_to_limits(m_value, m_minimum, m_maximum);
    return m_value;
}

BOOL CDlgPvDpi::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    m_edit = platform::GetDlgItem(self, kIdEdit);
    m_bar = platform::GetDlgItem(self, kIdBar);
    if (m_edit != nullptr)
        platform::SendMessageA(m_edit, EM_LIMITTEXT, kEditCharacters, 0);
    // The maximum has to be known before the label, the bar's range and the first value are set.
    // Without a control object it keeps its current value.
    if (ControlWindowCallsBase* control = ControlWindowCalls())
        m_maximum = control->ComputePreviewDpi();
    if (m_value > m_maximum)
        m_value = m_maximum;

    const CLocalizer localizer;
    SetWindowText(localizer.GetText(text::kTextPreviewRes).c_str());
    platform::SetDlgItemTextA(self, kIdMinimumLabel, number_text(m_minimum).c_str());
    platform::SetDlgItemTextA(self, kIdMaximumLabel, number_text(m_maximum).c_str());
    platform::SetDlgItemTextA(self, kIdOk, localizer.GetText(text::kTextDlgButtonOK).c_str());
    platform::SetDlgItemTextA(self, kIdCancel, localizer.GetText(text::kTextDlgButtonCancel).c_str());
    // The range comes before show_value because a scroll bar confines its position to the range it
    // has. No redraw is asked for here, as setting the position redraws the bar.
    if (m_bar != nullptr)
        platform::SetScrollRange(m_bar, SB_CTL, m_minimum, m_maximum, FALSE);
    show_value(true);
    return TRUE;
}

BOOL CDlgPvDpi::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kIdEdit && code == EN_UPDATE) {
        on_edit_update();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kIdOk) {
        OnOK();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kIdCancel) {
        OnCancel();
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT CDlgPvDpi::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kCorrectionTimer) {
        on_correction_timer();
        return 0;
    }
    // A window's own scroll bar sends a null handle, which would match a missing m_bar without the
    // null test. The thumb position is a signed 16-bit value, hence the cast.
    if (msg == WM_HSCROLL && m_bar != nullptr && reinterpret_cast<HWND>(lParam) == m_bar) {
        on_scroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
        return 0;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

int CDlgPvDpi::read_edit() const {
    char text[kReadCharacters + 1] = "";
    if (m_edit != nullptr)
        platform::GetWindowTextA(m_edit, text, sizeof text);
    return std::atoi(text);
}

void CDlgPvDpi::on_edit_update() {
    // The dialog's own writes leave the edit unmodified; only what the
    // user types is taken.
    if (m_edit == nullptr || platform::SendMessageA(m_edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    const int typed = read_edit();
    // With limits 50 to 300, "3" and "30" each start the timer afresh, and "300" is taken at once.
    // Until a number is accepted or corrected, m_value keeps the last one.
    if (typed >= m_minimum && typed <= m_maximum) {
        m_value = typed;
        show_value(false);
        return;
    }
    // Half a number ("3" on the way to "300") is no error yet: the user
    // gets time to go on typing.
    SetTimer(kCorrectionTimer, kCorrectionDelayMs);
}

void CDlgPvDpi::on_correction_timer() {
    KillTimer(kCorrectionTimer);
    const int typed = read_edit();
    const int held = preview_dialogs::clamp_to_limits(typed, m_minimum, m_maximum);
    // A timer started by "3" may still fire after "300" was accepted; the number is then in range
    // and the edit is left alone.
    if (held == typed)
        return;
    m_value = held;
    show_value(true);
}

// A scroll bar control does not move its own thumb, so the new position is worked out from the
// scroll code and set by show_value.
void CDlgPvDpi::on_scroll(int code, int thumb) {
    int minimum = m_minimum;
    int largest = m_maximum;
    platform::GetScrollRange(m_bar, SB_CTL, &minimum, &largest);
    const int position = platform::GetScrollPos(m_bar, SB_CTL);
    m_value = preview_dialogs::resolution_bar_position(code, position, thumb, m_minimum, largest);
    show_value(true);
}

// While the user types, in_edit is false: rewriting the edit would throw the caret back to the
// start.
void CDlgPvDpi::show_value(bool in_edit) {
    if (m_bar != nullptr)
        platform::SetScrollPos(m_bar, SB_CTL, m_value, TRUE);
    if (in_edit && m_edit != nullptr)
        platform::SetWindowTextA(m_edit, number_text(m_value).c_str());
}
