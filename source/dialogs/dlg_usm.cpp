/*
 * Keeps a strength between 1 and 200 in step between a scroll bar, an edit and m_strength, beside
 * four radio buttons that choose the filter. Typing runs through on_edit_update, which holds the
 * value at once, moves the bar and leaves the visible text to on_correction_timer. Scrolling goes
 * the other way: on_scroll moves the bar and writes the edit, and m_strength catches up when the
 * edit is next read. OnOK therefore reads the edit once more. The filter and the strength change
 * while the dialog is open, so a caller learns of a cancel from DoModal's result, not from the
 * getters.
 */
#include "source/dialogs/dlg_usm.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/dialogs/custom_value_rules.h"
#include "source/dialogs/dialog_buttons.h"
#include "source/dialogs/preview_dialog_values.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// A strength is at most "200": what lies beyond four characters is no
// strength anyway.
constexpr size_t kReadCharacters = 4;

constexpr dialogs::ControlText kControlTexts[] = {
    {CDlgUSM::kIdLow, text::kTextDlgUSMLow},
    {CDlgUSM::kIdMedium, text::kTextDlgUSMMedium},
    {CDlgUSM::kIdHigh, text::kTextDlgUSMHigh},
    {CDlgUSM::kIdCustom, text::kTextDlgUSMCustom},
    {CDlgUSM::kIdStrengthLabel, text::kTextDlgUSMStrength},
};

// Each radio button stands for its filter: the ids run side by side.
constexpr int kRadioOffset = CDlgUSM::kIdHigh - CDlgUSM::kFilterHigh;

}  // namespace

CDlgUSM::CDlgUSM(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

int CDlgUSM::SetFilterId(int id) {
    // The four filter ids are consecutive, so holding to the two ends is enough to give a valid
    // filter: 6489 becomes 6490 and 7000 becomes 6493.
    m_filter_id = preview_dialogs::clamp_to_limits(id, static_cast<int>(kFilterHigh), static_cast<int>(kFilterCustom));
    return 1;
}

int CDlgUSM::SetStrength(int percent) {
    m_strength = percent;
    return 1;
}

BOOL CDlgUSM::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    m_bar = platform::GetDlgItem(self, kIdBar);
    m_edit = platform::GetDlgItem(self, kIdEdit);
    // The object may be run more than once; a wait left over from an earlier run must not count in
    // this one.
    m_correction.reset();
    platform::SetDlgItemTextA(self, kIdEdit, setting_dialogs::field_text(m_strength).c_str());
    // Needs m_bar and m_edit, so it comes after both lookups.
    enable_custom(m_filter_id == kFilterCustom);
    if (m_bar != nullptr) {
        platform::SetScrollRange(m_bar, SB_CTL, kMinimum, kMaximum, FALSE);
        platform::SetScrollPos(m_bar, SB_CTL, m_strength, TRUE);
    }
    // The offset is 22182 - 6490 = 15692, so the custom filter 6493 ticks button 22185.
    platform::CheckRadioButton(self, kIdHigh, kIdCustom, m_filter_id + kRadioOffset);
    set_texts();
    show_strength(m_strength);
    return TRUE;
}

void CDlgUSM::set_texts() {
    const CLocalizer localizer;
    // The dialog is where the custom strength is set: it takes that
    // choice's name as its title.
    SetWindowText(localizer.GetText(text::kTextDlgUSMCustom).c_str());
    dialogs::set_control_texts(GetSafeHwnd(), kControlTexts);
    dialogs::set_button_texts(GetSafeHwnd());
}

void CDlgUSM::enable_custom(BOOL enable) {
    if (m_bar != nullptr)
        platform::EnableWindow(m_bar, enable);
    if (m_edit != nullptr)
        platform::EnableWindow(m_edit, enable);
}

// Takes effect at once; a preset greys the bar and the edit but leaves the strength in them as it
// was.
void CDlgUSM::choose_filter(int filter_id) {
    m_filter_id = filter_id;
    enable_custom(filter_id == kFilterCustom);
}

