// The job-list file dialogs' shared shape: a file dialog whose child
// template offers one choice between two radios under a group, held as a
// flag (1 for the second radio) that keeps the last click until the dialog
// goes. QFileOpenDialog and QFileSaveDialog are its two uses.
#pragma once

#include "platform/ui/cfile_dialog.h"

class FileChoiceDialog : public platform::CFileDialog {
public:
    // The template's controls and their text ids; the radios' ids follow
    // each other, first the one for flag 0.
    struct Choice {
        UINT template_id;
        int group, radio_off, radio_on;
        int group_text, off_text, on_text;
    };

    BOOL OnInitDialog() override;

protected:
    FileChoiceDialog(BOOL open, const Choice& choice, LPCSTR title, BOOL initial, LPCSTR defExt, LPCSTR fileName,
                     DWORD flags, LPCSTR filter, platform::CWnd* parent);
    BOOL chosen() const { return m_on; }
    void set_chosen(BOOL on) { m_on = on != FALSE ? TRUE : FALSE; }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    Choice m_choice;
    BOOL m_on;
};
