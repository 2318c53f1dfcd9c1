// The Manage page and its user dialogs, driven by injected clicks and
// typing: the permission box's check columns to the pixel, adding,
// removing and modifying accounts with the dialogs' checks running, rows
// whose stored index went stale, and passwords that end only as digests.
#include "netshare/ui/manage_users_page.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "netshare/loc_text.h"
#include "netshare/nud_codec.h"
#include "netshare/nud_store.h"
#include "netshare/password_entry.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/window.h"
#include "tests/netshare/ui/page_test_support.h"

namespace netshare_ui_test {
namespace {

using namespace netshare;

// The Modify User dialog has a field with the number 1040 as well. The two do not clash, because
// an id is looked up within its own parent window.
constexpr int kUserList = 1040;
constexpr int kAdd = 1041;
constexpr int kRemove = 1042;
constexpr int kModify = 1043;
constexpr int kBox = 1053;
// The tests compare box texts exactly, line break included, so a change of wording has to be made
// here too.
constexpr char kMismatch[] = "Password you typed do not match\nType again";
constexpr char kWrongOld[] = "Old Password you typed do not match\nType again";

class ManagePageTest : public PageTest {
protected:
    // Each account's password is its name with "-pw" added, so "anna" gets "anna-pw", which the
    // modify tests type as the old password. Call it before open_page, which fills the rows.
    void add_users(std::initializer_list<const char*> names) {
        std::lock_guard<std::mutex> lock(m_state.lock);
        for (const char* name : names)
            m_state.users.push_back(test_account(name, std::string(name) + "-pw", kPermissionScan));
    }
    // A case of a table starts afresh: nothing scripted or logged, these
    // accounts only.
    void start_case(std::initializer_list<const char*> names) {
        // Also empties the log, so dialogs_asked and box_texts count from zero in each case, and
        // drops scripted answers a previous case left unused.
        platform::responder_clear();
        {
            std::lock_guard<std::mutex> lock(m_state.lock);
            m_state.users.clear();
        }
        // The block above has released the lock by now. It must, because add_users takes the same
        // mutex.
        add_users(names);
    }
    // Gives the page its state and callbacks before Create. The page's own lambda counts the calls
    // that enable Apply, so a test can see how often a change was reported.
    HWND open_page() {
        m_page.SetUsers(m_state);
        m_page.SetScanners(m_state);
        m_page.SetApplyEnabler([this] { ++m_apply_enabled; });
        m_page.set_digest_cost(4);
        EXPECT_TRUE(m_page.Create(kManageUsersTemplate, &m_host));
        m_page.ShowWindow(SW_SHOW);
        pump();
        return m_page.GetSafeHwnd();
    }
    HWND page() const { return m_page.GetSafeHwnd(); }
    // Clicks 30 pixels in from the row's left edge at half its height. A failed ASSERT leaves this
    // helper but not the test that called it, so the steps after it still run.
    void click_row(int row) {
        RECT r{};
        ASSERT_TRUE(m_page.user_list().GetItemRect(row, &r, LVIR_BOUNDS));
        click_client(m_page.user_list().GetSafeHwnd(), POINT{r.left + 30, (r.top + r.bottom) / 2});
    }
    // A click at x of the permission box's line.
    void click_box(int x, int line) {
        // The line's rectangle supplies the height alone. The x is passed through unchanged, so
        // the edge cases in the click table are exact client pixels.
        RECT r{};
        ASSERT_NE(m_page.permission_box().GetItemRect(line, &r), LB_ERR);
        click_client(m_page.permission_box().GetSafeHwnd(), POINT{x, (r.top + r.bottom) / 2});
    }
    // Returns a copy made under the lock, so a test can keep it as a "before" picture while the
    // page changes the record. An index past the end throws.
    UserRecord user(size_t index) {
        std::lock_guard<std::mutex> lock(m_state.lock);
        return m_state.users.at(index);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int i = 0; i < m_page.user_list().GetItemCount(); ++i)
            out.push_back(m_page.user_list().GetItemText(i, 0));
        return out;
    }
    // The three lines' states as "AD" letters: "10 01 01".
    std::string box_states() {
        // Each line gives Allow, then Deny. The lines are Scan, Manage and Offline, so a user with
        // Scan and Offline reads "10 01 10".
        std::string out;
        for (int line = 0; line < 3; ++line) {
            if (line > 0)
                out += ' ';
            out += std::to_string(m_page.permission_box().GetAllow(line));
            out += std::to_string(m_page.permission_box().GetDeny(line));
        }
        return out;
    }
    // Fills the Add User dialog and presses Add.
    static void script_add(const std::string& name, const std::string& password, const std::string& confirm) {
        // The step runs later, once the dialog is up, so it captures copies; references to the
        // arguments could be dangling by then. The name field is emptied first because the dialog
        // can come up with an earlier name, which typing would add to.
        script_dialog_step([=](HWND dialog) {
            platform::SetDlgItemTextA(dialog, 1070, "");
            type_into(dialog, 1070, name);
            type_into(dialog, 1071, password);
            type_into(dialog, 1072, confirm);
        });
        // Steps and answers are used up in the order they were queued, so the answer has to follow
        // the step that fills the fields.
        script_dialog_answer(IDOK);
    }
    // Field 1073 takes the old password, 1039 the new one and 1040 its repetition. Like script_add
    // it only queues the work, so it has to be called before the click that opens the dialog.
    static void script_modify(const std::string& old_password, const std::string& password,
                              const std::string& confirm) {
        script_dialog_step([=](HWND dialog) {
            type_into(dialog, 1073, old_password);
            type_into(dialog, 1039, password);
            type_into(dialog, 1040, confirm);
        });
        script_dialog_answer(IDOK);
    }
    // Counts log records for the given template, not clicks. A dialog that refuses its input and
    // asks again is logged once more, so one click on Add can count as 2.
    int dialogs_asked(UINT template_id) {
        int count = 0;
        for (const platform::ResponderRecord& r : platform::responder_log())
            if (r.kind == platform::responder_kind::kDialog && r.detail == std::to_string(template_id))
                ++count;
        return count;
    }

