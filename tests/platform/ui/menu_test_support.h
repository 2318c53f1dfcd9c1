// Shared by the menu tests: an owner window that records the commands and
// menu messages it gets and measures and draws owner-drawn items, a driver
// that works an open menu step by step, and a small menu to work.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/message_queue.h"
#include "platform/win/responder.h"
#include "ui_test_support.h"

namespace ui_test {

// One WM_DRAWITEM as the owner saw it.
struct DrawnItem {
    UINT type;
    UINT id;
    UINT state;
    HWND item;
    RECT rect;
    ULONG_PTR data;
};

class MenuTest : public UiTest {
protected:
    // Menu commands of sample_menu().
    static constexpr UINT kOpen = 101, kSave = 102, kExit = 103, kOne = 201, kTwo = 202;
    static constexpr int kMeasuredWidth = 90, kMeasuredHeight = 21;

    void SetUp() override {
        UiTest::SetUp();
        platform::reset_input_state();
        platform::responder_clear();
        next_reaction() = [this](HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            return record(msg, wParam, lParam, result);
        };
        owner = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, "owner", RECT{40, 30, 440, 330});
        ASSERT_NE(owner, nullptr);
        platform::SetFocus(owner);
    }
    void TearDown() override {
        platform::set_menu_driver(nullptr);
        for (HMENU m : menus)
            platform::DestroyMenu(m);
        platform::responder_clear();
        platform::reset_input_state();
        UiTest::TearDown();
    }

    bool record(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT&) {
        switch (msg) {
        case WM_COMMAND:
            commands.push_back(LOWORD(wParam));
            return false;
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<platform::MEASUREITEMSTRUCT*>(lParam);
            measured.push_back(m->itemID);
            m->itemWidth = kMeasuredWidth;
            m->itemHeight = kMeasuredHeight;
            return true;
        }
        case WM_DRAWITEM: {
            const auto* d = reinterpret_cast<const platform::DRAWITEMSTRUCT*>(lParam);
            drawn.push_back({d->CtlType, d->itemID, d->itemState, d->hwndItem, d->rcItem, d->itemData});
            // The item's own colour, from its data, so pixels tell items apart.
            HBRUSH brush = platform::CreateSolidBrush(static_cast<COLORREF>(d->itemData));
            platform::FillRect(d->hDC, &d->rcItem, brush);
            platform::DeleteObject(brush);
            return true;
        }
        default:
            return false;
        }
    }

    // Open, Save, a separator, the Recent popup (One, Two) and Exit.
    HMENU sample_menu() {
        HMENU recent = platform::CreatePopupMenu();  // the menu owns it
        platform::AppendMenuA(recent, MF_STRING, kOne, "&One");
        platform::AppendMenuA(recent, MF_STRING, kTwo, "&Two");
        HMENU menu = keep(platform::CreatePopupMenu());
        platform::AppendMenuA(menu, MF_STRING, kOpen, "&Open\tCtrl+O");
        platform::AppendMenuA(menu, MF_STRING, kSave, "&Save");
        platform::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        platform::AppendMenuA(menu, MF_STRING, kExit, "E&xit");
        return menu;
    }
    HMENU keep(HMENU m) {
        menus.push_back(m);
        return m;
    }

    // Works the next menu: one step per idle turn of its loop; after the
    // last step the menu closes (choosing nothing, unless a step chose).
    void drive(std::vector<std::function<void(HWND popup)>> steps) {
        auto next = std::make_shared<size_t>(0);
        platform::set_menu_driver([steps, next](HWND popup) {
            if (*next >= steps.size())
                return false;
            steps[(*next)++](popup);
            return true;
        });
    }

    // The centre of item position of menu, open now or on owner's bar.
    static POINT centre_of(HWND window, HMENU menu, UINT position) {
        RECT r{};
        EXPECT_TRUE(platform::GetMenuItemRect(window, menu, position, &r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void click(POINT p) { platform::inject_left_click(p.x, p.y); }

    static void pump() {
        MSG m;
        for (int guard = 0; guard < 10000 && platform::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
            platform::TranslateMessage(&m);
            platform::DispatchMessageA(&m);
        }
    }

    HWND owner = nullptr;
    std::vector<HMENU> menus;
    std::vector<UINT> commands;
    std::vector<UINT> measured;
    std::vector<DrawnItem> drawn;
};

}  // namespace ui_test
