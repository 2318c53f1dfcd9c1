/*
 * Runs two dialogs of three number fields each from one base class, with a design table for ids,
 * texts and delay and derived classes for the limits. Typing reaches on_edit_update through
 * OnCommand, which stores a held value at once and leaves the text alone; a timer, routed by
 * WindowProc, rewrites the text later. The numbers in m_values, not the field texts, are what OnOK
 * checks and GetValues returns. Values, limits and the selected slot have to be set before the
 * dialog runs, because OnInitDialog writes them to the controls once.
 */
#include "source/dialogs/dlg_custom_values.h"

#include <cstdio>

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

// The dialog keeps a reference to its design, so the design must outlive it, as a namespace
// constant does. The arrays run in parallel: index 1 ties radio 22173, edit 20467 and slot 6307
// together.
const CustomValuesDesign kResolutionDesign{
    CDlgDpi::kTemplateId,
    text::kTextDlgCustomResolution,
    CDlgDpi::kIdRangeLabel,
    text::kTextDlgMaxResolution,
    CDlgDpi::kIdRangeValue,
    "%u dpi",
    false,
    {22172, 22173, 22174},
    {text::kTextDlgCustomDPI1, text::kTextDlgCustomDPI2, text::kTextDlgCustomDPI3},
    {20465, 20467, 20469},
    {6306, 6307, 6308},
    2000,
    false,
    text::kTextMsgDpiOutOfRange,
};

// The format takes two numbers, so range_shows_minimum must be true with it. With the default
// limits the range reads "50..400 lpi".
const CustomValuesDesign kDescreenDesign{
    CDlgDscn::kTemplateId,
    text::kTextPopDescreenCustom,
    CDlgDscn::kIdRangeLabel,
    text::kTextDlgDescreenRange,
    CDlgDscn::kIdRangeValue,
    "%u..%u lpi",
    true,
    {22162, 22163, 22164},
    {text::kTextDlgCustomLPI1, text::kTextDlgCustomLPI2, text::kTextDlgCustomLPI3},
    {20457, 20459, 20461},
    {32841, 32842, 32843},
    1000,
    true,
    text::kTextMsgLpiOutOfRange,
};

}  // namespace

CustomValuesDialog::CustomValuesDialog(const CustomValuesDesign& design, platform::CWnd* parent)
    : platform::CDialog(design.template_id, parent), m_selected_slot(design.slots[0]), m_maximum(300), m_design(design) {}

// Values are stored unchecked; one outside the range stays as given until its field is typed in.
void CustomValuesDialog::SetValues(CCustomValues values) {
    for (int i = 0; i < 3; ++i)
        m_values[static_cast<size_t>(i)] = *values.At(i);
}

CCustomValues CustomValuesDialog::GetValues() const { return CCustomValues(m_values[0], m_values[1], m_values[2]); }

// Both ends belong to the range: with 50 to 400, 400 passes and 401 does not.
bool CustomValuesDialog::in_range(int value) const { return value >= smallest() && value <= m_maximum; }

BOOL CustomValuesDialog::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    const CLocalizer localizer;
    platform::SetDlgItemTextA(self, m_design.range_label, localizer.GetText(m_design.range_label_text).c_str());
    for (size_t i = 0; i < 3; ++i)
        platform::SetDlgItemTextA(self, m_design.radios[i], localizer.GetText(m_design.radio_texts[i]).c_str());
    dialogs::set_button_texts(self);
    for (setting_dialogs::CorrectionTimer& timer : m_timers) timer.reset();

    char range[64];
    if (m_design.range_shows_minimum)
        std::snprintf(range, sizeof range, m_design.range_format, static_cast<unsigned>(smallest()),
                      static_cast<unsigned>(m_maximum));
    else
        std::snprintf(range, sizeof range, m_design.range_format, static_cast<unsigned>(m_maximum));
    platform::SetDlgItemTextA(self, m_design.range_value, range);
    SetWindowText(localizer.GetText(m_design.title_text).c_str());

    // A skipped field is not written, but its number stays in m_values. A ruling of 30 with a
    // minimum of 50 is not shown, and OnOK still refuses it.
    for (size_t i = 0; i < 3; ++i) {
        if (m_design.shows_only_values_in_range && !in_range(m_values[i]))
            continue;
        write_field(i, m_values[i]);
    }
    platform::CheckRadioButton(self, m_design.radios[0], m_design.radios[2], radio_of_slot(m_selected_slot));

    m_range_message.clear();
    m_caption.clear();
    localizer.Lookup(m_design.range_message_text, m_range_message);
    localizer.Lookup(text::kTextMsgWarning, m_caption);
    return TRUE;
}

void CustomValuesDialog::write_field(size_t index, int value) {
    // Writing a field selects its slot, as typing does: the slot chosen
    // before is put back.
    const int chosen = m_selected_slot;
    // The edit control reports EN_UPDATE before this call returns, and OnCommand then selects the
    // field's slot. That is why the old slot can only be put back afterwards.
    platform::SetDlgItemTextA(GetSafeHwnd(), m_design.edits[index], setting_dialogs::field_text(value).c_str());
    platform::CheckRadioButton(GetSafeHwnd(), m_design.radios[0], m_design.radios[2], radio_of_slot(chosen));
    m_selected_slot = chosen;
}

int CustomValuesDialog::radio_of_slot(int slot) const {
    for (size_t i = 0; i < 3; ++i)
        if (m_design.slots[i] == slot)
            return m_design.radios[i];
    return 0;  // no slot of the three: no radio is checked
}

