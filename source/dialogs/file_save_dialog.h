// QFileSaveDialog: the save-file dialog of Save Settings As, with a child
// template (368) choosing the current job or every job of the list (the
// first offer).
#pragma once

#include "source/dialogs/file_choice_dialog.h"

class QFileSaveDialog : public FileChoiceDialog {
public:
    static constexpr UINT kTemplateId = 368;
    static constexpr int kIdGroup = 22316;
    static constexpr int kIdCurrentJob = 22314;
    static constexpr int kIdAllJobs = 22315;

    QFileSaveDialog(LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter, platform::CWnd* parent);

    // 1 All Job, 0 Current Job.
    BOOL GetAllJobs() const { return chosen(); }
    void SetAllJobs(BOOL all) { set_chosen(all); }
};