    CManageUsersPage m_page;
    // Counts calls, not a state: enabling Apply when it is already enabled adds one again.
    int m_apply_enabled = 0;
};

// The selection mark and the selection are separate things. The mark starts on row 0, which is
// enough to enable Remove, while no row is selected and so the permission box stays disabled.
TEST_F(ManagePageTest, StartsWithOneRowPerUserAndTheMarkOnTheFirst) {
    add_users({"anna", "bert"});
    open_page();
    EXPECT_EQ(rows(), (std::vector<std::string>{"anna", "bert"}));
    EXPECT_EQ(m_page.user_list().GetSelectionMark(), 0);
    EXPECT_EQ(m_page.user_list().GetSelectedCount(), 0u);
    EXPECT_TRUE(item_enabled(page(), kRemove));
    EXPECT_FALSE(item_enabled(page(), kBox));
    EXPECT_EQ(item_text(page(), 1029), "Allow");
    EXPECT_EQ(item_text(page(), 1028), "Permissions");
    EXPECT_EQ(m_page.user_list().GetColumnWidth(0) > 0, true);
}

TEST_F(ManagePageTest, WithoutUsersRemoveAndModifyAreDisabled) {
    open_page();
    EXPECT_FALSE(item_enabled(page(), kRemove));
    EXPECT_FALSE(item_enabled(page(), kModify));
    EXPECT_FALSE(item_enabled(page(), kBox));
}

TEST_F(ManagePageTest, SelectingAUserShowsItsBitsAndEnablesTheBox) {
    add_users({"anna", "bert"});
    {
        std::lock_guard<std::mutex> lock(m_state.lock);
        // Scan is 1 and Offline is 4, so the record holds 5, and the click on row 1 must show "10
        // 01 10".
        m_state.users[1].permissions = kPermissionScan | kPermissionOffline;
    }
    open_page();
    click_row(1);
    EXPECT_EQ(box_states(), "10 01 10");
    EXPECT_TRUE(item_enabled(page(), kBox));
    // Going back to the first user shows that the box is loaded afresh for each selection and
    // keeps nothing of bert's Offline bit.
    click_row(0);
    EXPECT_EQ(box_states(), "10 01 01");
}

// Clicks along the permission box, in order, on a user with Scan only:
// the check images are 13 pixels wide at x 255 and 300, and a point on a
// column's own x lies outside its box.
struct BoxClick {
    int x;
    int line;
    const char* states;  // after the click
    uint16_t bits;
    int apply;  // times Apply was enabled so far
};

TEST_F(ManagePageTest, ClicksAtTheCheckColumnsEdgesFlipOnlyInside) {
    add_users({"anna"});
    open_page();
    click_row(0);
    // The table below depends on this width. An image at x 255 covers up to 267, and 255 + 13 =
    // 268 is the first pixel beyond. With another size the expected states would mean nothing, so
    // the test stops here.
    ASSERT_EQ(check_image_size().cx, 13);
    // Each row starts from the state the row before it left, and the apply count runs on, so rows
    // cannot be reordered or removed alone. The bits are Scan 1, Manage 2 and Offline 4: allowing
    // Manage takes 1 to 3, allowing Offline takes 3 to 7, and denying Manage leaves 5.
    const BoxClick clicks[] = {
        {100, 0, "10 01 01", 1, 0},  // the line's text
        {255, 0, "10 01 01", 1, 0},  // on the Allow column's x: outside
        {256, 0, "01 01 01", 0, 1},  // Allow cleared, so Deny set
        {267, 0, "10 01 01", 1, 2},  // the last pixel inside
        {268, 0, "10 01 01", 1, 2},  // just beyond
        {300, 0, "10 01 01", 1, 2},  // on the Deny column's x: outside
        {301, 0, "01 01 01", 0, 3},  // Deny set, so Allow cleared
        {313, 0, "01 01 01", 0, 3},  // beyond the Deny box
        {312, 0, "10 01 01", 1, 4},  // Deny cleared, so Allow set
        {305, 1, "10 10 01", 3, 5},  // Manage allowed from its Deny box
        {260, 2, "10 10 10", 7, 6},  // Offline allowed
        {260, 1, "10 01 10", 5, 7},  // Manage denied from its Allow box
    };
    for (const BoxClick& c : clicks) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " line " << c.line);
        click_box(c.x, c.line);
        EXPECT_EQ(box_states(), c.states);
        // The shared record is checked after every click, since the page writes the change at once
        // and does not wait for Apply.
        EXPECT_EQ(user(0).permissions, c.bits);
        EXPECT_EQ(m_apply_enabled, c.apply);
    }
}

