// The chooser as its user meets it: the rows of the local and the network
// list, which row OK opens, the keys of each page, the user page's account,
// and the log-in block an open gets and loses again.
#include "source_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/chooser_credentials.h"
#include "source/control/chooser_dialog.h"
#include "source/control/chooser_rows.h"
#include "source/control/ventora_control.h"
#include "list_view_rows.h"

namespace twain_test {
namespace {

// Builds one scanner record for the chooser's lists and row texts. The record starts zeroed and
// the copies stop one byte before the end of their field, so both texts are terminated even when
// cut. A host name also brings an address with it; without one, host and address stay empty as for
// a local scanner.
ScannerListRecord record(const char* product, const char* host = "") {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_IEEE1394;
    std::strncpy(r.ProductText, product, sizeof r.ProductText - 1);
    std::strncpy(r.ServerHostName, host, sizeof r.ServerHostName - 1);
    if (*host != '\0')
        std::strcpy(r.ServerAddress, "127.0.0.1");
    return r;
}

// The data source as the chooser sees it: lists it hands out and takes
// back, and a record of every open.
class RecordingHost : public ChooserHost {
public:
    std::vector<ScannerListRecord> local, network;
    // Backs the pointer handed out. The next GetScannerList replaces its contents, so a list
    // received earlier must not be read after that.
    std::vector<ScannerListRecord> handed;
    std::string ini_path;
    // Goes up when a list that is not empty is handed out and down when it is released, so 0 at
    // the end of a test means each one came back. Empty lists are passed as null and not counted.
    int lists_out = 0;
    int list_requests = 0;
    int open_result = 1;
    bool scanner_open = false;
    int information_shown = 0;
    ScannerListRecord chosen{};
    // The block is copied during the open because the chooser wipes and frees its own afterwards.
    // had_block tells a missing block from an empty one.
    struct Open {
        std::string product;
        bool had_block;
        CredentialBlock block;
    };
    std::vector<Open> opens;

