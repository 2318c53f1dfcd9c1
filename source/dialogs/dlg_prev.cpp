/*
 * Lets the user enter a preview area's width, height and alignment. The setters store sizes in
 * 1/1200 inch, OnInitDialog converts them and their limits into the user's unit, and OnOK converts
 * the corrected fields back. Typing filters a field and restarts its timer; the timer and OnOK
 * both go through correct, which rereads the text, holds it to the limits and writes it back.
 * s_whole_units, set at each opening, decides whether the integer or the real members of a Field
 * are used.
 */
#include "source/dialogs/dlg_prev.h"

#include <cstdlib>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "source/dialogs/preview_dialog_values.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// A size field holds at most this many characters of text.
constexpr int kTextCharacters = 29;

struct ControlText {
    int control;
    int text;
};

constexpr ControlText kControlTexts[] = {
    {CDlgPrev::kIdWidthLabel, text::kTextDlgTextWidth},
    {CDlgPrev::kIdHeightLabel, text::kTextDlgTextHeight},
    {CDlgPrev::kIdAlignGroup, text::kTextDlgPreviewGroupAlign},
    {CDlgPrev::kIdAlignLeft, text::kTextDlgPreviewAlignLeft},
    {CDlgPrev::kIdAlignCenter, text::kTextDlgPreviewAlignCenter},
    {CDlgPrev::kIdAlignRight, text::kTextDlgPreviewAlignRight},
    {CDlgPrev::kIdOk, text::kTextDlgButtonOK},
    {CDlgPrev::kIdCancel, text::kTextDlgButtonCancel},
};

}  // namespace

// One flag for all instances: opening another dialog with a different unit changes how every
// instance reads and writes its fields.
bool CDlgPrev::s_whole_units = false;

CDlgPrev::CDlgPrev(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

// Just stored, like the sizes below; conversion waits for OnInitDialog, so the setters may be
// called in any order before it.
void CDlgPrev::SetUnit(int unit_id, int dpi) {
    m_unit = unit_id;
    m_dpi = dpi;
}

void CDlgPrev::SetMaximumSize(int width, int height) {
    m_max_width = width;
    m_max_height = height;
}

void CDlgPrev::SetMinimumSize(int width, int height) {
    m_min_width = width;
    m_min_height = height;
}

void CDlgPrev::SetCurrentSize(int width, int height) {
    m_width = width;
    m_height = height;
}

BOOL CDlgPrev::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const preview_dialogs::SizeUnit& unit = preview_dialogs::size_unit(m_unit);
    // Must be set before the first write_text, which formats by it.
    s_whole_units = unit.whole;
    const double per_inch = preview_dialogs::units_per_inch(unit, m_dpi);
    // Each row refers to the member field itself, so the loop fills m_width_field and
    // m_height_field although the rows are const.
    const struct {
        Field& field;
        int size, minimum, maximum;
    } fields[] = {
        {m_width_field, m_width, m_min_width, m_max_width},
        {m_height_field, m_height, m_min_height, m_max_height},
    };
    for (const auto& entry : fields) {
        Field& field = entry.field;
        // The limits are converted to the unit first, then kept in a real and a whole version, so
        // later corrections need no conversion.
        const preview_dialogs::FieldLimits limits = preview_dialogs::field_limits(
            preview_dialogs::to_unit(entry.minimum, per_inch), preview_dialogs::to_unit(entry.maximum, per_inch));
        field.minimum = limits.minimum;
        field.maximum = limits.maximum;
        field.whole_minimum = limits.whole_minimum;
        field.whole_maximum = limits.whole_maximum;
        field.value = preview_dialogs::to_unit(entry.size, per_inch);
        field.timer_running = false;
        if (s_whole_units) {
            // The cast drops the fraction: 850.7 becomes 850.
            const int whole = static_cast<int>(field.value);
            field.whole = preview_dialogs::clamp_to_limits(whole, field.whole_minimum, field.whole_maximum);
            // The size as it stands, even out of the limits: the user sees
            // what the caller asked for until the field is corrected.
            write_text(field, whole);
            continue;
        }
        // With a real unit the size is held to the limits before it is shown, unlike the
        // whole-number case above.
        field.value = preview_dialogs::clamp_to_limits(field.value, field.minimum, field.maximum);
        write_text(field, field.value);
    }
    const CLocalizer localizer;
    // Removes the name left by an earlier opening before the lookup.
    m_unit_name.clear();
    localizer.Lookup(unit.name_text, m_unit_name);
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdWidthUnit, m_unit_name.c_str());
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdHeightUnit, m_unit_name.c_str());
    // Clears every radio in the id range and checks one, so the three alignment ids must stay
    // consecutive.
    platform::CheckRadioButton(GetSafeHwnd(), kIdAlignLeft, kIdAlignRight, m_alignment);
    set_texts();
    return TRUE;
}

