/*
 * Runs a file dialog with one two-way choice, held in m_on. The constructor enters the template in
 * the record before the dialog opens, OnInitDialog shows the flag on the radios and OnCommand
 * writes clicks back to it, so the answer does not depend on the windows still existing.
 */
#include "source/dialogs/file_choice_dialog.h"

#include "platform/ui/controls.h"
#include "source/dialogs/file_child_template.h"

FileChoiceDialog::FileChoiceDialog(BOOL open, const Choice& choice, LPCSTR title, BOOL initial, LPCSTR defExt,
                                   LPCSTR fileName, DWORD flags, LPCSTR filter, platform::CWnd* parent)
    : platform::CFileDialog(open, defExt, fileName, flags, filter, parent), m_choice(choice), m_on(initial) {
    file_dialogs::use_child_template(m_ofn, choice.template_id, title);
}

BOOL FileChoiceDialog::OnInitDialog() {
    platform::CFileDialog::OnInitDialog();
    file_dialogs::log_setup(m_ofn, GetParent() != nullptr ? GetParent()->GetSafeHwnd() : nullptr);
    file_dialogs::localise_controls(GetSafeHwnd(), {{m_choice.group, m_choice.group_text},
                                                    {m_choice.radio_off, m_choice.off_text},
                                                    {m_choice.radio_on, m_choice.on_text}});
    // The call clears the id range from radio_off to radio_on before checking one, so radio_off
    // must be the lower id.
    platform::CheckRadioButton(GetSafeHwnd(), m_choice.radio_off, m_choice.radio_on,
                               m_on ? m_choice.radio_on : m_choice.radio_off);
    return TRUE;
}

BOOL FileChoiceDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Anything but a click on one of the two radios goes to the base class.
    if (HIWORD(wParam) != BN_CLICKED || (id != m_choice.radio_on && id != m_choice.radio_off))
        return platform::CFileDialog::OnCommand(wParam, lParam);
    m_on = id == m_choice.radio_on ? TRUE : FALSE;
    platform::CheckRadioButton(GetSafeHwnd(), m_choice.radio_off, m_choice.radio_on, id);
    return TRUE;
}
