// Modal dialogs in their own loop: a refused OK keeps the dialog open, its
// timers fire, injected input reaches its controls and not its disabled
// owner, a dialog opened from a dialog ends first, and a quit ends the run.
#include <string>
#include <vector>

#include "control_test_support.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/win/responder.h"

using namespace platform;

namespace ui_test {
namespace {

constexpr int kEditId = 1001;
constexpr int kCheckId = 1002;
constexpr int kInnerId = 1003;
constexpr UINT_PTR kTimerId = 99;
constexpr int kTemplateOkId = 22000;  // the default button of the template

std::string text_of(HWND hwnd) {
    char buffer[64] = "";
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

// A dialog on the error template with an edit that must hold a number from
// 1 to 99 for OK, a check box, and a button that opens another dialog.
class NumberDialog : public CDialog {
public:
    explicit NumberDialog(CWnd* parent, UINT templateId = 385) : CDialog(templateId, parent) {}

    bool refuse_cancel = false;
    bool warn = false;  // a refused OK says why in a message box
    UINT timer_ms = 0;
    int ticks = 0;
    int value = 0;
    int checked = -1;
    int oks_refused = 0;
    NumberDialog* inner = nullptr;  // opened by the inner button
    std::vector<std::string>* order = nullptr;
    int depth_seen = 0;

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const HWND self = GetSafeHwnd();
        // Along the button row, clear of the template's group boxes.
        CreateWindowExA(0, WC_EDIT, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 100, 181, 80, 20, self,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kEditId)), nullptr, nullptr);
        CreateWindowExA(0, WC_BUTTON, "Keep", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 190, 181, 60, 20, self,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kCheckId)), nullptr, nullptr);
        CreateWindowExA(0, WC_BUTTON, "More", WS_CHILD | WS_VISIBLE, 260, 181, 60, 20, self,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(kInnerId)), nullptr, nullptr);
        if (timer_ms != 0)
            SetTimer(kTimerId, timer_ms);
        return TRUE;
    }
    void OnOK() override {
        const int number = std::atoi(text_of(GetDlgItem(kEditId)->GetSafeHwnd()).c_str());
        if (number < 1 || number > 99) {
            ++oks_refused;  // stays open for a better value
            if (warn)
                MessageBoxA(GetSafeHwnd(), "Enter a number from 1 to 99.", "Range", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        value = number;
        checked = static_cast<int>(SendMessageA(GetDlgItem(kCheckId)->GetSafeHwnd(), BM_GETCHECK, 0, 0));
        CDialog::OnOK();
    }
    void OnCancel() override {
        if (!refuse_cancel)
            CDialog::OnCancel();
    }

protected:
    void OnTimer(UINT_PTR id) override {
        if (id == kTimerId)
            ++ticks;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) == kInnerId && HIWORD(wParam) == BN_CLICKED && inner != nullptr) {
            const INT_PTR result = inner->DoModal();
            if (order != nullptr)
                order->push_back("inner ended " + std::to_string(result));
            return TRUE;
        }
        if (LOWORD(wParam) == kTemplateOkId && HIWORD(wParam) == BN_CLICKED) {
            OnOK();
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

POINT centre_of(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

HWND item(HWND dialog, int id) {
    return GetDlgItem(dialog, id);
}

void type_number(HWND dialog, const char* text) {
    SetFocus(item(dialog, kEditId));
    SendMessageA(item(dialog, kEditId), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    inject_text(text);
}

// A step that acts inside the dialog's loop.
void act(std::function<void(HWND)> action) {
    responder_script_step(responder_kind::kDialog, ResponderStep{std::move(action), nullptr, 0});
}

// A step that lets the loop run until a condition holds.
void wait_for(std::function<bool(HWND)> until, uint64_t timeout_ms) {
    responder_script_step(responder_kind::kDialog, ResponderStep{nullptr, std::move(until), timeout_ms});
}

std::vector<ResponderRecord> dialog_records() {
    std::vector<ResponderRecord> out;
    for (const ResponderRecord& r : responder_log())
        if (r.kind == responder_kind::kDialog)
            out.push_back(r);
    return out;
}

class ModalDialogs : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        responder_clear();
        ASSERT_TRUE(owner.Attach(parent));
    }
    void TearDown() override {
        owner.Detach();
        responder_clear();
        ControlTest::TearDown();
    }
    CWnd owner;
};

TEST_F(ModalDialogs, ARefusedOkKeepsTheDialogOpenUntilTheValueIsGood) {
    NumberDialog dialog(&owner);
    dialog.warn = true;
    bool open_after_refusal = false;
    bool dialog_disabled_under_box = false;
    HWND box_owner = nullptr;
    responder_script_step(responder_kind::kMessageBox, ResponderStep{[&](HWND box) {
                                                                         box_owner = GetParent(box);
                                                                         dialog_disabled_under_box =
                                                                             !IsWindowEnabled(box_owner);
                                                                     },
                                                                     nullptr, 0});
    act([](HWND self) { type_number(self, "123"); });
    responder_script(responder_kind::kDialog, IDOK);  // refused: 123 is out of range
    act([&](HWND self) {
                              open_after_refusal = IsWindow(self) && IsWindowVisible(self) &&
                                                   text_of(item(self, kEditId)) == "123";
                              type_number(self, "42");
                          });
    responder_script(responder_kind::kDialog, IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(open_after_refusal);
    EXPECT_EQ(dialog.oks_refused, 1);
    EXPECT_NE(box_owner, nullptr);  // the dialog, gone by now
    EXPECT_NE(box_owner, parent);
    EXPECT_TRUE(dialog_disabled_under_box);
    EXPECT_EQ(dialog.value, 42);
    EXPECT_EQ(dialog_records().size(), 2u);  // asked twice
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(ModalDialogs, AnUnattendedDialogThatRefusesEndsAllTheSame) {
    struct Case {
        const char* name;
        const char* typed;
        bool refuse_cancel;
        INT_PTR result;
        size_t asked;
    };
    const Case cases[] = {
        {"OK taken", "7", false, IDOK, 1},
        {"OK refused, Cancel taken", "", false, IDCANCEL, 2},
        {"both refused, ended by the loop", "", true, IDCANCEL, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        responder_clear();
        NumberDialog dialog(&owner);
        dialog.refuse_cancel = c.refuse_cancel;
        const std::string typed = c.typed;
        act([typed](HWND self) { type_number(self, typed.c_str()); });
        EXPECT_EQ(dialog.DoModal(), c.result);
        const auto asked = dialog_records();
        EXPECT_EQ(asked.size(), c.asked);
        EXPECT_TRUE(IsWindowEnabled(parent));
    }
}

TEST_F(ModalDialogs, TimersOfTheDialogAndOfItsOwnerFireInsideTheLoop) {
    ScopedClock clock(ClockMode::Automatic);
    NumberDialog dialog(&owner);
    dialog.timer_ms = 250;
    SetTimer(parent, 7, 400, nullptr);
    const uint64_t start = Clock::now_ms();
    wait_for([&](HWND) { return dialog.ticks >= 3; }, 5000);
    responder_script(responder_kind::kDialog, IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.ticks, 3);
    EXPECT_EQ(Clock::now_ms() - start, 750u);  // three periods of the clock, no more
    const auto owner_timers = messages_of(parent, {WM_TIMER});
    EXPECT_EQ(owner_timers.size(), 1u);  // at 400: a disabled window still gets its timers
    KillTimer(parent, 7);
}

TEST_F(ModalDialogs, InjectedInputReachesTheControlsAndNotTheDisabledOwner) {
    NumberDialog dialog(&owner);
    bool owner_disabled = false;
    act([&](HWND self) {
                              owner_disabled = !IsWindowEnabled(parent);
                              const POINT box = centre_of(item(self, kCheckId));
                              inject_left_click(box.x, box.y);
                              type_number(self, "5");
                              inject_key(VK_RETURN);  // the default button: OK
                          });
    journal().clear();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(owner_disabled);
    EXPECT_EQ(dialog.value, 5);
    EXPECT_EQ(dialog.checked, BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_TRUE(dialog_records().empty());  // ended by its own keys: never asked

    // A click on the owner during the run goes nowhere near it.
    NumberDialog second(&owner);
    act([&](HWND self) {
        RECT mine{};
        GetWindowRect(self, &mine);
        MoveWindow(self, 500, 400, mine.right - mine.left, mine.bottom - mine.top, TRUE);  // off the owner
        inject_left_click(45, 35);
    });
    responder_script(responder_kind::kDialog, IDCANCEL);
    journal().clear();
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_TRUE(messages_of(parent, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
}

TEST_F(ModalDialogs, ADialogOpenedFromADialogEndsFirstAndFreesItsOwnerInTurn) {
    std::vector<std::string> order;
    NumberDialog outer(&owner);
    NumberDialog inner(&outer, 373);
    outer.inner = &inner;
    outer.order = &order;
    bool outer_disabled_inside = false, owner_disabled_inside = false;
    HWND outer_window = nullptr;
    int depth_inside = 0;
    // The outer run clicks its More button; the inner run, asked next, notes
    // what it sees and is confirmed; then the outer run is cancelled.
    act([](HWND self) {
                              const POINT more = centre_of(item(self, kInnerId));
                              inject_left_click(more.x, more.y);
                          });
    act([&](HWND self) {
                              outer_window = outer.GetSafeHwnd();
                              outer_disabled_inside = !IsWindowEnabled(outer_window);
                              owner_disabled_inside = !IsWindowEnabled(parent);
                              depth_inside = ModalLoop::depth();
                              type_number(self, "12");
                          });
    responder_script(responder_kind::kDialog, IDOK);
    responder_script(responder_kind::kDialog, IDCANCEL);
    const INT_PTR result = outer.DoModal();
    order.push_back("outer ended " + std::to_string(result));
    EXPECT_EQ(order, (std::vector<std::string>{"inner ended 1", "outer ended 2"}));
    EXPECT_TRUE(outer_disabled_inside);
    EXPECT_TRUE(owner_disabled_inside);
    EXPECT_EQ(depth_inside, 2);
    EXPECT_EQ(ModalLoop::depth(), 0);
    EXPECT_EQ(inner.value, 12);
    const auto asked = dialog_records();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].detail, "373");
    EXPECT_EQ(asked[0].owner, outer_window);
    EXPECT_EQ(asked[1].detail, "385");
    EXPECT_TRUE(IsWindowEnabled(parent));
}

TEST_F(ModalDialogs, AQuitEndsTheRunAndIsLeftForTheLoopOutside) {
    NumberDialog dialog(&owner);
    HWND seen = nullptr;
    act([&](HWND self) {
                              seen = self;
                              PostMessageA(parent, WM_APP + 5, 1, 2);
                              PostQuitMessage(3);
                          });
    journal().clear();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(messages_of(parent, {WM_APP + 5}).size(), 1u);  // posted before the quit: delivered
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_TRUE(IsWindowEnabled(parent));
}

}  // namespace
}  // namespace ui_test