void CDlgPrev::set_texts() {
    const CLocalizer localizer;
    SetWindowText(localizer.GetText(text::kTextDlgNewFrame).c_str());
    for (const ControlText& entry : kControlTexts)
        platform::SetDlgItemTextA(GetSafeHwnd(), entry.control, localizer.GetText(entry.text).c_str());
}

BOOL CDlgPrev::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Edit updates are picked out first, because everything below handles clicks alone.
    if (code == EN_UPDATE && (id == kIdWidth || id == kIdHeight)) {
        on_edit_update(id == kIdWidth ? m_width_field : m_height_field);
        return TRUE;
    }
    if (code != BN_CLICKED)
        return platform::CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case kIdOk:
        OnOK();
        return TRUE;
    case kIdCancel:
        OnCancel();
        return TRUE;
    case kIdAlignLeft:
    case kIdAlignCenter:
    case kIdAlignRight:
        platform::CheckRadioButton(GetSafeHwnd(), kIdAlignLeft, kIdAlignRight, id);
        // The control id itself is the stored alignment, so the caller gets back 22222, 22223 or
        // 22224 after a click.
        m_alignment = id;
        return TRUE;
    default:
        return platform::CDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CDlgPrev::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The timer id tells which field has come to rest; other timers go to the base class.
    if (msg == WM_TIMER && (wParam == kWidthTimer || wParam == kHeightTimer)) {
        on_correction_timer(wParam == kWidthTimer ? m_width_field : m_height_field);
        return 0;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

// At most 29 characters plus the terminating zero fit. A field without text gives an empty string,
// which reads as 0.
std::string CDlgPrev::read_text(const Field& field) const {
    char text[kTextCharacters + 1] = "";
    platform::GetDlgItemTextA(GetSafeHwnd(), field.control, text, sizeof text);
    return text;
}

void CDlgPrev::write_text(const Field& field, double value) {
    platform::SetDlgItemTextA(GetSafeHwnd(), field.control, preview_dialogs::size_text(value, s_whole_units).c_str());
}

void CDlgPrev::on_edit_update(Field& field) {
    const HWND edit = platform::GetDlgItem(GetSafeHwnd(), field.control);
    // The dialog's own writes leave the edit unmodified and are not typing.
    if (edit == nullptr || platform::SendMessageA(edit, EM_GETMODIFY, 0, 0) == 0)
        return;
    const std::string typed = read_text(field);
    const std::string kept = preview_dialogs::filter_number_text(typed);
    // Rewritten only when the filter dropped something, since replacing the text resets the caret.
    // The nested update this raises stops at the modified test above.
    if (kept != typed) {
        platform::SetWindowTextA(edit, kept.c_str());
        const int end = static_cast<int>(kept.size());
        platform::SendMessageA(edit, EM_SETSEL, end, end);
    }
    // Stored as typed, possibly outside the limits; correct reads the text again and replaces it.
    if (s_whole_units)
        field.whole = std::atoi(kept.c_str());
    else
        field.value = std::atof(kept.c_str());
    // The user may still be typing: the limits wait until the field rests.
    if (field.timer_running)
        KillTimer(field.timer);
    SetTimer(field.timer, kCorrectionDelayMs);
    field.timer_running = true;
}

void CDlgPrev::on_correction_timer(Field& field) {
    // A window timer repeats until it is killed; without this the field would be rewritten every
    // 1.5 s.
    KillTimer(field.timer);
    field.timer_running = false;
    correct(field);
}

// The text is the source, not the stored value. With whole limits 50 to 850, "9" becomes 50 and
// "900" becomes 850; an empty field counts as 0 and also becomes 50. Writing back leaves the edit
// unmodified, so no new timer starts.
double CDlgPrev::correct(Field& field) {
    const std::string text = read_text(field);
    if (s_whole_units) {
        field.whole = preview_dialogs::clamp_to_limits(std::atoi(text.c_str()), field.whole_minimum, field.whole_maximum);
        write_text(field, field.whole);
        return field.whole;
    }
    field.value = preview_dialogs::clamp_to_limits(std::atof(text.c_str()), field.minimum, field.maximum);
    write_text(field, field.value);
    return field.value;
}

// Corrects both fields without waiting for a pending timer, so out-of-range input is adjusted and
// the dialog closes with no warning. Even a size the user never touched is taken from its
// displayed text, and so carries that text's rounding.
void CDlgPrev::OnOK() {
    const double per_inch = preview_dialogs::units_per_inch(preview_dialogs::size_unit(m_unit), m_dpi);
    const double width = correct(m_width_field);
    const double height = correct(m_height_field);
    m_width = preview_dialogs::from_unit(width, per_inch);
    m_height = preview_dialogs::from_unit(height, per_inch);
    platform::CDialog::OnOK();
}