int CustomValuesDialog::index_of(const std::array<int, 3>& ids, int id) {
    for (size_t i = 0; i < 3; ++i)
        if (ids[i] == id)
            return static_cast<int>(i);
    return -1;
}

// The radios are touched only when the slot changes. From kNoSlot, the first click or keystroke is
// such a change and checks a radio.
void CustomValuesDialog::select_slot(int index) {
    const int slot = m_design.slots[static_cast<size_t>(index)];
    if (slot != m_selected_slot)
        platform::CheckRadioButton(GetSafeHwnd(), m_design.radios[0], m_design.radios[2],
                                   m_design.radios[static_cast<size_t>(index)]);
    m_selected_slot = slot;
}

int CustomValuesDialog::read_field(int index) const {
    char text[32] = "";
    platform::GetDlgItemTextA(GetSafeHwnd(), m_design.edits[static_cast<size_t>(index)], text, sizeof text);
    return setting_dialogs::leading_number(text, kReadCharacters);
}

BOOL CustomValuesDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    const int edit = index_of(m_design.edits, id);
    if (edit >= 0 && code == EN_UPDATE) {
        on_edit_update(edit);
        return TRUE;
    }
    // Apart from the edit updates above, only clicks are handled here: first the radios, then the
    // shared buttons, and the base class gets what neither takes.
    if (code != BN_CLICKED)
        return platform::CDialog::OnCommand(wParam, lParam);
    const int radio = index_of(m_design.radios, id);
    if (radio >= 0) {
        select_slot(radio);
        return TRUE;
    }
    return dialogs::press_button(*this, id, m_help_topic) ? TRUE : platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT CustomValuesDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Timer ids 100 to 102 stand for fields 0 to 2. The lower bound is tested first because wParam
    // is unsigned and the subtraction would wrap.
    if (msg == WM_TIMER && wParam >= kFirstTimer && wParam < kFirstTimer + 3) {
        on_correction_timer(static_cast<int>(wParam - kFirstTimer));
        return 0;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

void CustomValuesDialog::on_edit_update(int index) {
    select_slot(index);
    const HWND edit = platform::GetDlgItem(GetSafeHwnd(), m_design.edits[static_cast<size_t>(index)]);
    // The dialog's own writes leave the field unmodified and are no typing.
    if (edit == nullptr || platform::SendMessageA(edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    const size_t i = static_cast<size_t>(index);
    // Typing 150 with a minimum of 50 passes through 1 and 15. Each is held for m_values at once,
    // but the text is left for the timer, so the user can finish the number; OK pressed in between
    // takes the held value.
    const setting_dialogs::HeldValue held = setting_dialogs::hold_value(read_field(index), smallest(), m_maximum);
    m_values[i] = held.value;
    // A new keystroke starts the wait for the correction afresh.
    const setting_dialogs::CorrectionTimer::Request request = m_timers[i].typed(held.corrected);
    if (request.stop)
        KillTimer(kFirstTimer + i);
    if (request.start)
        SetTimer(kFirstTimer + i, m_design.correction_delay_ms);
}

// The rewrite comes back as EN_UPDATE, but setting the text clears the modify flag, so
// on_edit_update stops after selecting the slot and does not restart the timer.
void CustomValuesDialog::on_correction_timer(int index) {
    const size_t i = static_cast<size_t>(index);
    const setting_dialogs::HeldValue held = setting_dialogs::hold_value(read_field(index), smallest(), m_maximum);
    m_values[i] = held.value;
    // The user may have chosen another slot since the typing; it stays.
    if (held.corrected)
        write_field(i, held.value);
    // Left running: whatever the field comes to hold is checked again each
    // period until the user types in it.
    m_timers[i].fired();
}

void CustomValuesDialog::OnOK() {
    // The first bad value ends the check, so one message covers several bad fields.
    for (int value : m_values) {
        if (in_range(value))
            continue;
        platform::MessageBoxA(GetSafeHwnd(), m_range_message.c_str(), m_caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

// The base class defaults stand: the first slot, and a range of 1 to 300 until SetMaxResolution
// changes it.
CDlgDpi::CDlgDpi(platform::CWnd* parent) : CustomValuesDialog(kResolutionDesign, parent) {}

void CDlgDpi::SetMaxResolution(int dpi) {
    if (dpi > 0)
        m_maximum = dpi;
}

int CDlgDpi::SetSelectedSlot(int id) {
    // 6307 stays as it is, while 6305 and 6309 both become 6306.
    m_selected_slot = id >= kFirstSlot && id <= kLastSlot ? id : kFirstSlot;
    return 1;
}

// The base constructor has already set the first slot and 300; both are replaced here. As kNoSlot
// matches no slot of the design, radio_of_slot gives 0 for it.
CDlgDscn::CDlgDscn(platform::CWnd* parent) : CustomValuesDialog(kDescreenDesign, parent) {
    m_selected_slot = kNoSlot;
    m_maximum = 400;
}

int CDlgDscn::SetSelectedSlot(int id) {
    // An id below the range becomes the first slot and one above it the last, so kNoSlot cannot be
    // set again: 6435 becomes 32841.
    m_selected_slot = preview_dialogs::clamp_to_limits(id, static_cast<int>(kFirstSlot), static_cast<int>(kLastSlot));
    return 1;
}