    int GetScannerList(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) override {
        ++list_requests;
        // The filter's flag alone picks the list; the records themselves are not looked at.
        handed = filter->NetworkFlag != 0 ? network : local;
        *list = handed.empty() ? nullptr : handed.data();
        *count = static_cast<int16_t>(handed.size());
        if (*list != nullptr)
            ++lists_out;
        return 0;
    }
    int ReleaseScannerList(ScannerListRecord** list) override {
        // The caller's pointer is set to null afterwards, so releasing the same list twice counts
        // once.
        if (*list != nullptr)
            --lists_out;
        *list = nullptr;
        return 0;
    }
    ScannerListRecord& ChosenRecord() override { return chosen; }
    int OpenChosenScanner() override {
        Open open{chosen.ProductText, chosen.Credentials != nullptr, CredentialBlock{}};
        if (open.had_block)
            open.block = *chosen.Credentials;
        opens.push_back(open);
        // A result of 0 stands for a refused open and leaves the scanner closed.
        scanner_open = open_result != 0;
        return open_result;
    }
    void CloseScanner() override { scanner_open = false; }
    void ShowScannerInformation(platform::CWnd*) override {
        ++information_shown;
        // Taken at the moment of the call, because the chooser closes the scanner again before a
        // test can look.
        shown_while_open = scanner_open;
    }
    std::string PreferencesPath() override { return ini_path; }
    std::string PreferencesSection() override { return "Setting"; }
    bool shown_while_open = false;
};

// Runs the real chooser dialog against RecordingHost. A test first queues what the user does with
// Step, then calls Run, which scripts the closing answer, builds the dialog and stays in DoModal
// until it ends. Afterwards the test reads the opens and lists from m_host and the released log-in
// blocks from m_released. Script, log and release observer are shared by the whole process, so
// setup and teardown both reset them.
class Chooser : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        platform::responder_clear();
        m_host.ini_path = m_folder->scratch_path() + "Tessaro50.ini";
        m_host.local = {record("Lumora 900"), record("Lumora 2400"), record("Tessaro Flat")};
        m_host.network = {record("Shared One", "scanhost")};
        // Called when a log-in block is released. Each call adds one entry, true only if every
        // byte of the block was already zero, so the length of m_released also counts the
        // releases.
        CredentialAttachment::set_release_observer([this](const CredentialBlock& block) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
            bool zero = true;
            for (size_t i = 0; i < sizeof block; ++i)
                zero = zero && bytes[i] == 0;
            m_released.push_back(zero);
        });
    }
    void TearDown() override {
        // The observer captures this fixture, so it has to be gone before the fixture is.
        CredentialAttachment::set_release_observer(nullptr);
        platform::responder_clear();
        SourceFixture::TearDown();
    }
    void Write(const std::string& text, mode_t mode) {
        FILE* out = std::fopen(m_host.ini_path.c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(text.c_str(), out);
        std::fclose(out);
        // fopen applies the umask to a new file and leaves the mode of an existing one alone. The
        // cases rewrite the same file with different modes, so the mode is set explicitly.
        ASSERT_EQ(::chmod(m_host.ini_path.c_str(), mode), 0);
    }
    // One step inside the chooser's loop, with the dialog object.
    void Step(std::function<void(QVgDlgChooser&)> action) {
        // m_dialog is read when the step runs, not when it is queued, so Step can be called before
        // Run has built the dialog. The action may hold references to a test's locals as long as
        // Run is called in the same scope.
        platform::responder_script_step(platform::responder_kind::kDialog,
                                        platform::ResponderStep{[this, action](HWND) { action(*m_dialog); }, nullptr, 0});
    }
    INT_PTR Run(int answer) {
        // The answer is queued before the dialog starts, since DoModal does not return to the test
        // until the dialog has ended.
        platform::responder_script(platform::responder_kind::kDialog, answer);
        QVgDlgChooser dialog(m_host, nullptr);
        m_dialog = &dialog;
        const INT_PTR result = dialog.DoModal();
        // The dialog is a local of this function, so the pointer must not outlive the call.
        m_dialog = nullptr;
        return result;
    }
    static HWND Item(platform::CWnd* page, int id) { return platform::GetDlgItem(page->GetSafeHwnd(), id); }
    static void SelectTab(QVgDlgChooser& dialog, int tab) {
        platform::SendMessageA(platform::GetDlgItem(dialog.GetSafeHwnd(), 1040), TCM_SETCURSEL, tab, 0);
        // TCM_SETCURSEL moves the tab without sending the change notice a click would cause, so
        // the handler is called by hand.
        dialog.OnTabChange();
    }
    static std::vector<std::string> Rows(QVgDlgChooser& dialog) {
        return list_view_column_texts(Item(dialog.ScannerPage(), 1026), 1);
    }
    std::vector<std::string> Opened() const {
        std::vector<std::string> names;
        for (const auto& open : m_host.opens)
            names.push_back(open.product);
        return names;
    }

    RecordingHost m_host;
    QVgDlgChooser* m_dialog = nullptr;
    std::vector<bool> m_released;
};

