#include "source/control/chooser_search_status.h"

#include <utility>

#include "source/twain/shell/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

std::function<void(const CDlgStatu&)>& observer() {
    static std::function<void(const CDlgStatu&)> held;
    return held;
}

}  // namespace

void ChooserSearchStatus::show_and_remove(platform::CWnd* parent) {
    CDlgStatu window(parent);
    // Looking for scanners cannot be stopped half way.
    window.SetNoAbort(TRUE);
    if (!window.Create(CDlgStatu::IDD))
        return;
    window.Show(TRUE);
    window.SetMessageId(text::kTextDlgSearchScanner);
    window.UpdateWindow();
    if (observer())
        observer()(window);
    window.DestroyWindow();
}

void ChooserSearchStatus::set_observer(std::function<void(const CDlgStatu&)> held) { observer() = std::move(held); }
