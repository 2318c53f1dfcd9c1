// QFileOpenDialog: the open-file dialog of Load Settings, with a child
// template (360) asking whether the loaded jobs follow the job list
// (Append) or replace it (OverWrite, the first offer).
#pragma once

#include "source/dialogs/file_choice_dialog.h"

class QFileOpenDialog : public FileChoiceDialog {
public:
    static constexpr UINT kTemplateId = 360;
    static constexpr int kIdGroup = 22322;
    static constexpr int kIdAppend = 22321;
    static constexpr int kIdOverwrite = 22320;

    QFileOpenDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, platform::CWnd* parent);

    // 1 Append, 0 OverWrite.
    BOOL GetAppend() const { return chosen(); }
    void SetAppend(BOOL append) { set_chosen(append); }
};