TEST_F(ManagePageTest, TheBoxAnswersMinusOneForANonItemOnBothSides) {
    add_users({"anna"});
    open_page();
    CAllowDenyListBox& box = m_page.permission_box();
    // The box has items 0 to 2, so 3 is the first index past the end.
    for (int index : {-1, 3, 100}) {
        SCOPED_TRACE(index);
        box.SetAllow(index, 1);  // ignored
        box.SetDeny(index, 1);
        EXPECT_EQ(box.GetAllow(index), -1);
        EXPECT_EQ(box.GetDeny(index), -1);
    }
    // Item 2 still reads 0, so the ignored calls did not spill over onto the last real item.
    EXPECT_EQ(box.GetAllow(2), 0);
    EXPECT_EQ(box.GetLastAllowItem(), -1);
    EXPECT_EQ(box.GetLastDenyItem(), -1);
}

TEST_F(ManagePageTest, AddAppendsAnAccountWithScanOnlyAndItsDigest) {
    add_users({"anna"});
    open_page();
    // The script is queued before the click because the click does not return until the dialog has
    // been answered.
    script_add("carl", "s3cret", "s3cret");
    click_item(page(), kAdd);
    ASSERT_EQ(user_names(m_state), (std::vector<std::string>{"anna", "carl"}));
    const UserRecord carl = user(1);
    EXPECT_EQ(carl.permissions, kPermissionScan);
    EXPECT_TRUE(is_digest_entry(carl.password));
    EXPECT_TRUE(verify_password(carl.password, "s3cret"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"anna", "carl"}));
    // A row's item data is the account's index in the users array. Later removals can leave it out
    // of date, which the removal and stale-row tests build on.
    EXPECT_EQ(m_page.user_list().GetItemData(1), 1u);
    // The box shows the new account's rights although the mark stays on row 0, as checked below.
    EXPECT_EQ(box_states(), "10 01 01");
    EXPECT_EQ(m_apply_enabled, 1);
    EXPECT_EQ(m_page.user_list().GetSelectionMark(), 0);
    EXPECT_TRUE(box_texts().empty());
    // The dialog object lives on with the page, so it must have dropped the typed password once
    // the account was made.
    EXPECT_TRUE(m_page.add_dialog().GetPassword().empty());
}

struct AddCase {
    const char* name;
    // Runs after the page is open and before Add is clicked. It queues everything the dialog will
    // be asked, including the second round after a refusal.
    std::function<void()> script;
    std::vector<std::string> users;  // afterwards
    std::vector<std::string> boxes;
    int apply;
    int asks;  // the dialog asked for an answer, once a run and again after a refused one
};

