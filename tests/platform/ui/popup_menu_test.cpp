// TrackPopupMenu worked by injected input: choosing by click and by key,
// dismissing by Escape and by a click outside, submenus, owner-drawn items,
// and the responder's answer when nobody works the menu.
#include <string>

#include "menu_test_support.h"
#include "platform/ui/paint.h"
#include "platform/ui/snapshot.h"

using namespace platform;

namespace ui_test {
namespace {

class PopupMenu : public MenuTest {
protected:
    // Tracks the sample menu at (100, 80) with TPM_RETURNCMD.
    UINT track(HMENU menu) {
        return static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 100, 80, 0, owner, nullptr));
    }
};

TEST_F(PopupMenu, AClickChoosesAnEnabledItemAndNothingElse) {
    // Position -1 is a point outside the menu.
    struct Case { int position; bool save_greyed; UINT expect; bool still_open; };
    const Case cases[] = {
        {0, false, kOpen, false}, {4, false, kExit, false}, {1, false, kSave, false},
        {1, true, 0, true},   // a greyed item does not close the menu
        {2, false, 0, true},  // nor does the separator
        {-1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.position);
        HMENU menu = sample_menu();
        if (c.save_greyed)
            EnableMenuItem(menu, kSave, MF_BYCOMMAND | MF_GRAYED);
        bool open_after = false;
        drive({[&](HWND) { click(c.position < 0 ? POINT{700, 560} : centre_of(owner, menu, c.position)); },
               [&](HWND) { open_after = !open_popup_windows().empty(); }});
        EXPECT_EQ(track(menu), c.expect);
        EXPECT_EQ(open_after, c.still_open);
        EXPECT_TRUE(open_popup_windows().empty());
    }
}

TEST_F(PopupMenu, NonClientMouseMessagesWorkItToo) {
    // A press that starts on a frame comes as non-client messages, in
    // screen coordinates, to whatever window lies under it.
    HMENU menu = sample_menu();
    drive({[&](HWND) {
        const POINT p = centre_of(owner, menu, 4);
        const LPARAM at = MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        PostMessageA(owner, WM_NCMOUSEMOVE, HTMENU, at);
        PostMessageA(owner, WM_NCLBUTTONDOWN, HTMENU, at);
        PostMessageA(owner, WM_NCLBUTTONUP, HTMENU, at);
    }});
    EXPECT_EQ(track(menu), kExit);
    EXPECT_TRUE(messages_of(owner, {WM_NCLBUTTONDOWN, WM_NCLBUTTONUP}).empty());  // the menu took them
}

TEST_F(PopupMenu, KeysMoveChooseAndDismiss) {
    struct Case { std::vector<UINT> keys; UINT expect; };
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, kOpen},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, kSave},
        {{VK_UP, VK_RETURN}, kExit},                                        // round from the top
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kExit},           // the separator is skipped
        {{VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_RETURN}, kTwo},               // into Recent
        {{VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, kSave},        // and back out
        {{VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_DOWN, VK_RETURN}, kExit},    // Escape closes one level
        {{VK_DOWN, VK_ESCAPE}, 0},
        {{VK_ESCAPE, VK_DOWN, VK_RETURN}, 0},  // nothing after Escape reaches the menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keys.size() << " keys, expecting " << c.expect);
        HMENU menu = sample_menu();
        std::vector<std::function<void(HWND)>> steps;
        for (UINT key : c.keys)
            steps.push_back([key](HWND) { inject_key(key); });
        drive(steps);
        EXPECT_EQ(track(menu), c.expect);
        pump();
    }
}

TEST_F(PopupMenu, MnemonicLettersChooseAndOpen) {
    HMENU menu = sample_menu();
    drive({[](HWND) { inject_text("x"); }});
    EXPECT_EQ(track(menu), kExit);
    drive({[](HWND) { inject_text("r"); }, [](HWND) { inject_text("t"); }});
    EXPECT_EQ(track(menu), kTwo);
}

TEST_F(PopupMenu, HoveringAPopupItemOpensItsSubmenuBesideIt) {
    HMENU menu = sample_menu();
    size_t levels = 0;
    RECT first{}, second{};
    drive({[&](HWND) {
               const POINT p = centre_of(owner, menu, 3);
               inject_mouse_move(p.x, p.y);
           },
           [&](HWND) {
               levels = open_popup_windows().size();
               ASSERT_EQ(levels, 2u);
               GetWindowRect(open_popup_windows()[0], &first);
               GetWindowRect(open_popup_windows()[1], &second);
               EXPECT_EQ(popup_window_menu(open_popup_windows()[1]), GetSubMenu(menu, 3));
               click(centre_of(owner, GetSubMenu(menu, 3), 1));
           }});
    EXPECT_EQ(track(menu), kTwo);
    EXPECT_EQ(levels, 2u);
    EXPECT_GE(second.left, first.right - 6);  // beside its parent, overlapping only the frames
}

