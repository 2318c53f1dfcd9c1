// The main window's and the settings dialog's templates, laid out so that
// every label, button and tab reads whole in the dialog font with the
// texts of RurOrer.loc and the longest values the transfer display writes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "tests/netshare/windows_fixture.h"

namespace netshare_test {
namespace {

using netshare::CMainDialog;

// The room a control's own parts take from its width: a check box's box,
// a group box's indent, a button's edges.
int room_taken(HWND control) {
    char kind[32] = "";
    platform::GetClassNameA(control, kind, sizeof kind);
    if (std::strcmp(kind, WC_BUTTON) != 0 && std::strcmp(kind, "Button") != 0)
        return 0;
    const DWORD type = static_cast<DWORD>(platform::GetWindowLongPtrA(control, GWL_STYLE)) & BS_TYPEMASK;
    return type == BS_AUTOCHECKBOX ? 17 : type == BS_GROUPBOX ? 16 : 4;
}

// The size text takes in window's font.
SIZE text_size(HWND window, const std::string& text) {
    const HDC dc = platform::GetDC(window);
    const auto font = reinterpret_cast<HFONT>(platform::SendMessageA(window, WM_GETFONT, 0, 0));
    const HGDIOBJ before = font != nullptr ? platform::SelectObject(dc, font) : nullptr;
    SIZE size{};
    platform::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (before != nullptr)
        platform::SelectObject(dc, before);
    platform::ReleaseDC(window, dc);
    return size;
}

void expect_child_texts_fit(HWND window) {
    for (HWND child = platform::GetWindow(window, GW_CHILD); child != nullptr;
         child = platform::GetWindow(child, GW_HWNDNEXT)) {
        char text[260] = "";
        platform::GetWindowTextA(child, text, sizeof text);
        if (text[0] == 0)
            continue;
        RECT client{};
        platform::GetClientRect(child, &client);
        const SIZE need = text_size(child, text);
        EXPECT_LE(need.cx + room_taken(child), client.right) << text;
        EXPECT_LE(need.cy, client.bottom) << text;
    }
}

class WindowLayout : public WindowsFixture {};

TEST_F(WindowLayout, EveryTextOfTheMainWindowAndTheSettingsDialogReadsWhole) {
    chooser().records = {scsi_scanner("LUMORA 1240U PRO X 31 LETTERS", 5)};
    ASSERT_TRUE(start());
    frame().OnOpen();
    pump();
    netshare::ProgressTexts longest;
    longest.user = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";  // 31 characters, the most a name holds
    longest.image_size = "4294967295 bytes";
    longest.remaining = "4294967295 s";
    longest.percent = 100;
    main().apply_progress(longest);
    expect_child_texts_fit(main().GetSafeHwnd());

    platform::SendMessageA(main().GetSafeHwnd(), WM_COMMAND, clicked(CMainDialog::kIdSetting), 0);
    pump();
    ASSERT_NE(dialog().GetSafeHwnd(), nullptr);
    expect_child_texts_fit(dialog().GetSafeHwnd());
    for (int tab = 0; tab < 3; ++tab) {
        char text[64] = {};
        platform::TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        dialog().tabs().GetItem(tab, &item);
        RECT r{};
        dialog().tabs().GetItemRect(tab, &r);
        EXPECT_LE(text_size(dialog().tabs().GetSafeHwnd(), text).cx, r.right - r.left) << text;
    }
    // The pages fit inside the tab control at their place.
    RECT tabs{};
    dialog().tabs().GetClientRect(&tabs);
    for (int tab = 0; tab < 3; ++tab) {
        RECT page{};
        platform::GetWindowRect(dialog().tabs().page(tab)->GetSafeHwnd(), &page);
        platform::ScreenToClient(dialog().tabs().GetSafeHwnd(), reinterpret_cast<POINT*>(&page.left));
        platform::ScreenToClient(dialog().tabs().GetSafeHwnd(), reinterpret_cast<POINT*>(&page.right));
        EXPECT_EQ(page.left, 4) << tab;
        EXPECT_EQ(page.top, 28) << tab;
        EXPECT_LE(page.right, tabs.right) << tab;
        EXPECT_LE(page.bottom, tabs.bottom) << tab;
    }
}

}  // namespace
}  // namespace netshare_test