TEST(ChooserRows, ProductTwoBlanksAndTheHostOfANetworkRow) {
    ScannerListRecord unterminated = record("", "");
    // Every byte of the field is filled, which leaves no terminator. The row must stop after 32
    // characters and take in nothing of the address set next.
    std::memset(unterminated.ProductText, 'P', sizeof unterminated.ProductText);
    std::strcpy(unterminated.ServerAddress, "10.0.0.9");
    ScannerListRecord long_host = record("Net", "");
    // The same for the host field, with text in InstanceTail that must not turn up in the row.
    std::memset(long_host.ServerHostName, 'h', sizeof long_host.ServerHostName);
    std::strcpy(long_host.InstanceTail, "tail");
    // The flag decides whether the host is shown, not the presence of one: the same record gives
    // "Shared One  scanhost" as a network row and "Shared One  " as a local one. The two blanks
    // stay even when nothing follows.
    const struct {
        ScannerListRecord record;
        bool network;
        std::string text;
    } cases[] = {
        {record("Lumora 900"), false, "Lumora 900  "},
        {record("Shared One", "scanhost"), true, "Shared One  scanhost"},
        {record("Shared One", "scanhost"), false, "Shared One  "},
        // A field without its terminator ends at the field's end.
        {unterminated, false, std::string(32, 'P') + "  "},
        {long_host, true, "Net  " + std::string(32, 'h')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooserRowText(c.record, c.network), c.text) << c.text;
}

TEST_F(Chooser, ListsTheLocalThenTheNetworkScanners) {
    std::vector<std::string> local_rows, network_rows;
    Step([&](QVgDlgChooser& d) {
        local_rows = Rows(d);
        // Sends the page the message a click on button 1019 would: the control's id in the low
        // word and BN_CLICKED in the high word. Being sent and not posted, it is handled before
        // the rows are read again.
        platform::SendMessageA(d.ScannerPage()->GetSafeHwnd(), WM_COMMAND, MAKELONG(1019, BN_CLICKED),
                               reinterpret_cast<LPARAM>(Item(d.ScannerPage(), 1019)));
        network_rows = Rows(d);
    });
    EXPECT_EQ(Run(IDCANCEL), IDCANCEL);
    // A window caption shows an ampersand as it stands, unlike a menu or button text, where it
    // marks the access key.
    EXPECT_EQ(platform::responder_log().front().caption.find('&'), std::string::npos);
    EXPECT_EQ(local_rows, (std::vector<std::string>{"Lumora 900  ", "Lumora 2400  ", "Tessaro Flat  "}));
    EXPECT_EQ(network_rows, std::vector<std::string>{"Shared One  scanhost"});
    EXPECT_TRUE(m_host.opens.empty());
    EXPECT_EQ(m_host.lists_out, 0);  // every list went back
}

TEST_F(Chooser, OkOpensTheClickedRowAndNeverOnePastTheList) {
    // A click as the list view reports it: the row under the pointer.
    auto click = [](QVgDlgChooser& d, int row) { d.ScannerPage()->OnListClick(row); };
    auto show_network = [](QVgDlgChooser& d) { d.ScannerPage()->OnShowNetwork(); };
    // A row that is not in the list shown falls back to the first: row -1, row 7 of three, or row
    // 2 carried over to a network list of one, which opens "Shared One". Only an empty list opens
    // nothing.
    const struct {
        const char* name;
        std::function<void(QVgDlgChooser&)> action;
        bool empty_lists;
        std::vector<std::string> opened;
    } cases[] = {
        {"no click", [](QVgDlgChooser&) {}, false, {"Lumora 900"}},
        {"second row", [&](QVgDlgChooser& d) { click(d, 1); }, false, {"Lumora 2400"}},
        {"click on no row", [&](QVgDlgChooser& d) { click(d, 2); click(d, -1); }, false, {"Lumora 900"}},
        {"row past the end", [&](QVgDlgChooser& d) { click(d, 7); }, false, {"Lumora 900"}},
        {"shorter network list", [&](QVgDlgChooser& d) { click(d, 2); show_network(d); }, false, {"Shared One"}},
        {"nothing found", [](QVgDlgChooser&) {}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.opens.clear();
        // The local list is not filled again, so a case that empties it has to stay the last in
        // the table.
        if (c.empty_lists)
            m_host.local.clear();
        Step(c.action);
        // The dialog ends with IDOK even when there was no scanner to open, so the result alone
        // does not tell whether an open took place.
        EXPECT_EQ(Run(IDOK), IDOK);
        EXPECT_EQ(Opened(), c.opened);
        EXPECT_EQ(m_host.lists_out, 0);
    }
}

TEST_F(Chooser, EnterAndEscapeCancelOnlyOnTheUserPage) {
    const struct {
        int tab;
        int control;
        UINT key;
        bool ends;
    } cases[] = {
        {0, 1026, VK_RETURN, false}, {0, 1026, VK_ESCAPE, false}, {0, 1019, VK_RETURN, false},
        {1, 1031, VK_RETURN, true},  {1, 1030, VK_ESCAPE, true}, {1, 1030, VK_RETURN, true}, {1, 1031, VK_ESCAPE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.control) + " key " + std::to_string(c.key));
        m_host.opens.clear();
        Step([&](QVgDlgChooser& d) {
            SelectTab(d, c.tab);
            platform::CWnd* page = c.tab == 0 ? static_cast<platform::CWnd*>(d.ScannerPage()) : d.UserPage();
            // The key as the focused control receives it.
            const HWND control = Item(page, c.control);
            platform::SetFocus(control);
            // Posted, so that the key passes through the dialog's message loop, where Enter and
            // Escape can end the dialog. A sent message would go straight to the control.
            platform::PostMessageA(control, WM_KEYDOWN, c.key, 0);
            platform::PostMessageA(control, WM_KEYUP, c.key, 0);
        });
        // A dialog still open after the key takes the scripted OK.
        const INT_PTR result = Run(IDOK);
        // When the key ended the dialog the scripted OK was not used up, and it would answer the
        // next case's dialog.
        platform::responder_clear();
        EXPECT_EQ(result == IDCANCEL, c.ends);
        // Where the key ended nothing, the scripted OK opened the first scanner. No opens at all
        // therefore means that the key cancelled.
        EXPECT_EQ(m_host.opens.empty(), c.ends);
    }
}

TEST_F(Chooser, UserPageStartsFromThePreferencesOrTheDefaultAccount) {
    // Read access for the group alone, 0640, is as much a reason to refuse the password as 0644.
    // The user name is still taken from such a file. In the last case the user has no password
    // stored, and the default account's password must not be filled in for it.
    const struct {
        const char* file;
        mode_t mode;
        std::string user, password;
        bool warned;
    } cases[] = {
        {"", 0600, "Hoven", "Hoven", false},
        {"[Setting]\nChooserUser=anna\n", 0600, "anna", "", false},
        {"[Setting]\nChooserUser=anna\nChooserPassword=s3cret\n", 0600, "anna", "s3cret", false},
        // Others may read the file: its password is not taken.
        {"[Setting]\nChooserUser=anna\nChooserPassword=s3cret\n", 0644, "anna", "", true},
        {"[Setting]\nChooserUser=anna\nChooserPassword=s3cret\n", 0640, "anna", "", true},
        // A site's default network account, under the same rule; a user of
        // the preferences' own comes first.
        {"[Setting]\nDefaultNetworkUser=scanroom\nDefaultNetworkPassword=s3cret\n", 0600, "scanroom", "s3cret",
         false},
        {"[Setting]\nDefaultNetworkUser=scanroom\nDefaultNetworkPassword=s3cret\n", 0644, "scanroom", "", true},
        {"[Setting]\nChooserUser=anna\nDefaultNetworkUser=scanroom\nDefaultNetworkPassword=s3cret\n", 0600,
         "anna", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " mode " + std::to_string(c.mode));
        Write(c.file, c.mode);
        std::string user, password;
        // Both values are copied out while the dialog exists; after Run there is no page left to
        // ask.
        Step([&](QVgDlgChooser& d) {
            user = d.GetUserName();
            password = d.GetPassword();
        });
        // Capturing starts just before the dialog runs, so the text checked is what the chooser
        // says in this case.
        testing::internal::CaptureStderr();
        Run(IDCANCEL);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(password, c.password);
        EXPECT_EQ(said.find("other users can read") != std::string::npos, c.warned) << said;
        // Checked in every case: the warning may tell about the file but must not repeat the
        // password.
        EXPECT_EQ(said.find("s3cret"), std::string::npos);
    }
}

TEST_F(Chooser, TheOpenGetsTheLogInCutAndLosesItWiped) {
    // Longer than the block's name field takes: of the 40 characters 31 arrive, and index 31 holds
    // the terminator.
    const std::string long_name(40, 'u');
    // One open that succeeds and one that is refused, as the block has to be wiped and detached on
    // both paths.
    const struct {
        int open_result;
    } cases[] = {{1}, {0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.open_result);
        m_host.opens.clear();
        m_released.clear();
        m_host.open_result = c.open_result;
        Step([&](QVgDlgChooser& d) {
            platform::SetWindowTextA(Item(d.UserPage(), 1030), long_name.c_str());
            platform::SetWindowTextA(Item(d.UserPage(), 1031), "pw");
        });
        Run(IDOK);
        ASSERT_EQ(m_host.opens.size(), 1u);
        ASSERT_TRUE(m_host.opens[0].had_block);
        EXPECT_EQ(std::string(m_host.opens[0].block.UserName), long_name.substr(0, 31));
        EXPECT_EQ(m_host.opens[0].block.UserName[31], '\0');
        EXPECT_EQ(std::string(m_host.opens[0].block.Password), "pw");
        // Exactly one release, and the block was zero by then. A second release or one with text
        // left in it would change this list.
        EXPECT_EQ(m_released, std::vector<bool>{true});
        // EXPECT_EQ takes its arguments by reference, which cannot bind to a field of a packed
        // record, hence the copy. The record must not keep pointing at a block that has been
        // freed.
        const CredentialBlock* attached = m_host.chosen.Credentials;  // packed: by value
        EXPECT_EQ(attached, nullptr);
    }
}

TEST_F(Chooser, DoubleClickShowsTheScannerAndLeavesNoneOpen) {
    // The double click opens row 1, shows its information and closes it again, all before the
    // scripted Cancel ends the dialog.
    Step([](QVgDlgChooser& d) { d.ScannerPage()->OnListDoubleClick(1); });
    EXPECT_EQ(Run(IDCANCEL), IDCANCEL);
    EXPECT_EQ(Opened(), std::vector<std::string>{"Lumora 2400"});
    EXPECT_EQ(m_host.information_shown, 1);
    EXPECT_TRUE(m_host.shown_while_open);
    EXPECT_FALSE(m_host.scanner_open);
    // Showing information needs an open too, so the log-in block has to be wiped on this path as
    // well.
    EXPECT_EQ(m_released, std::vector<bool>{true});
}

TEST_F(Chooser, RefreshListsAgainOnlyFromTheScannerTab) {
    // Opening the dialog asks for the list once. Refresh adds a second request on the scanner tab,
    // 1 + 1 = 2, and none on the user tab.
    const struct {
        int tab;
        int requests;
    } cases[] = {{0, 2}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        m_host.list_requests = 0;
        Step([&](QVgDlgChooser& d) {
            SelectTab(d, c.tab);
            // Button 1036 belongs to the dialog itself, so its click goes there and not to a page;
            // the dialog then decides by the selected tab.
            platform::SendMessageA(d.GetSafeHwnd(), WM_COMMAND, MAKELONG(1036, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(platform::GetDlgItem(d.GetSafeHwnd(), 1036)));
        });
        Run(IDCANCEL);
        EXPECT_EQ(m_host.list_requests, c.requests);
        EXPECT_EQ(m_host.lists_out, 0);
    }
}

}  // namespace
}  // namespace twain_test