TEST_F(ManagePageTest, AddCasesAsTheDialogsChecksDecide) {
    // In the first case the refused "ANNA" also enables Apply, so adding one account gives a count
    // of 2. In the mismatch case the count is 1, although the dialog asks twice there as well.
    const AddCase cases[] = {
        {"a name differing only in case is refused, then a new one taken",
         [] {
             script_add("ANNA", "pw", "pw");
             script_add("dora", "pw", "pw");
         },
         {"anna", "dora"}, {CLocText().text(6110)}, 2, 2},
        {"a mismatch keeps the dialog open until the repetition matches",
         [] {
             script_add("erik", "one", "two");
             script_dialog_step([](HWND dialog) {
                 EXPECT_TRUE(platform::IsWindowVisible(dialog));
                 EXPECT_EQ(item_text(dialog, 1070), "erik");
                 EXPECT_EQ(item_text(dialog, 1071), "");  // typed again
                 type_into(dialog, 1071, "same");
                 type_into(dialog, 1072, "same");
             });
             script_dialog_answer(IDOK);
         },
         {"anna", "erik"}, {kMismatch}, 1, 2},
        {"an empty name ends the dialog as cancelled", [] { script_add("", "pw", "pw"); }, {"anna"}, {}, 0, 1},
        {"Cancel adds nothing",
         [] {
             script_dialog_step([](HWND dialog) { type_into(dialog, 1070, "fred"); });
             script_dialog_answer(IDCANCEL);
         },
         {"anna"}, {}, 0, 1},
    };
    for (const AddCase& c : cases) {
        SCOPED_TRACE(c.name);
        start_case({"anna"});
        m_apply_enabled = 0;
        // All cases share one page object and so one dialog object. Without this a name left from
        // the case before would be in the field, and the Cancel case types without clearing it.
        m_page.add_dialog().set_name("");
        open_page();
        c.script();
        click_item(page(), kAdd);
        EXPECT_EQ(user_names(m_state), c.users);
        EXPECT_EQ(rows(), c.users);
        EXPECT_EQ(box_texts(), c.boxes);
        EXPECT_EQ(m_apply_enabled, c.apply);
        EXPECT_EQ(dialogs_asked(kAddUserTemplate), c.asks);
        // The page object is used again, so its window has to go before the next case calls
        // Create.
        m_page.DestroyWindow();
    }
}

// Of the 40 characters typed, 31 are kept. The password and its repetition are cut alike, so they
// still match, and the digest is made from the shortened text.
TEST_F(ManagePageTest, NamesAndPasswordsStopAtThirtyOneCharacters) {
    const std::string long_text(40, 'n');
    open_page();
    script_add(long_text, long_text, long_text);
    click_item(page(), kAdd);
    ASSERT_EQ(user_names(m_state), std::vector<std::string>{long_text.substr(0, 31)});
    EXPECT_TRUE(verify_password(user(0).password, long_text.substr(0, 31)));
}

// After bert is removed the accounts are anna 0, carl 1 and dora 2, while carl's row still says 2.
// Removing by that index alone would delete dora, so the account must be found by the name in the
// row.
TEST_F(ManagePageTest, RemoveTakesTheMarkedUserAlsoAfterAnEarlierRemoval) {
    add_users({"anna", "bert", "carl", "dora"});
    open_page();
    click_row(1);
    click_item(page(), kRemove);
    EXPECT_EQ(user_names(m_state), (std::vector<std::string>{"anna", "carl", "dora"}));
    // carl's row still carries index 2, which now holds dora.
    click_row(1);
    ASSERT_EQ(m_page.user_list().GetItemText(1, 0), "carl");
    click_item(page(), kRemove);
    EXPECT_EQ(user_names(m_state), (std::vector<std::string>{"anna", "dora"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"anna", "dora"}));
    EXPECT_EQ(m_apply_enabled, 2);
}

TEST_F(ManagePageTest, RemovingTheOnlyUserDisablesRemoveAndModify) {
    add_users({"anna"});
    open_page();
    click_row(0);
    click_item(page(), kRemove);
    EXPECT_TRUE(user_names(m_state).empty());
    EXPECT_FALSE(item_enabled(page(), kRemove));
    EXPECT_FALSE(item_enabled(page(), kModify));
    // A Modify command now does nothing: no dialog, no box.
    platform::SendMessageA(page(), WM_COMMAND, kModify, 0);
    // The command was sent straight to the page because a click on the disabled button would not
    // produce it. The handler itself has to cope with an empty list.
    EXPECT_EQ(dialogs_asked(kModifyUserTemplate), 0);
    EXPECT_TRUE(box_texts().empty());
}

