/*
 * Shows the main window with an account and a transfer set up by hand, then the settings dialog
 * opened from it, then a separate message box, and passes each to save. The state, store and exit
 * flag are locals that the windows reach through the pointers in UiLinks, so they must outlive
 * both windows. A temporary folder backs the store and is removed at the end.
 */
#include "sharing_window_samples.h"

#include <stdlib.h>
#include <unistd.h>

#include "netshare/loc_text.h"
#include "netshare/nud_store.h"
#include "netshare/text_ids.h"
#include "netshare/ui/main_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace {

// The Manage page's error text.
constexpr int kTextManageError = 6110;

}  // namespace

bool save_sharing_window_samples(const std::function<bool(HWND, const char*)>& save) {
    netshare::register_program_strings();
    netshare::CLocText texts;
    (void)texts.Load();
    // The store is never written here; its folder is a private one all the same.
    char folder[] = "/tmp/ui-snapshot-sharing-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so folder has to be a writable array.
    if (::mkdtemp(folder) == nullptr)
        return false;
    bool ok = true;
    {
        netshare::SharedState state;
        netshare::CNudStore store(std::string(folder) + "/", "Hoven", "Hoven");
        state.users.push_back(store.default_account());
        state.share_all = true;
        std::atomic<bool> exit_allowed{true};
        netshare::UiLinks links;
        links.state = &state;
        links.store = &store;
        links.exit_allowed = &exit_allowed;

        netshare::CMainDialog main(nullptr);
        main.set_links(links);
        ok = main.Create(netshare::CMainDialog::kTemplateId, nullptr) && ok;
        main.ShowWindow(SW_SHOW);
        // The first listed scanner is the one a client scans with.
        if (!main.listing().empty()) {
            // The session id is shared state, so it is set under the lock, which is released
            // before the row status is applied.
            std::lock_guard<std::mutex> guard(state.lock);
            state.session_scanner_id = state.selected_scanner_id;
        }
        main.apply_row_status(0, true);
        netshare::ProgressTexts progress;
        progress.user = "Hoven";
        progress.image_size = "1048576 " + texts.text(netshare::MainWindowBytes);
        progress.remaining = "12 " + texts.text(netshare::MainWindowTimeUnit);
        progress.percent = 40;
        main.apply_progress(progress);
        platform::PumpMessages();
        ok = save(main.GetSafeHwnd(), "sharing_main_window.png") && ok;

        netshare::CScannerSettingsDlg& settings = main.settings();
        // The tab restriction and the start page are set before the dialog is opened, so it comes
        // up with both in force.
        settings.SetTabsFree(0);
        settings.SetStartPage(netshare::CScannerSettingsDlg::kStartManage);
        ok = settings.ShowOrCreate(netshare::CScannerSettingsDlg::kTemplateId, &main) == 1 && ok;
        settings.ShowWindow(SW_SHOW);
        platform::PumpMessages();
        ok = save(settings.GetSafeHwnd(), "sharing_settings_restricted.png") && ok;
        // The settings dialog belongs to main and has it as parent, so it is destroyed first.
        settings.DestroyWindow();
        main.DestroyWindow();
    }
    HWND box = platform::create_message_box_window(nullptr, texts.text(kTextManageError).c_str(),
                                                   texts.text(netshare::NELOTitle).c_str(), MB_OK);
    // save is called even with a null box, so a failed creation is passed on under this name; only
    // the destroy below needs the null check.
    ok = save(box, "sharing_manage_error.png") && ok;
    if (box != nullptr)
        platform::DestroyWindow(box);
    ::rmdir(folder);
    return ok;
}
