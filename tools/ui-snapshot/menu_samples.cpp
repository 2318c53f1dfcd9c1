// Menu snapshots. The popup is the Scan Mode list of the main menu, made
// owner-drawn as the control panel's popup buttons make their menus: each
// item's text kept as its data, measured in the dialog font with room for a
// check mark on either side, drawn on the button face with the highlight
// behind the chosen item, an engraved grey for items that cannot be chosen,
// and a black and a white line for separators.
#include "menu_samples.h"

#include <list>

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"

namespace {

constexpr UINT kMainMenu = 338;
constexpr int kScanModePopup = 1;  // of the Image popup (3)
constexpr UINT kTrueColour = 32826;
constexpr UINT kCieLab = 32829;

// The owner of the owner-drawn popup: it keeps the item texts and measures
// and draws the items.
class MenuOwner : public platform::CWnd {
public:
    ~MenuOwner() override {
        if (m_font != nullptr)
            platform::DeleteObject(m_font);
    }

    bool create() {
        m_font = platform::CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        return CreateEx(0, platform::AfxRegisterWndClass(0), "menu owner", WS_POPUP, platform::CRect(0, 0, 10, 10),
                        nullptr, 0) != FALSE;
    }

    // Makes every item of menu owner-drawn, with its text as its data.
    void make_owner_drawn(HMENU menu) {
        for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
            const UINT state = platform::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            if (state & MF_SEPARATOR) {
                platform::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0,
                                      nullptr);
                continue;
            }
            char text[128];
            platform::GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            m_texts.emplace_back(text);
            const UINT keep = state & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
            platform::ModifyMenuA(menu, static_cast<UINT>(i), MF_BYPOSITION | MF_OWNERDRAW | keep,
                                  platform::GetMenuItemID(menu, i),
                                  reinterpret_cast<LPCSTR>(&m_texts.back()));
        }
    }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_MEASUREITEM) {
            measure(reinterpret_cast<platform::MEASUREITEMSTRUCT*>(lParam));
            return TRUE;
        }
        if (msg == WM_DRAWITEM) {
            draw(reinterpret_cast<const platform::DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return CWnd::WindowProc(msg, wParam, lParam);
    }

private:
    static const std::string& text_of(ULONG_PTR data) {
        static const std::string none;
        return data != 0 ? *reinterpret_cast<const std::string*>(data) : none;
    }

    void measure(platform::MEASUREITEMSTRUCT* m) {
        const int check = platform::GetSystemMetrics(SM_CXMENUCHECK);
        HDC dc = platform::GetDC(GetSafeHwnd());
        HGDIOBJ old = platform::SelectObject(dc, m_font);
        const std::string text = text_of(m->itemData);
        SIZE size{0, 0};
        platform::GetTextExtentPoint32A(dc, "Ag", 2, &size);
        const LONG height = size.cy;
        platform::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
        platform::SelectObject(dc, old);
        platform::ReleaseDC(GetSafeHwnd(), dc);
        m->itemWidth = static_cast<UINT>(size.cx + 2 * check);
        m->itemHeight = static_cast<UINT>(height + (m->itemData == 0 ? 10 : 6));  // a separator has no text
    }

    void draw(const platform::DRAWITEMSTRUCT* d) {
        const bool separator = d->itemData == 0;
        const bool selected = (d->itemState & ODS_SELECTED) != 0 && !separator;
        const bool inactive = (d->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
        RECT r = d->rcItem;
        platform::FillRect(d->hDC, &r, platform::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        if (separator) {
            const int y = (r.top + r.bottom) / 2;
            RECT black{r.left, y, r.right, y + 1};
            RECT white{r.left, y + 1, r.right, y + 2};
            platform::FillRect(d->hDC, &black, platform::stock_brush(BLACK_BRUSH));
            platform::FillRect(d->hDC, &white, platform::stock_brush(WHITE_BRUSH));
            return;
        }
        const int check = platform::GetSystemMetrics(SM_CXMENUCHECK);
        HGDIOBJ old = platform::SelectObject(d->hDC, m_font);
        platform::SetBkMode(d->hDC, TRANSPARENT);
        if (d->itemState & ODS_CHECKED)
            draw_check(d->hDC, r, check, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        std::string text = text_of(d->itemData);
        const size_t mnemonic = text.find('&');  // the text is shown without its first '&'
        if (mnemonic != std::string::npos)
            text.erase(mnemonic, 1);
        RECT where{r.left + check, r.top, r.right, r.bottom};
        auto put = [&](const RECT& at, COLORREF colour) {
            RECT box = at;
            platform::SetTextColor(d->hDC, colour);
            platform::DrawTextA(d->hDC, text.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        };
        if (inactive && !selected) {
            put(RECT{where.left + 1, where.top + 1, where.right + 1, where.bottom + 1}, RGB(255, 255, 255));
            put(where, RGB(0x80, 0x80, 0x80));
        } else {
            put(where, inactive ? RGB(0x80, 0x80, 0x80) : selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        }
        platform::SelectObject(d->hDC, old);
    }

    static void draw_check(HDC dc, const RECT& r, int check, COLORREF colour) {
        const int x = r.left + (check - 7) / 2, y = (r.top + r.bottom) / 2 - 1;
        HPEN pen = platform::CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ old = platform::SelectObject(dc, pen);
        for (int t = 0; t < 2; ++t) {
            platform::MoveToEx(dc, x, y + t, nullptr);
            platform::LineTo(dc, x + 2, y + 2 + t);
            platform::LineTo(dc, x + 7, y - 3 + t);
        }
        platform::SelectObject(dc, old);
        platform::DeleteObject(pen);
    }

    HFONT m_font = nullptr;
    std::list<std::string> m_texts;  // stable addresses: the items point at them
};

bool write_menu_bar(const std::string& folder, SaveWindow save) {
    platform::CFrameWnd frame;
    if (!frame.Create(nullptr, "Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, platform::CRect(20, 20, 500, 240),
                      nullptr, MAKEINTRESOURCEA(kMainMenu)))
        return save(nullptr, folder, "menu_bar.png");
    return save(frame.GetSafeHwnd(), folder, "menu_bar.png");
}

bool write_popup_menu(const std::string& folder, SaveWindow save) {
    MenuOwner owner;
    HMENU main = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kMainMenu));
    HMENU scan_mode = platform::GetSubMenu(platform::GetSubMenu(main, 3), kScanModePopup);
    if (!owner.create() || scan_mode == nullptr) {
        platform::DestroyMenu(main);
        return save(nullptr, folder, "popup_menu.png");
    }
    platform::CheckMenuItem(scan_mode, kTrueColour, MF_BYCOMMAND | MF_CHECKED);
    platform::EnableMenuItem(scan_mode, kCieLab, MF_BYCOMMAND | MF_GRAYED);
    owner.make_owner_drawn(scan_mode);
    // The menu is worked in place: two steps down highlight the second
    // item, the picture is taken, and Escape closes the menu.
    bool saved = false;
    int step = 0;
    platform::set_menu_driver([&](HWND popup) {
        switch (step++) {
        case 0:
        case 1:
            platform::inject_key(VK_DOWN);
            return true;
        case 2:
            saved = save(popup, folder, "popup_menu.png");
            platform::inject_key(VK_ESCAPE);
            return true;
        default:
            return false;
        }
    });
    platform::TrackPopupMenu(scan_mode, TPM_RETURNCMD, 40, 30, 0, owner.GetSafeHwnd(), nullptr);
    platform::set_menu_driver(nullptr);
    platform::DestroyMenu(main);
    return saved;
}

}  // namespace

bool write_menu_snapshots(const std::string& folder, SaveWindow save) {
    const bool bar = write_menu_bar(folder, save);
    const bool popup = write_popup_menu(folder, save);
    return bar && popup;
}