TEST_F(ManagePageTest, RemoveWithoutAMarkAsksForAUser) {
    add_users({"anna"});
    open_page();
    // The page puts the mark on row 0 when it starts, so it has to be taken away by hand to reach
    // the message.
    m_page.user_list().SetSelectionMark(-1);
    platform::SendMessageA(page(), WM_COMMAND, kRemove, 0);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Select a User"});
    EXPECT_EQ(user_names(m_state).size(), 1u);
}

TEST_F(ManagePageTest, ModifyGivesANewSaltAndTheNewPasswordVerifies) {
    add_users({"anna"});
    open_page();
    const UserRecord before = user(0);
    script_modify("anna-pw", "fresh", "fresh");
    click_row(0);
    click_item(page(), kModify);
    const UserRecord after = user(0);
    // The salt begins at the third byte of the stored entry, so the comparison skips two bytes and
    // covers the salt alone. That it differs shows a new salt was drawn and the old one was not
    // reused.
    EXPECT_NE(std::memcmp(before.password + 2, after.password + 2, kSaltSize), 0);
    EXPECT_TRUE(verify_password(after.password, "fresh"));
    EXPECT_FALSE(verify_password(after.password, "anna-pw"));
    EXPECT_EQ(m_apply_enabled, 1);
    EXPECT_TRUE(box_texts().empty());
    // As with adding, the dialog object must not hold on to the new password after it has closed.
    EXPECT_TRUE(m_page.modify_dialog().GetNewPassword().empty());
}

struct RefusedModify {
    const char* name;
    const char* old_password;
    const char* password;
    const char* confirm;
    const char* message;
};

// The first answer is OK and is refused, so the same dialog asks again. The second step then looks
// whether it is still visible, and Cancel ends it; without that last answer the run would have no
// scripted way out.
TEST_F(ManagePageTest, ARefusedModifyStaysOpenAndLeavesTheRecord) {
    const RefusedModify cases[] = {
        {"a wrong old password", "wrong", "fresh", "fresh", kWrongOld},
        {"new passwords that differ", "anna-pw", "fresh", "fresh!", kMismatch},
    };
    for (const RefusedModify& c : cases) {
        SCOPED_TRACE(c.name);
        start_case({"anna"});
        open_page();
        const UserRecord before = user(0);
        bool still_open = false;
        script_modify(c.old_password, c.password, c.confirm);
        // Capturing by reference is fine here, because the step runs inside the click below, while
        // the local is still alive.
        script_dialog_step([&](HWND dialog) { still_open = platform::IsWindowVisible(dialog) != FALSE; });
        script_dialog_answer(IDCANCEL);
        click_row(0);
        click_item(page(), kModify);
        EXPECT_TRUE(still_open);
        EXPECT_EQ(box_texts(), std::vector<std::string>{c.message});
        // The whole stored entry is compared byte for byte, so even a new salt for the same
        // password would be noticed.
        EXPECT_EQ(std::memcmp(before.password, user(0).password, kPasswordEntrySize), 0);
        m_page.DestroyWindow();
    }
}

struct StaleRow {
    const char* name;
    int row;
    // Called with m_state.lock held, so it must not lock again. It changes the records behind the
    // page's back, and the rows keep their old names and indexes.
    std::function<void(SharedState&)> change;  // after the row was marked
};

