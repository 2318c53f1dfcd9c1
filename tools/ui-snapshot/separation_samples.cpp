/*
 * Shows a status window for each row of a small table, with its message and progress count, and
 * passes it to the save callback. Each window lives for one pass of the loop.
 */
#include "separation_samples.h"

#include <string>

#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

bool save_separation_samples(const std::function<bool(HWND, const char*)>& save) {
    struct Sample {
        const char* file;
        std::string message;
        int progress;  // the step or the wait's count, shown without a percent text
    };
    const CLocalizer localizer;
    const Sample samples[] = {
        {"status_ipm_launch.png", localizer.GetText(text::kTextLaunchIPM), 17},
        {"status_ipm_wait.png", "dururazi IPM " + localizer.GetText(text::kTextMsgScanStatusProcessing), 63},
    };
    bool ok = true;
    for (const Sample& s : samples) {
        CDlgStatu status(nullptr);
        // Create stands before ok in the expression, so a failed sample does not keep later ones
        // from being made.
        ok = status.Create(CDlgStatu::IDD) && ok;
        status.Show(TRUE);
        status.SetMessage(s.message);
        status.SetProgress(s.progress, FALSE);
        ok = save(status.GetSafeHwnd(), s.file) && ok;
    }
    return ok;
}
