#include "chooser_samples.h"

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "source/control/chooser_dialog.h"
#include "tests/source/control/listing_chooser_host.h"

bool save_chooser_samples(const std::function<bool(HWND, const char*)>& save) {
    // Two local scanners and one shared one; nothing is opened.
    ListingChooserHost host({{"Lumora 900", ""}, {"Lumora 2400", ""}}, {{"Lumora 900", "scanhost"}});
    QVgDlgChooser dialog(host, nullptr);
    if (!dialog.Create(QVgDlgChooser::kTemplateId))
        return save(nullptr, "chooser_scanners.png") && false;
    dialog.ShowWindow(SW_SHOW);
    dialog.ScannerPage()->OnListClick(1);
    platform::PumpMessages();
    bool ok = save(dialog.GetSafeHwnd(), "chooser_scanners.png");
    platform::SendMessageA(platform::GetDlgItem(dialog.GetSafeHwnd(), 1040), TCM_SETCURSEL, 1, 0);
    dialog.OnTabChange();
    platform::PumpMessages();
    ok = save(dialog.GetSafeHwnd(), "chooser_user.png") && ok;
    dialog.DestroyWindow();
    return ok;
}