namespace twain_test {
namespace {

// The chooser command of the loaded data source: what the engine answers
// to the open reaches the user, and the log-in block goes every time.
class ChooserCommand : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes(true, true);
        world().scanners_listed = 2;
        // The fakes and the number of listed scanners are in place before the source is loaded and
        // opened, so that it meets them from the start.
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        // Drops whatever loading and opening logged, because the test takes the first entry for
        // the chooser.
        platform::responder_clear();
        CredentialAttachment::set_release_observer([this](const CredentialBlock& block) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
            m_released.push_back(std::all_of(bytes, bytes + sizeof block, [](unsigned char b) { return b == 0; }));
        });
    }
    void TearDown() override {
        CredentialAttachment::set_release_observer(nullptr);
        platform::responder_clear();
        SourceFixture::TearDown();
    }
    std::vector<bool> m_released;
};

TEST_F(ChooserCommand, ARefusedLogInIsReportedAndTheBlockFreed) {
    const struct {
        int status;
        bool reported;
    } cases[] = {{0, false}, {-63, true}, {-62, true}, {-64, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        platform::responder_clear();
        m_released.clear();
        world().engine_choose_status = c.status;
        // The counter runs on through the cases, so it is compared with its value from before the
        // command.
        const int calls = world().engine_choose_calls;
        platform::responder_script(platform::responder_kind::kDialog, IDOK);
        EXPECT_EQ(platform::SendMessageA(GetControlWindow()->GetSafeHwnd(), WM_COMMAND, 401, 0), 1);
        EXPECT_GT(world().engine_choose_calls, calls);
        const auto log = platform::responder_log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().detail, "406");  // the chooser itself
        // The chooser is the first entry, so a second one is the message about the refusal. Status
        // 0 must leave the log at one entry.
        EXPECT_EQ(log.size() > 1, c.reported);
        EXPECT_EQ(m_released, std::vector<bool>{true});
        // The record is packed: read its pointer by value, never bind to it.
        const CredentialBlock* attached = GetControlWindow()->GetChosenScanner().Credentials;
        EXPECT_EQ(attached, nullptr);
    }
}

}  // namespace
}  // namespace twain_test