void CDlgUSM::show_strength(int strength) {
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdEdit, setting_dialogs::field_text(strength).c_str());
    if (m_bar != nullptr)
        platform::SetScrollPos(m_bar, SB_CTL, strength, TRUE);
}

// The buffer starts empty, so a missing edit reads like an empty one.
int CDlgUSM::read_edit() const {
    char text[32] = "";
    if (m_edit != nullptr)
        platform::GetWindowTextA(m_edit, text, sizeof text);
    return setting_dialogs::leading_number(text, kReadCharacters);
}

BOOL CDlgUSM::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kIdEdit && code == EN_UPDATE) {
        on_edit_update();
        return TRUE;
    }
    if (code != BN_CLICKED)
        return platform::CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kIdHigh:
    case kIdMedium:
    case kIdLow:
    case kIdCustom:
        // The way back from button to filter: 22183 - 15692 = 6491, the medium preset.
        choose_filter(id - kRadioOffset);
        return TRUE;
    default:
        return dialogs::press_button(*this, id, m_help_topic) ? TRUE : platform::CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CDlgUSM::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kCorrectionTimer) {
        on_correction_timer();
        return 0;
    }
    // A window's own scroll bar sends a null lParam, which would equal a missing bar's null
    // handle; hence the null test first.
    if (msg == WM_HSCROLL && m_bar != nullptr && reinterpret_cast<HWND>(lParam) == m_bar) {
        on_scroll(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
        return 0;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

void CDlgUSM::on_edit_update() {
    // The dialog's own writes leave the edit unmodified and are no typing.
    if (m_edit == nullptr || platform::SendMessageA(m_edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    // A typed 250 is kept as 200 and the bar goes to 200, while the edit still reads 250.
    const setting_dialogs::HeldValue held = setting_dialogs::hold_value(read_edit(), kMinimum, kMaximum);
    m_strength = held.value;
    if (m_bar != nullptr)
        platform::SetScrollPos(m_bar, SB_CTL, held.value, TRUE);
    // A new keystroke starts the wait for the correction afresh; the typed
    // text stays a moment, so the user sees what was typed before it is
    // replaced.
    const setting_dialogs::CorrectionTimer::Request request = m_correction.typed(held.corrected);
    // Stop comes before start: both use the same timer id, so the other order would kill the timer
    // just set.
    if (request.stop)
        KillTimer(kCorrectionTimer);
    if (request.start)
        SetTimer(kCorrectionTimer, kCorrectionDelayMs);
}

// Reads the edit afresh and rewrites it just when the value had to be corrected, since setting the
// text would move the user's caret.
void CDlgUSM::on_correction_timer() {
    const setting_dialogs::HeldValue held = setting_dialogs::hold_value(read_edit(), kMinimum, kMaximum);
    m_strength = held.value;
    if (held.corrected)
        show_strength(held.value);
    m_correction.fired();
}

void CDlgUSM::on_scroll(int code, int thumb) {
    int minimum = kMinimum;
    int limit = kMaximum;
    platform::GetScrollRange(m_bar, SB_CTL, &minimum, &limit);
    const int position = platform::GetScrollPos(m_bar, SB_CTL);
    const int next = preview_dialogs::resolution_bar_position(code, position, thumb, minimum, limit);
    platform::SetScrollPos(m_bar, SB_CTL, next, TRUE);
    // Shows the position read back from the bar, not the one asked for.
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdEdit,
                              setting_dialogs::field_text(platform::GetScrollPos(m_bar, SB_CTL)).c_str());
}

void CDlgUSM::OnOK() {
    // Covers a scrolled value and a typed one still waiting for its correction: OK straight after
    // typing 250 gives 200.
    m_strength = setting_dialogs::hold_value(read_edit(), kMinimum, kMaximum).value;
    EndDialog(IDOK);
}
