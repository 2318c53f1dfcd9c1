// Accounts edited on the Manage page count for the next login over
// loopback at once, while the scan server's thread runs: an added account
// logs in, and after Modify the new password does and the old one does
// not.
#include <gtest/gtest.h>

#include <mutex>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/loc_text.h"
#include "netshare/ui/manage_users_page.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "tests/netshare/scan_server_fixture.h"

namespace {

using namespace netshare;
using namespace netshare_test;

constexpr int32_t kUnknownUser = -62;
constexpr int32_t kWrongPassword = -63;

class LoginAfterEdits : public ScanServerFixture {
protected:
    void SetUp() override {
        // The base fixture goes first, since the steps below use the state it fills, such as
        // scanner 0.
        ScanServerFixture::SetUp();
        platform::responder_clear();
        CLocText texts;
        ASSERT_EQ(texts.Load(), 1);
        {
            std::lock_guard<std::mutex> lock(m_state.lock);
            // "Dora" is put on the sharing list before she has an account, so the first login
            // fails for want of the account and the later ones need no change to the list.
            m_state.scanners[0].sharing_list.push_back("Dora");
        }
        ASSERT_TRUE(m_host.CreateEx(0, platform::AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE,
                                    platform::CRect(0, 0, 700, 500), nullptr, 0));
        m_page.SetUsers(m_state);
        m_page.SetScanners(m_state);
        m_page.set_digest_cost(4);
        ASSERT_TRUE(m_page.Create(kManageUsersTemplate, &m_host));
    }
    void TearDown() override {
        // The windows go before the base fixture is torn down, while the state handed to the page
        // is still in place.
        for (HWND h : platform::top_level_windows())
            platform::DestroyWindow(h);
        platform::responder_clear();
        platform::reset_input_state();
        ScanServerFixture::TearDown();
    }
    // One session: the open's status; a session that opened is released.
    int32_t login(const std::string& user, const std::string& password) {
        // The count is read before connecting, so that the end of this session can be told from
        // those of earlier ones.
        const uint32_t before = m_server->sessions_ended();
        Client client;
        if (!client.connect(port()))
            return -2000;
        // A status of 0 means the session opened. The -2000 above marks a failed connection and
        // differs from both login errors.
        const int32_t result = client.open(m_firewire, user, password, data_port());
        if (result == 0)
            EXPECT_EQ(client.simple(net::wire::ReleaseScannerObject), std::optional<int32_t>(0));
        EXPECT_TRUE(session_ended_after(before));
        return result;
    }
    static void fill(std::initializer_list<std::pair<int, const char*>> fields) {
        platform::ResponderStep step;
        // The array behind an initializer_list ends with the caller's statement, but the action
        // runs later, when command opens the dialog. The vector captured by value keeps the pairs
        // alive until then.
        const std::vector<std::pair<int, const char*>> copy(fields);
        step.action = [copy](HWND dialog) {
            for (const auto& field : copy)
                platform::SetDlgItemTextA(dialog, field.first, field.second);
        };
        platform::responder_script_step(platform::responder_kind::kDialog, step);
        platform::responder_script(platform::responder_kind::kDialog, IDOK);
    }
    void command(int id) {
        // SendMessageA returns after the command is handled, modal dialog included, so fill must
        // be called before command.
        platform::SendMessageA(m_page.GetSafeHwnd(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    }

    platform::CWnd m_host;
    CManageUsersPage m_page;
};

TEST_F(LoginAfterEdits, AddedAndModifiedAccountsCountForTheNextLogin) {
    EXPECT_EQ(login("Dora", "first-pw"), kUnknownUser);
    fill({{1070, "Dora"}, {1071, "first-pw"}, {1072, "first-pw"}});
    command(1041);  // Add
    EXPECT_EQ(login("Dora", "first-pw"), 0);
    // Modify works on the marked row. Rows count from zero, so this is the fourth, and the logins
    // below show it to be Dora's.
    m_page.user_list().SetSelectionMark(3);
    // Field 1073 gets the password in force, the other two the new one twice.
    fill({{1073, "first-pw"}, {1039, "second-pw"}, {1040, "second-pw"}});
    command(1043);  // Modify
    // The error is now kWrongPassword and not kUnknownUser: the account is still found, and only
    // its password has changed.
    EXPECT_EQ(login("Dora", "first-pw"), kWrongPassword);
    EXPECT_EQ(login("Dora", "second-pw"), 0);
}

}  // namespace