// Modify demands that the row's index and name still agree. With anna erased, row 0 finds bert at
// index 0, and row 1 points to index 1 in an array of one. Bert still exists in that last case,
// yet he is not looked up by name as Remove would do.
TEST_F(ManagePageTest, ARowWhoseRecordIsGoneOrRenamedIsNotModified) {
    const StaleRow cases[] = {
        {"every record gone", 0, [](SharedState& s) { s.users.clear(); }},
        {"the record renamed", 0, [](SharedState& s) { set_field(s.users[0].user_name, kUserNameSize, "zoe"); }},
        {"another account at the row's index", 0, [](SharedState& s) { s.users.erase(s.users.begin()); }},
        {"the row's index past the end", 1, [](SharedState& s) { s.users.erase(s.users.begin()); }},
    };
    for (const StaleRow& c : cases) {
        SCOPED_TRACE(c.name);
        start_case({"anna", "bert"});
        open_page();
        click_row(c.row);
        {
            std::lock_guard<std::mutex> lock(m_state.lock);
            c.change(m_state);
        }
        // Taken after the change, so the comparison below shows what the click did and not what
        // the case itself altered.
        std::vector<UserRecord> before;
        {
            std::lock_guard<std::mutex> lock(m_state.lock);
            before = m_state.users;
        }
        // No dialog is expected, so this script stays unused, and start_case clears it before the
        // next case. It is queued so that a dialog opened by mistake would really change a
        // password and be caught.
        script_modify("anna-pw", "x", "x");
        click_item(page(), kModify);
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Error in modification"});
        EXPECT_EQ(dialogs_asked(kModifyUserTemplate), 0);
        std::lock_guard<std::mutex> lock(m_state.lock);
        ASSERT_EQ(m_state.users.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(std::memcmp(before[i].password, m_state.users[i].password, kPasswordEntrySize), 0);
        m_page.DestroyWindow();
    }
}

// Follows the password from the dialog to the disk. The raw bytes are searched for the typed text,
// then the file is decoded to show that the entry is a digest which still verifies.
TEST_F(ManagePageTest, AfterAddAndApplyTheUserFileHoldsOnlyTheDigest) {
    const std::string typed = "Typed-Secret-77";
    open_page();
    script_add("gina", typed, typed);
    click_item(page(), kAdd);
    CNudStore store(m_folder.scratch_path(), "Hoven", "Hoven");
    ASSERT_TRUE(store.WriteUsers(m_state));
    // Opened as binary so that no byte is translated before the search and the decoding.
    std::ifstream in(store.user_path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(typed), std::string::npos);
    std::vector<UserRecord> read;
    ASSERT_EQ(decode_users(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &read), NudDecode::Ok);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(read[0].user_name, "gina");
    EXPECT_TRUE(is_digest_entry(read[0].password));
    EXPECT_TRUE(verify_password(read[0].password, typed));
}

// Three answers are queued ahead and used in order: the first Add is refused for the mismatch, the
// second is cancelled, and the Modify goes through. The clicks below must keep that order.
TEST_F(ManagePageTest, NoTypedPasswordReachesTheResponderOrTheDialogs) {
    add_users({"anna"});
    open_page();
    std::string described;
    script_dialog_step([&](HWND dialog) {
        type_into(dialog, 1070, "hans");
        type_into(dialog, 1071, "Hidden1");
        type_into(dialog, 1072, "Hidden2");
    });
    script_dialog_answer(IDOK);  // a mismatch: the box, and the dialog again
    script_dialog_answer(IDCANCEL);
    script_modify("anna-pw", "Hidden3", "Hidden3");
    click_item(page(), kAdd);
    click_row(0);
    click_item(page(), kModify);
    const std::string logged = everything_logged();
    for (const char* secret : {"Hidden1", "Hidden2", "Hidden3", "anna-pw"})
        EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
    // Seven stars stand for seven typed characters, as in "Hidden1". Finding them shows that the
    // fields were logged in masked form, so the searches above did not pass merely because nothing
    // was recorded.
    EXPECT_NE(logged.find("*******"), std::string::npos);
    EXPECT_EQ(m_page.add_dialog().GetPassword().text(), "");
    EXPECT_EQ(m_page.modify_dialog().GetNewPassword().text(), "");
}

// Both passwords have eight characters and differ in every one, so equal pixels mean that the
// field's picture gives away no more than the length.
TEST_F(ManagePageTest, TwoPasswordsOfOneLengthDrawTheSamePixels) {
    open_page();
    std::vector<std::vector<uint32_t>> drawn;
    for (const char* password : {"abcdefgh", "WXYZ1234"}) {
        script_dialog_step([&](HWND dialog) {
            platform::SetDlgItemTextA(dialog, 1070, "ivan");
            type_into(dialog, 1071, password);
            // Lets the typed characters be handled and painted before the pixels are read.
            pump();
            int w = 0, h = 0;
            drawn.push_back(platform::window_pixels(platform::GetDlgItem(dialog, 1071), &w, &h));
        });
        script_dialog_answer(IDCANCEL);
        click_item(page(), kAdd);
    }
    ASSERT_EQ(drawn.size(), 2u);
    // Two empty pictures would compare equal, so the test first makes sure that something was
    // captured.
    ASSERT_FALSE(drawn[0].empty());
    EXPECT_EQ(drawn[0], drawn[1]);
}

}  // namespace
}  // namespace netshare_ui_test
