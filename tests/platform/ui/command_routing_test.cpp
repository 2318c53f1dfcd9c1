// Command routing in the class layer: a frame offers a command to its
// active view, then itself, then the application; a dialog to itself, its
// OK and Cancel, then the application; what no object takes climbs the
// parent chain; table entries match by id, range and notification code.
#include <string>
#include <vector>

#include "control_test_support.h"
#include "platform/ui/dialog.h"
#include "platform/win/responder.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr UINT kViewOnly = 32801;
constexpr UINT kViewAndFrame = 32802;
constexpr UINT kFrameAndApp = 32803;
constexpr UINT kAppOnly = 32804;
constexpr UINT kNobody = 32805;

std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

class Target {
public:
    template <typename T>
    static void handle(T& target, const char* who, std::initializer_list<UINT> ids) {
        for (UINT id : ids)
            target.add(id, [who, id] { calls().push_back(std::string(who) + " " + std::to_string(id)); });
    }
};

class View : public CWnd {
public:
    void add(UINT id, std::function<void()> h) { on_command(id, std::move(h)); }
};

class Frame : public CFrameWnd {
public:
    void add(UINT id, std::function<void()> h) { on_command(id, std::move(h)); }
};

class App : public CWinApp {
public:
    App() : CWinApp("Routing") {}
    void add(UINT id, std::function<void()> h) { on_command(id, std::move(h)); }
};

class Panel : public CWnd {
public:
    void add_notification(UINT id, int code, std::function<void()> h) { on_command(id, std::move(h), code); }
    void add_range(UINT first, UINT last, std::function<void(UINT)> h) { on_command_range(first, last, std::move(h)); }
};

class CommandRouting : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        calls().clear();
    }
    void TearDown() override {
        calls().clear();
        UiTest::TearDown();
    }
};

TEST_F(CommandRouting, AFrameOffersTheActiveViewThenItselfThenTheApplication) {
    App app;
    Frame frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(10, 10, 400, 300)));
    View view;  // a view that never gets a window still takes commands
    Target::handle(view, "view", {kViewOnly, kViewAndFrame});
    Target::handle(frame, "frame", {kViewAndFrame, kFrameAndApp});
    Target::handle(app, "app", {kFrameAndApp, kAppOnly});
    frame.SetActiveView(&view);
    struct Case {
        UINT id;
        const char* taken_by;  // empty: nobody
        BOOL handled;
    };
    const Case cases[] = {
        {kViewOnly, "view", TRUE},
        {kViewAndFrame, "view", TRUE},
        {kFrameAndApp, "frame", TRUE},
        {kAppOnly, "app", TRUE},
        {kNobody, "", FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        calls().clear();
        frame.SendMessage(WM_COMMAND, MAKELONG(c.id, 0), 0);
        const std::vector<std::string> expected =
            *c.taken_by ? std::vector<std::string>{std::string(c.taken_by) + " " + std::to_string(c.id)}
                        : std::vector<std::string>{};
        EXPECT_EQ(calls(), expected);
        // Asked only whether someone would: nothing runs.
        calls().clear();
        int info = 0;
        EXPECT_EQ(frame.OnCmdMsg(c.id, 0, nullptr, &info), c.handled);
        EXPECT_TRUE(calls().empty());
    }
    // Without an active view the frame is first.
    frame.SetActiveView(nullptr);
    calls().clear();
    frame.SendMessage(WM_COMMAND, MAKELONG(kViewAndFrame, 0), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"frame 32802"}));
}

TEST_F(CommandRouting, AnUntakenCommandClimbsTheParentChainToTheFrame) {
    Frame frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(10, 10, 400, 300)));
    Target::handle(frame, "frame", {kFrameAndApp});
    Panel panel;
    ASSERT_TRUE(panel.Create(AfxRegisterWndClass(0), "", WS_VISIBLE, CRect(0, 0, 200, 100), &frame, 7));
    std::vector<UINT> range_ids;
    panel.add_range(2000, 2009, [&](UINT id) { range_ids.push_back(id); });
    panel.add_notification(3000, EN_UPDATE, [] { calls().push_back("panel update"); });
    HWND button = CreateWindowExA(0, WC_BUTTON, "Go", WS_CHILD | WS_VISIBLE, 4, 4, 60, 20, panel.GetSafeHwnd(),
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFrameAndApp)), nullptr, nullptr);
    // A click on a button of the panel: the panel has no entry, the frame has.
    SendMessageA(panel.GetSafeHwnd(), WM_COMMAND, MAKELONG(kFrameAndApp, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ(calls(), (std::vector<std::string>{"frame 32803"}));
    // Ranges take each id of theirs; codes must match unless any code is asked.
    calls().clear();
    for (UINT id : {1999u, 2000u, 2005u, 2009u, 2010u})
        panel.SendMessage(WM_COMMAND, MAKELONG(id, 0), 0);
    EXPECT_EQ(range_ids, (std::vector<UINT>{2000, 2005, 2009}));
    panel.SendMessage(WM_COMMAND, MAKELONG(3000, EN_CHANGE), 0);
    EXPECT_TRUE(calls().empty());
    panel.SendMessage(WM_COMMAND, MAKELONG(3000, EN_UPDATE), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"panel update"}));
}

class RoutedDialog : public CDialog {
public:
    RoutedDialog() : CDialog(385, nullptr) {}
    void add(UINT id, std::function<void()> h) { on_command(id, std::move(h), kAnyCode); }
    int oks = 0;
    void OnOK() override { ++oks; }
};

TEST_F(CommandRouting, ADialogOffersItselfItsOkAndCancelThenTheApplication) {
    App app;
    RoutedDialog dialog;
    ASSERT_TRUE(dialog.Create(385));
    Target::handle(dialog, "dialog", {kViewOnly});
    Target::handle(app, "app", {kViewOnly, kAppOnly, static_cast<UINT>(IDOK)});
    dialog.SendMessage(WM_COMMAND, MAKELONG(kViewOnly, 5), 0);  // any code for this entry
    dialog.SendMessage(WM_COMMAND, MAKELONG(kAppOnly, 0), 0);
    dialog.SendMessage(WM_COMMAND, MAKELONG(IDOK, BN_CLICKED), 0);  // the dialog's OK, not the application's
    EXPECT_EQ(calls(), (std::vector<std::string>{"dialog 32801", "app 32804"}));
    EXPECT_EQ(dialog.oks, 1);
}

}  // namespace
}  // namespace ui_test