TEST_F(PopupMenu, TheChoiceIsPostedAsACommandUnlessItIsReturned) {
    HMENU menu = sample_menu();
    drive({[&](HWND) { click(centre_of(owner, menu, 0)); }});
    EXPECT_EQ(TrackPopupMenu(menu, 0, 100, 80, 0, owner, nullptr), TRUE);
    EXPECT_TRUE(commands.empty());  // posted: it arrives after the call
    pump();
    EXPECT_EQ(commands, std::vector<UINT>{kOpen});
    commands.clear();
    drive({[&](HWND) { click(centre_of(owner, menu, 0)); }});
    EXPECT_EQ(track(menu), kOpen);
    pump();
    EXPECT_TRUE(commands.empty());
}

TEST_F(PopupMenu, PostedMessagesStillArriveWhileTheMenuIsOpen) {
    HMENU menu = sample_menu();
    bool delivered = false;
    drive({[&](HWND) { PostMessageA(owner, WM_USER + 7, 0, 0); },
           [&](HWND) { delivered = !messages_of(owner, {WM_USER + 7}).empty(); }});
    EXPECT_EQ(track(menu), 0u);
    EXPECT_TRUE(delivered);
}

TEST_F(PopupMenu, EndMenuClosesItChoosingNothing) {
    HMENU menu = sample_menu();
    drive({[](HWND) { inject_key(VK_DOWN); }, [](HWND) { EXPECT_TRUE(EndMenu()); }, [](HWND) { ADD_FAILURE(); }});
    EXPECT_EQ(track(menu), 0u);
    EXPECT_FALSE(EndMenu());
}

TEST_F(PopupMenu, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
    HMENU menu = keep(CreatePopupMenu());
    const COLORREF colours[] = {RGB(200, 30, 40), RGB(20, 160, 60), RGB(40, 50, 190)};
    for (int i = 0; i < 3; ++i)
        AppendMenuA(menu, MF_OWNERDRAW, 301 + i, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(colours[i])));
    EnableMenuItem(menu, 303, MF_BYCOMMAND | MF_GRAYED);
    CheckMenuItem(menu, 302, MF_BYCOMMAND | MF_CHECKED);
    RECT popup{};
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    drive({[&](HWND window) {
               GetWindowRect(window, &popup);
               pixels = window_pixels(window, &width, &height);
           },
           [](HWND) { inject_key(VK_DOWN); },
           [&](HWND) { paint_window_tree(open_popup_windows()[0]); }});
    EXPECT_EQ(track(menu), 0u);
    EXPECT_EQ(measured, (std::vector<UINT>{301, 302, 303}));
    // The popup holds the measured items inside its frame.
    EXPECT_EQ(popup.right - popup.left, kMeasuredWidth + 6);
    EXPECT_EQ(popup.bottom - popup.top, 3 * kMeasuredHeight + 6);
    ASSERT_GE(drawn.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const DrawnItem& d = drawn[static_cast<size_t>(i)];
        EXPECT_EQ(d.type, static_cast<UINT>(ODT_MENU));
        EXPECT_EQ(d.id, 301u + i);
        EXPECT_EQ(d.item, reinterpret_cast<HWND>(menu));
        EXPECT_EQ(d.data, colours[i]);
        EXPECT_EQ(d.rect.top, 3 + i * kMeasuredHeight);
        EXPECT_EQ(d.rect.bottom - d.rect.top, kMeasuredHeight);
        EXPECT_EQ(d.rect.right - d.rect.left, kMeasuredWidth);
        // What the owner drew is on the popup.
        const uint32_t pixel = pixels[static_cast<size_t>(d.rect.top + 5) * width + 10];
        EXPECT_EQ(pixel, (static_cast<uint32_t>(GetRValue(colours[i])) << 16) | (GetGValue(colours[i]) << 8) |
                             GetBValue(colours[i]));
    }
    EXPECT_EQ(drawn[1].state & ODS_CHECKED, static_cast<UINT>(ODS_CHECKED));
    EXPECT_EQ(drawn[2].state & ODS_GRAYED, static_cast<UINT>(ODS_GRAYED));
    // The key highlights the first item, which is drawn again as selected.
    bool selected_first = false;
    for (size_t i = 3; i < drawn.size(); ++i)
        if (drawn[i].id == 301 && (drawn[i].state & ODS_SELECTED))
            selected_first = true;
    EXPECT_TRUE(selected_first);
}

TEST_F(PopupMenu, WithoutADriverTheResponderAnswers) {
    struct Case { bool scripted; int answer; UINT expect; };
    const Case cases[] = {
        {true, kExit, kExit}, {true, kTwo, kTwo}, {false, 0, 0},
        {true, 999, 0},  // not in the menu
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        responder_clear();
        HMENU menu = sample_menu();
        if (c.scripted)
            responder_script(responder_kind::kPopupMenu, c.answer);
        EXPECT_EQ(track(menu), c.expect);
        const auto log = responder_log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, responder_kind::kPopupMenu);
        EXPECT_EQ(log[0].text, "Open\nSave\nRecent\n  One\n  Two\nExit\n");
        EXPECT_EQ(log[0].owner, owner);
        EXPECT_TRUE(open_popup_windows().empty());
    }
    // A greyed command cannot be answered either.
    HMENU menu = sample_menu();
    EnableMenuItem(menu, kSave, MF_BYCOMMAND | MF_GRAYED);
    responder_script(responder_kind::kPopupMenu, kSave);
    EXPECT_EQ(track(menu), 0u);
}

}  // namespace
}  // namespace ui_test
