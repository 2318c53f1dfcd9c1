#include "platform/win/responder.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class ResponderTest : public testing::Test {
protected:
    void SetUp() override {
        platform::responder_clear();
        platform::responder_set_launches(false);
    }
    void TearDown() override {
        platform::responder_clear();
        platform::responder_set_launches(true);
    }
};

struct DefaultCase {
    UINT style;
    int expected;
};

TEST_F(ResponderTest, UnscriptedBoxesGiveTheDefaultButton) {
    const DefaultCase cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        EXPECT_EQ(platform::MessageBoxA(nullptr, "t", "c", c.style), c.expected);
    }
}

TEST_F(ResponderTest, LogsEveryRequestWithItsThread) {
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    platform::MessageBoxA(owner, "Scanner not found", "Ventora", MB_OK | MB_ICONHAND);
    std::thread worker([] { platform::MessageBeep(static_cast<UINT>(-1)); });
    const std::thread::id worker_id = worker.get_id();
    worker.join();
    const auto log = platform::responder_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, "MessageBox");
    EXPECT_EQ(log[0].text, "Scanner not found");
    EXPECT_EQ(log[0].caption, "Ventora");
    EXPECT_EQ(log[0].style, MB_OK | MB_ICONHAND);
    EXPECT_EQ(log[0].owner, owner);
    EXPECT_EQ(log[0].thread, std::this_thread::get_id());
    EXPECT_EQ(log[1].kind, "MessageBeep");
    EXPECT_EQ(log[1].style, 0xFFFFFFFFu);
    EXPECT_EQ(log[1].thread, worker_id);
}

TEST_F(ResponderTest, ScriptedAnswersQueuePerKind) {
    platform::responder_script("MessageBox", IDCANCEL);
    platform::responder_script("MessageBox", IDRETRY);
    platform::responder_script("WinExec", 33);
    EXPECT_EQ(platform::WinExec("separate.exe", 1), 33u);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "a", "", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "b", "", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "c", "", MB_OKCANCEL), IDOK);
    EXPECT_LE(platform::WinExec("separate.exe", 1), 31u);
}

TEST_F(ResponderTest, StrictModeCountsUnscriptedRequests) {
    static int handled = 0;
    handled = 0;
    platform::responder_set_unscripted_handler([](const platform::ResponderRecord&) { ++handled; });
    platform::responder_set_strict(true);
    platform::responder_script("MessageBox", IDOK);
    platform::MessageBoxA(nullptr, "scripted", "", MB_OK);
    platform::MessageBeep(MB_OK);  // a beep asks nothing
    platform::MessageBoxA(nullptr, "unscripted", "", MB_OK);
    const HINSTANCE help = platform::ShellExecuteA(nullptr, "open", "/x/help.html", nullptr, nullptr, 1);
    EXPECT_GT(reinterpret_cast<intptr_t>(help), 32);
    EXPECT_EQ(platform::responder_unscripted_count(), 2u);
    EXPECT_EQ(handled, 2);
    platform::responder_set_unscripted_handler(nullptr);
    const auto log = platform::responder_log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[3].kind, "ShellExecute");
    EXPECT_EQ(log[3].text, "/x/help.html");
    EXPECT_EQ(log[3].caption, "open");
}

}  // namespace

namespace {

// Headless, a box is also one line on standard error, written once as it is
// shown, and the responder still answers it; a presenter that shows the box
// to a person keeps standard error quiet.
TEST_F(ResponderTest, HeadlessBoxesAreOneLineOnStandardError) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::MessageBoxA(nullptr, "Device busy.\nTry again later.", "Tessaro", MB_OKCANCEL), IDOK);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "No caption", "", MB_OK), IDOK);
    platform::responder_set_presenter_active(true);
    EXPECT_EQ(platform::MessageBoxA(nullptr, "Seen on the display", "Tessaro", MB_OK), IDOK);
    platform::responder_set_presenter_active(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tessaro: Device busy. Try again later.\nNo caption\n");
    EXPECT_EQ(platform::responder_log().size(), 3u);
}

}  // namespace
