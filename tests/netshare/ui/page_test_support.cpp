/*
 * Resets the state that tests in one process share and drives the windows through messages, as a
 * user would. Setup loads the texts before it creates the host window, and teardown destroys the
 * windows before it clears input, responder and text table. Clicks are injected at screen
 * positions and then pumped, so their effects are in place when a click helper returns. A modal
 * dialog blocks the click that opens it, so its step and its answer have to be scripted before
 * that click.
 */
#include "tests/netshare/ui/page_test_support.h"

#include <mutex>

#include "netshare/loc_text.h"
#include "netshare/password_entry.h"
#include "netshare/text_ids.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/twain/text/text_table.h"

namespace netshare_ui_test {

void PageTest::SetUp() {
    // Cleared here as well as in TearDown, because a test of another fixture may have run before
    // this one.
    platform::responder_clear();
    platform::reset_input_state();
    // Clearing has to come first: after the two steps that fill the table it would wipe the
    // program strings and the loaded texts.
    text::shared_text_table().clear();
    netshare::register_program_strings();
    // The file must lie in the private folder before Load runs. A failed ASSERT in SetUp keeps the
    // test body from running.
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + netshare::kLocalisationFileName,
                                 netshare::kLocalisationFileName));
    netshare::CLocText texts;
    ASSERT_EQ(texts.Load(), 1);
    ASSERT_TRUE(m_host.CreateEx(0, platform::AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE,
                                platform::CRect(0, 0, 700, 500), nullptr, 0));
}

void PageTest::TearDown() {
    // This also takes down a dialog left open by a failed test. The fixture's window objects
    // outlive their windows, as members are destroyed after TearDown.
    for (HWND h : platform::top_level_windows())
        platform::DestroyWindow(h);
    pump();
    platform::reset_input_state();
    platform::responder_clear();
    text::shared_text_table().clear();
}

void PageTest::pump() {
    MSG m;
    // The bound keeps a window that goes on posting messages from hanging the test. It is checked
    // before PeekMessageA, so no message is taken off the queue and then dropped.
    for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        // A message consumed by pre-translation must not be dispatched too, or one key press would
        // act twice.
        if (platform::walk_pre_translate_tree(&m))
            continue;
        platform::TranslateMessage(&m);
        platform::DispatchMessageA(&m);
    }
}

void PageTest::click_client(HWND window, POINT point) {
    // The point is a by-value copy, so the caller's client coordinates stay unchanged.
    platform::ClientToScreen(window, &point);
    platform::inject_left_click(point.x, point.y);
    pump();
}

void PageTest::click_item(HWND dialog, int id) {
    const HWND item = platform::GetDlgItem(dialog, id);
    // ASSERT leaves only this helper; the calling test goes on after the failure is recorded.
    ASSERT_NE(item, nullptr) << id;
    RECT r{};
    platform::GetClientRect(item, &r);
    click_client(item, POINT{r.right / 2, r.bottom / 2});
}

std::string PageTest::item_text(HWND dialog, int id) {
    char buffer[260] = "";
    platform::GetWindowTextA(platform::GetDlgItem(dialog, id), buffer, sizeof buffer);
    return buffer;
}

bool PageTest::item_enabled(HWND dialog, int id) {
    return platform::IsWindowEnabled(platform::GetDlgItem(dialog, id)) != FALSE;
}

void PageTest::type_into(HWND dialog, int id, const std::string& text) {
    // Unlike the click helpers this does not pump; a caller that needs the queue emptied calls
    // pump itself.
    platform::SetFocus(platform::GetDlgItem(dialog, id));
    platform::inject_text(text.c_str());
}

void PageTest::script_dialog_step(std::function<void(HWND)> action) {
    platform::ResponderStep step;
    step.action = std::move(action);
    platform::responder_script_step(platform::responder_kind::kDialog, step);
}

void PageTest::script_dialog_answer(int answer) {
    platform::responder_script(platform::responder_kind::kDialog, answer);
}

std::vector<std::string> PageTest::box_texts() {
    std::vector<std::string> out;
    for (const platform::ResponderRecord& r : platform::responder_log())
        if (r.kind == platform::responder_kind::kMessageBox)
            out.push_back(r.text);
    return out;
}

std::string PageTest::everything_logged() {
    std::string out;
    // One line per record, with the four parts parted by bars, so a test can search the whole log
    // for a text.
    for (const platform::ResponderRecord& r : platform::responder_log())
        out += r.kind + "|" + r.caption + "|" + r.text + "|" + r.detail + "\n";
    return out;
}

netshare::UserRecord test_account(const std::string& name, const std::string& password, uint16_t permissions) {
    netshare::UserRecord user;
    netshare::set_field(user.user_name, sizeof user.user_name, name);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(netshare::make_digest_entry(password, user.password, 4));
    user.permissions = permissions;
    return user;
}

netshare::ScannerRecord test_scanner(const std::string& name, const std::string& id,
                                     std::vector<std::string> sharing) {
    netshare::ScannerRecord record;
    netshare::set_field(record.name, sizeof record.name, name);
    netshare::set_field(record.id_text, sizeof record.id_text, id);
    record.sharing_list = std::move(sharing);
    return record;
}

std::vector<std::string> user_names(netshare::SharedState& state) {
    // The names are copied out under the lock, so the caller compares them without it. The caller
    // must not hold the lock already, as std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(state.lock);
    std::vector<std::string> names;
    for (const netshare::UserRecord& user : state.users)
        names.push_back(netshare::field_text(user.user_name, sizeof user.user_name));
    return names;
}

}  // namespace netshare_ui_test
