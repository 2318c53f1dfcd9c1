/*
 * Builds a made-up set of users and one scanner in a SharedState, then shows the settings pages
 * and user dialogs over it and hands each window to save. The pages are created as children of one
 * host window, each in its own block, so a page is gone before the next appears. The dialogs are
 * modal, so their shots are taken from inside DoModal by a scripted responder step. Failures are
 * gathered in ok, and the remaining shots are still tried.
 */
#include "sharing_samples.h"

#include <mutex>

#include "netshare/loc_text.h"
#include "netshare/ui/add_user_dialog.h"
#include "netshare/ui/general_page.h"
#include "netshare/ui/manage_users_page.h"
#include "netshare/ui/modify_user_dialog.h"
#include "netshare/ui/sharing_page.h"
#include "netshare/ui/sharing_users_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace {

using namespace netshare;

// Handles the waiting messages and returns once the queue is empty. The limit of 10000 ends the
// loop even if handlers keep posting new messages.
void pump() {
    MSG m;
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

UserRecord sample_user(const char* name, uint16_t permissions) {
    UserRecord user;
    set_field(user.user_name, kUserNameSize, name);
    user.permissions = permissions;
    return user;
}

// Runs the dialog with one step: fill, then the shot; then it is cancelled.
bool shoot_modal(platform::CDialog& dialog, const std::function<void(HWND)>& fill,
                 const std::function<bool(HWND, const char*)>& save, const char* name) {
    // Stays false if the step does not run, so a dialog that fails to open counts as a failed
    // shot.
    bool shot = false;
    platform::ResponderStep step;
    // Captures by reference, which holds because the step runs inside DoModal, while this
    // function's locals still exist. Pumping after the fill lets the controls handle their new
    // text before the picture.
    step.action = [&](HWND self) {
        fill(self);
        pump();
        shot = save(self, name);
    };
    // The step and the closing IDCANCEL must both be queued before DoModal, which does not return
    // until the dialog ends.
    platform::responder_script_step(platform::responder_kind::kDialog, step);
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    (void)dialog.DoModal();
    return shot;
}

}  // namespace

bool save_sharing_samples(const std::function<bool(HWND, const char*)>& save) {
    register_program_strings();
    CLocText texts;
    (void)texts.Load();
    SharedState state;
    {
        // The lock covers just the filling; the block ends before the pages and dialogs are handed
        // the state.
        std::lock_guard<std::mutex> lock(state.lock);
        state.users = {sample_user("anna", kPermissionScan), sample_user("bert", kPermissionScan | kPermissionManage),
                       sample_user("carl", kPermissionScan | kPermissionOffline)};
        ScannerRecord scanner;
        set_field(scanner.name, kScannerNameSize, "Lumora 525");
        set_field(scanner.id_text, kScannerIdSize, "6547361108437902");
        // Two of the three users are on the scanner's list and carl is not, so listed and unlisted
        // users both occur.
        scanner.sharing_list = {"anna", "bert"};
        // The first and sole scanner, so its index is 0, the value passed to SetScannerRecord and
        // SetSharingList below.
        state.scanners.push_back(scanner);
    }
    platform::CWnd host;
    if (!host.CreateEx(0, platform::AfxRegisterWndClass(0), "Settings", WS_POPUP | WS_VISIBLE,
                       platform::CRect(0, 0, 480, 360), nullptr, 0))
        return false;
    bool ok = true;
    {
        CGeneralPage page;
        // State and record are given before Create, so they are already in place while the page
        // sets up its controls.
        page.SetScanners(state);
        page.SetScannerRecord(0);
        ok = page.Create(kGeneralPageTemplate, &host) && ok;
        // What a scanner's capabilities show, without opening one.
        const HWND self = page.GetSafeHwnd();
        // These texts can go in only after Create, since the controls do not exist earlier.
        platform::SetDlgItemTextA(self, 1011, "LUMORA 525");
        platform::SetDlgItemTextA(self, 1014, "NELO");
        platform::SetDlgItemTextA(self, 1016, "850/1169");
        platform::SetDlgItemTextA(self, 1017, "1200/2400");
        page.ShowWindow(SW_SHOW);
        ok = save(self, "sharing_general_page.png") && ok;
    }
    {
        CSharingPage page;
        page.SetUsers(state);
        page.SetScannerRecord(0);
        ok = page.Create(kSharingPageTemplate, &host) && ok;
        page.ShowWindow(SW_SHOW);
        ok = save(page.GetSafeHwnd(), "sharing_sharing_page.png") && ok;
    }
    {
        CManageUsersPage page;
        page.SetUsers(state);
        page.SetScanners(state);
        ok = page.Create(kManageUsersTemplate, &host) && ok;
        page.ShowWindow(SW_SHOW);
        // Rows count from 0, so this selects and focuses the second user in the list.
        page.user_list().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        page.user_list().SetSelectionMark(1);
        // Setting the item state is not a mouse click, so the page is sent the click notification
        // by hand. The list's id, 1040, has to appear both in the header and in wParam.
        platform::NMHDR click{page.user_list().GetSafeHwnd(), 1040, NM_CLICK};
        platform::SendMessageA(page.GetSafeHwnd(), WM_NOTIFY, 1040, reinterpret_cast<LPARAM>(&click));
        pump();
        ok = save(page.GetSafeHwnd(), "sharing_manage_page.png") && ok;
    }
    {
        CSharingUsersDlg dialog(&host);
        dialog.SetSharingList(state, 0);
        dialog.SetUsers(state);
        // Nothing is typed in this dialog, so the fill step is empty.
        ok = shoot_modal(dialog, [](HWND) {}, save, "sharing_users_dialog.png") && ok;
    }
    {
        CAddUserDlg dialog(&host);
        ok = shoot_modal(dialog,
                         [](HWND self) {
                             platform::SetDlgItemTextA(self, 1070, "dora");
                             platform::SetDlgItemTextA(self, 1071, "sample-pass");
                             platform::SetDlgItemTextA(self, 1072, "sample-pass");
                         },
                         save, "sharing_add_user.png") &&
             ok;
    }
    {
        CModifyUserDlg dialog(&host);
        dialog.SetName("anna");
        ok = shoot_modal(dialog,
                         [](HWND self) {
                             platform::SetDlgItemTextA(self, 1073, "old-pass");
                             platform::SetDlgItemTextA(self, 1039, "new-pass");
                             platform::SetDlgItemTextA(self, 1040, "new-pass");
                         },
                         save, "sharing_modify_user.png") &&
             ok;
    }
    // The pages were local to the blocks above, so they have gone before their parent window is
    // destroyed.
    host.DestroyWindow();
    return ok;
}
