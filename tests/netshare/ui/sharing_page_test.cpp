// The Sharing page and the sharing users dialog: the page shows Shared as
// exactly when the scanner's list has entries, its radio buttons change no
// data, and the dialog drops removed accounts, keeps the box order and
// moves names between its boxes with Add and Remove.
#include "netshare/ui/sharing_page.h"

#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/window.h"
#include "tests/netshare/ui/page_test_support.h"

namespace netshare_ui_test {
namespace {

using namespace netshare;

// The ids from here to kPermissions are looked up on the page, those from kAvailable on in the
// dialog that kPermissions opens.
constexpr int kName = 1019;
constexpr int kId = 1020;
constexpr int kNotShared = 1021;
constexpr int kShared = 1022;
constexpr int kPermissions = 1074;
constexpr int kAvailable = 1054;
constexpr int kSharing = 1075;
constexpr int kAdd = 1076;
constexpr int kRemove = 1077;

std::vector<std::string> box_entries(HWND dialog, int id) {
    const HWND box = platform::GetDlgItem(dialog, id);
    std::vector<std::string> out;
    // LB_ERR is -1, so a failed count skips the loop and gives the same empty result as an empty
    // box.
    const int count = static_cast<int>(platform::SendMessageA(box, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // LB_GETTEXT takes no buffer length, so the names used in these tests must stay below 64
        // characters.
        char text[64] = "";
        platform::SendMessageA(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

class SharingPageTest : public PageTest {
protected:
    // Replaces the accounts and the single scanner, so a test may call it again for each case. The
    // lock is held throughout, which works because the record helpers do not take it.
    void set_up(std::vector<std::string> users, std::vector<std::string> sharing) {
        std::lock_guard<std::mutex> lock(m_state.lock);
        m_state.users.clear();
        for (const std::string& name : users)
            m_state.users.push_back(test_account(name, "pw", kPermissionScan));
        m_state.scanners = {test_scanner("Lumora 525", "4242", std::move(sharing))};
    }
    // Hands the page its data and scanner index before Create, then shows and pumps it so that it
    // can be clicked. The apply counter is not reset, so it adds up over several openings in one
    // test.
    HWND open_page(int scanner = 0) {
        m_page.SetUsers(m_state);
        m_page.SetScannerRecord(scanner);
        m_page.SetApplyEnabler([this] { ++m_apply_enabled; });
        EXPECT_TRUE(m_page.Create(kSharingPageTemplate, &m_host));
        m_page.ShowWindow(SW_SHOW);
        pump();
        return m_page.GetSafeHwnd();
    }
    std::vector<std::string> sharing_list() {
        std::lock_guard<std::mutex> lock(m_state.lock);
        // The list is returned as a copy made under the lock. Index 0 is the one scanner set_up
        // puts in; at throws if there is none.
        return m_state.scanners.at(0).sharing_list;
    }
    // Selects the entry of a dialog's list box with a click on it.
    static void click_entry(HWND dialog, int box_id, int index) {
        const HWND box = platform::GetDlgItem(dialog, box_id);
        RECT r{};
        // The rectangle comes in the list box's client coordinates, which is what click_client
        // expects. An entry from 0,16 to 100,32 is clicked at 50,24. A real click makes the box
        // notify the dialog of the new selection, which LB_SETCURSEL would not do.
        ASSERT_NE(platform::SendMessageA(box, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)),
                  LB_ERR);
        click_client(box, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    }

    CSharingPage m_page;
    int m_apply_enabled = 0;
};

// One opening of the page: the list and scanner index going in, then the id, name and Shared state
// expected on the page.
struct PageCase {
    const char* name;
    std::vector<std::string> sharing;
    int scanner;
    const char* id;
    const char* shown_name;
    bool shared;
};

TEST_F(SharingPageTest, ShowsSharedAsExactlyWhenTheListHasEntries) {
    // The array holds one scanner, so 0 is the only valid index. The last two cases keep "anna" on
    // the list, which shows that a bad index alone is enough for empty fields and Not shared.
    const PageCase cases[] = {
        {"a list with an entry", {"anna"}, 0, "4242", "Lumora 525", true},
        {"an empty list", {}, 0, "4242", "Lumora 525", false},
        {"no scanner", {"anna"}, -1, "", "", false},
        {"an index past the array", {"anna"}, 5, "", "", false},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_up({"anna"}, c.sharing);
        const HWND page = open_page(c.scanner);
        EXPECT_EQ(item_text(page, kId), c.id);
        EXPECT_EQ(item_text(page, kName), c.shown_name);
        // Both buttons are checked, so a page with neither or both of them set fails too.
        EXPECT_EQ(platform::IsDlgButtonChecked(page, kShared), c.shared ? BST_CHECKED : BST_UNCHECKED);
        EXPECT_EQ(platform::IsDlgButtonChecked(page, kNotShared), c.shared ? BST_UNCHECKED : BST_CHECKED);
        EXPECT_EQ(item_enabled(page, kPermissions), c.shared);
        EXPECT_EQ(item_enabled(page, kName), c.shared);
        EXPECT_EQ(item_text(page, kNotShared), "Not shared");
        // The same page object is created again for the next case, so its window has to go first.
        m_page.DestroyWindow();
    }
}

TEST_F(SharingPageTest, TheRadioButtonsEnableTheControlsAndApplyButChangeNoData) {
    set_up({"anna"}, {"anna"});
    const HWND page = open_page();
    // Each click on a radio button calls the apply enabler once, hence the counts 1 and then 2.
    click_item(page, kNotShared);
    EXPECT_FALSE(item_enabled(page, kPermissions));
    EXPECT_FALSE(item_enabled(page, kName));
    EXPECT_EQ(m_apply_enabled, 1);
    click_item(page, kShared);
    EXPECT_TRUE(item_enabled(page, kPermissions));
    EXPECT_TRUE(item_enabled(page, kName));
    EXPECT_EQ(m_apply_enabled, 2);
    EXPECT_EQ(sharing_list(), std::vector<std::string>{"anna"});
}

TEST_F(SharingPageTest, ARemovedAccountLeavesTheListEvenAfterCancel) {
    set_up({"anna", "bert", "carl"}, {"ghost", "anna"});
    const HWND page = open_page();
    std::vector<std::string> sharing, available;
    // The step captures locals by reference. That holds because it runs inside the click_item call
    // below, while this function is still active.
    script_dialog_step([&](HWND dialog) {
        sharing = box_entries(dialog, kSharing);
        available = box_entries(dialog, kAvailable);
    });
    script_dialog_answer(IDCANCEL);
    // This click returns only when the dialog has closed, so the step and the answer must be
    // queued before it.
    click_item(page, kPermissions);
    EXPECT_EQ(sharing, std::vector<std::string>{"anna"});
    EXPECT_EQ(available, (std::vector<std::string>{"bert", "carl"}));
    // "ghost" has no account and is missing from the stored list although the dialog was
    // cancelled. The apply counter stays at 0, so the dropped name does not enable Apply.
    EXPECT_EQ(sharing_list(), std::vector<std::string>{"anna"});
    EXPECT_EQ(m_apply_enabled, 0);
}

TEST_F(SharingPageTest, WithEveryUserSharingAddStartsDisabledAndRemoveEnablesIt) {
    set_up({"anna", "bert"}, {"anna", "bert"});
    const HWND page = open_page();
    // Each flag starts at the opposite of its expected value, so a step that never ran fails the
    // test.
    bool add_at_start = true, add_after = false, remove_after = false;
    script_dialog_step([&](HWND dialog) {
        add_at_start = item_enabled(dialog, kAdd);
        click_entry(dialog, kSharing, 0);
        click_item(dialog, kRemove);
        // Removing "anna" puts a name in the available box, which enables Add, while "bert" keeps
        // Remove enabled.
        add_after = item_enabled(dialog, kAdd);
        remove_after = item_enabled(dialog, kRemove);
    });
    script_dialog_answer(IDOK);
    click_item(page, kPermissions);
    EXPECT_FALSE(add_at_start);
    EXPECT_TRUE(add_after);
    EXPECT_TRUE(remove_after);
    EXPECT_EQ(sharing_list(), std::vector<std::string>{"bert"});
    EXPECT_EQ(m_apply_enabled, 1);
}

TEST_F(SharingPageTest, OkKeepsTheBoxOrderOldEntriesFirst) {
    set_up({"anna", "bert", "carl", "dora"}, {"carl", "anna"});
    const HWND page = open_page();
    script_dialog_step([&](HWND dialog) {
        // Available: bert, dora. Add dora, then bert.
        click_entry(dialog, kAvailable, 1);
        // With "dora" moved, "bert" is the only name left and sits at index 0 for the next click.
        click_item(dialog, kAdd);
        click_entry(dialog, kAvailable, 0);
        click_item(dialog, kAdd);
        EXPECT_FALSE(item_enabled(dialog, kAdd));
    });
    script_dialog_answer(IDOK);
    click_item(page, kPermissions);
    // The old entries keep their order, "carl" before "anna", and the new ones follow in the order
    // they were added. Neither the alphabet nor the order of the accounts would give this result.
    EXPECT_EQ(sharing_list(), (std::vector<std::string>{"carl", "anna", "dora", "bert"}));
}

TEST_F(SharingPageTest, OkWithAnEmptyBoxLeavesAnEmptyListAndNotSharedNextTime) {
    set_up({"anna"}, {"anna"});
    HWND page = open_page();
    script_dialog_step([&](HWND dialog) {
        click_entry(dialog, kSharing, 0);
        click_item(dialog, kRemove);
        // With the last name gone from the sharing box there is nothing left to remove.
        EXPECT_FALSE(item_enabled(dialog, kRemove));
    });
    script_dialog_answer(IDOK);
    click_item(page, kPermissions);
    EXPECT_TRUE(sharing_list().empty());
    // The page is opened afresh because it takes its Shared state from the stored list on opening,
    // and that list is now empty.
    m_page.DestroyWindow();
    page = open_page();
    EXPECT_EQ(platform::IsDlgButtonChecked(page, kNotShared), BST_CHECKED);
    EXPECT_FALSE(item_enabled(page, kPermissions));
}

TEST_F(SharingPageTest, NamesMatchTheAccountsExactlyButTheBoxesIgnoreCase) {
    // "Anna" is an account; "anna" on the list names none and goes.
    set_up({"Anna", "bert"}, {"anna", "bert"});
    const HWND page = open_page();
    std::vector<std::string> sharing, available;
    script_dialog_step([&](HWND dialog) {
        sharing = box_entries(dialog, kSharing);
        available = box_entries(dialog, kAvailable);
    });
    script_dialog_answer(IDOK);
    click_item(page, kPermissions);
    // "anna" differs from the account "Anna" in case, so it is dropped as an unknown name. The
    // account itself then counts as not sharing and shows up as available.
    EXPECT_EQ(sharing, std::vector<std::string>{"bert"});
    EXPECT_EQ(available, std::vector<std::string>{"Anna"});
    EXPECT_EQ(sharing_list(), std::vector<std::string>{"bert"});
}

TEST_F(SharingPageTest, AScannerIndexOutsideTheArrayEditsNoList) {
    set_up({"anna", "bert"}, {"anna"});
    // With one scanner in the array, 1 is the first index past its end.
    for (int index : {-1, 1, 9}) {
        SCOPED_TRACE(index);
        CSharingUsersDlg dialog(&m_host);
        dialog.SetSharingList(m_state, index);
        dialog.SetUsers(m_state);
        std::vector<std::string> sharing, available;
        script_dialog_step([&](HWND self) {
            sharing = box_entries(self, kSharing);
            available = box_entries(self, kAvailable);
            // The step moves a name and OK is pressed, so there is an edit to store; the real
            // scanner's list must still come out as it was.
            click_entry(self, kAvailable, 0);
            click_item(self, kAdd);
        });
        script_dialog_answer(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(sharing.empty());
        EXPECT_EQ(available, (std::vector<std::string>{"anna", "bert"}));
        EXPECT_EQ(sharing_list(), std::vector<std::string>{"anna"});
    }
}

TEST_F(SharingPageTest, FindUserIsExactAndCaseSensitive) {
    set_up({"anna", "Bert"}, {});
    // The dialog is never opened: FindUser needs only the accounts from SetUsers. It gives the
    // position in the account list, or -1 for no match, so the prefix "ann" finds nothing.
    CSharingUsersDlg dialog;
    dialog.SetUsers(m_state);
    const std::pair<const char*, int> cases[] = {{"anna", 0}, {"Bert", 1}, {"bert", -1}, {"ann", -1}, {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(dialog.FindUser(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace netshare_ui_test
