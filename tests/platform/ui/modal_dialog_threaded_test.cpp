// A modal dialog's loop delivers what other threads send it while it runs:
// a posted message and a timer armed from a worker.
#include <atomic>
#include <thread>

#include "platform/ui/dialog.h"
#include "platform/win/responder.h"
#include "tests/platform/ui/ui_test_support.h"

namespace {

using namespace platform;

constexpr UINT kWorkDone = WM_APP + 7;
constexpr UINT_PTR kWorkerTimer = 5;

class WorkerFedDialog : public CDialog {
public:
    WorkerFedDialog() : CDialog(385, nullptr) {}
    int posts = 0;
    LPARAM posted_value = 0;
    int ticks = 0;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kWorkDone) {
            ++posts;
            posted_value = lParam;
            return 0;
        }
        return CDialog::WindowProc(msg, wParam, lParam);
    }
    void OnTimer(UINT_PTR id) override {
        if (id == kWorkerTimer && ++ticks == 2)
            KillTimer(id);
    }
};

class ThreadedModal : public ui_test::UiTest {
protected:
    void TearDown() override {
        responder_clear();
        UiTest::TearDown();
    }
};

TEST_F(ThreadedModal, PostsAndTimersFromAWorkerArriveInsideTheLoop) {
    WorkerFedDialog dialog;
    std::thread worker;
    std::atomic<bool> posted{false};
    responder_script_step(responder_kind::kDialog,
                          ResponderStep{[&](HWND self) {
                                            worker = std::thread([self, &posted] {
                                                SetTimer(self, kWorkerTimer, 20, nullptr);  // armed on the owner's queue
                                                posted = PostMessageA(self, kWorkDone, 0, 0x5A17) != FALSE;
                                            });
                                        },
                                        [&](HWND) { return dialog.posts == 1 && dialog.ticks == 2; }, 10000});
    responder_script(responder_kind::kDialog, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    worker.join();
    EXPECT_TRUE(posted);
    EXPECT_EQ(dialog.posts, 1);
    EXPECT_EQ(dialog.posted_value, 0x5A17);
    EXPECT_EQ(dialog.ticks, 2);
}

}  // namespace
