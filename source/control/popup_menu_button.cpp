/*
 * A button window that paints a caption and an arrow, and opens a popup menu when pressed. The
 * press goes to ShowMenu, which picks the menu by the button's control id, prepares it and turns
 * its items owner-drawn. While the menu is tracked, this window gets the measure and draw messages
 * for its items, and the chosen command arrives in OnCommand. Menu items carry raw pointers to
 * strings held in m_texts, so those strings must outlive any menu still using them. The resolution
 * menu lives as long as the button, while the menus loaded in ShowMenu last for one showing.
 */
#include "source/control/popup_menu_button.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/bitmap_resources.h"
#include "platform/ui/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/cursors.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "source/control/child_window_calls.h"
#include "source/control/control_window_calls.h"
#include "source/control/popup_caption.h"
#include "source/control/popup_value_caption.h"
#include "source/control/printer_profile_menu.h"
#include "source/control/resolution_menu.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kResolutionButton = 5992;
constexpr int kFilterButton = 6480;
constexpr int kUnitButton = 20570;
constexpr int kPrinterProfileButton = 6523;
constexpr int kTextLeft = 8;
constexpr COLORREF kTextColour = RGB(0x1E, 0x1E, 0x1E);
constexpr COLORREF kEngravedLight = RGB(0xDC, 0xDC, 0xDC);
constexpr COLORREF kEngravedDark = RGB(0x64, 0x64, 0x64);
// The button's arrow, plain and under the pointer, and the menus' check
// mark; their grey shows what lies below.
constexpr UINT kArrowBitmap = 309;
constexpr UINT kArrowHoverBitmap = 308;
constexpr UINT kCheckBitmap = 269;
constexpr UINT kPointerCursor = 319;
constexpr COLORREF kPictureClear = RGB(0xC0, 0xC0, 0xC0);

// A picture resource centred in rect; its clear grey leaves what lies below.
void draw_picture(HDC dc, const RECT& rect, UINT id) {
    HBITMAP bitmap = platform::LoadBitmapA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
    if (bitmap == nullptr)
        return;
    platform::BITMAP info{};
    platform::GetObjectA(bitmap, sizeof info, &info);
    HDC memory = platform::CreateCompatibleDC(dc);
    HGDIOBJ old = platform::SelectObject(memory, bitmap);
    // Half of the spare room goes to each side: a 12-pixel picture in a 20-pixel square starts 4
    // pixels in. A picture larger than the rectangle gets a negative offset and sticks out evenly.
    const int x = rect.left + (rect.right - rect.left - info.bmWidth) / 2;
    const int y = rect.top + (rect.bottom - rect.top - info.bmHeight) / 2;
    platform::TransparentBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, info.bmWidth, info.bmHeight,
                             kPictureClear);
    // The bitmap has to leave the memory context before either is deleted, since GDI does not
    // delete a bitmap that is still selected.
    platform::SelectObject(memory, old);
    platform::DeleteDC(memory);
    platform::DeleteObject(bitmap);
}

// Owns one loaded menu for a scope. DestroyMenu takes the submenus with it, so a handle got
// through sub() must not be used after this object is gone. Copying is barred because two owners
// would destroy the same menu twice.
class LoadedMenu {
public:
    explicit LoadedMenu(UINT id) : menu(platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(id))) {}
    ~LoadedMenu() {
        if (menu != nullptr)
            platform::DestroyMenu(menu);
    }
    LoadedMenu(const LoadedMenu&) = delete;
    LoadedMenu& operator=(const LoadedMenu&) = delete;
    HMENU menu;
};

// Passes null through, so a menu that failed to load ends as a null choice in ShowMenu, which then
// shows nothing.
HMENU sub(HMENU menu, int position) { return menu != nullptr ? platform::GetSubMenu(menu, position) : nullptr; }

ResolutionTexts resolution_texts() {
    CLocalizer texts;
    return {texts.GetText(text::kTextPopResolutionDpi), texts.GetText(text::kTextPopResolutionHigher),
            texts.GetText(text::kTextPopResolutionCustom)};
}

}  // namespace

// Loads the resolution menu once and fits its list to the optical resolution here, with localised
// texts. ShowMenu therefore skips TranslateMenu for it and refreshes only the custom rows and the
// check.
QWndPopupMenu::QWndPopupMenu(bool title_mode, int optical_dpi) : m_title_mode(title_mode) {
    m_resolution = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(398));
    if (m_resolution != nullptr)
        PrepareResolutionList(platform::GetSubMenu(m_resolution, 0), optical_dpi, resolution_texts());
}

// The window goes first, while the members its messages use still exist. The resolution menu goes
// before m_texts, which its items point into and which is released after this body.
QWndPopupMenu::~QWndPopupMenu() {
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_resolution != nullptr)
        platform::DestroyMenu(m_resolution);
}

// Only the handle is kept, so the font must stay alive as long as paint, measure_item and
// draw_item may select it. Before the window exists, the call just stores it.
void QWndPopupMenu::SetFont(HFONT font, BOOL redraw) {
    m_font = font;
    if (redraw && GetSafeHwnd() != nullptr) {
        Invalidate();
        UpdateWindow();
    }
}

// Empty in value mode, where the caption is worked out from the job at paint time. A title longer
// than 127 characters is cut by the buffer.
std::string QWndPopupMenu::GetCaption() const {
    if (!m_title_mode || GetSafeHwnd() == nullptr)
        return {};
    char text[128] = {};
    platform::GetWindowTextA(GetSafeHwnd(), text, sizeof text);
    return text;
}

// The square's side is the client height: a button 120 wide and 20 high has its arrow from x 100
// to 120. paint keeps the same width free of text.
RECT QWndPopupMenu::arrow_square() const {
    platform::CRect client;
    GetClientRect(&client);
    return RECT{client.right - client.Height(), client.top, client.right, client.bottom};
}

// Each message handled here returns without reaching the base class, so its case has to do the
// whole work. The measure and draw messages come from the popup menu, which names this window as
// its owner.
LRESULT QWndPopupMenu::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_SETFONT:
            SetFont(reinterpret_cast<HFONT>(wparam), static_cast<BOOL>(lparam));
            return 0;
        case WM_SETCURSOR:
            // A pointing hand: the whole button opens its menu.
            platform::SetCursor(
                platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kPointerCursor)));
            return TRUE;
        case WM_MOUSEMOVE:
            // The casts keep the sign: while the mouse is captured, a pointer left of the button
            // can report x as 0xFFFD, which must read as -3 for the inside test to fail.
            on_mouse_move(POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
            return 0;
        case WM_MEASUREITEM:
            measure_item(reinterpret_cast<platform::MEASUREITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_DRAWITEM:
            draw_item(reinterpret_cast<const platform::DRAWITEMSTRUCT*>(lparam));
            return TRUE;
        case WM_LBUTTONUP:
            platform::ReleaseCapture();
            return 0;
        case WM_LBUTTONDOWN: {
            // Hovering may have captured the mouse; it is let go before the menu starts tracking
            // it.
            platform::ReleaseCapture();
            platform::CRect client;
            GetClientRect(&client);
            POINT corner{client.left, client.bottom};
            ClientToScreen(&corner);
            ShowMenu(corner.x, corner.y);
            // ShowMenu comes back once the menu has closed, and the pointer may be anywhere by
            // then. The plain arrow is restored, and the repaint also picks up a changed value.
            m_hover = false;
            Invalidate();
            UpdateWindow();
            return 0;
        }
        default:
            return platform::CWnd::WindowProc(message, wparam, lparam);
    }
}

// Capture is taken on entry so that the move out of the button is still reported here; without it
// the hover arrow would stay lit. The move that lands outside gives the capture back.
void QWndPopupMenu::on_mouse_move(POINT at) {
    platform::CRect client;
    GetClientRect(&client);
    const bool inside = at.x >= client.left && at.x < client.right && at.y >= client.top && at.y < client.bottom;
    if (inside && platform::GetCapture() != GetSafeHwnd())
        platform::SetCapture(GetSafeHwnd());
    else if (!inside && platform::GetCapture() == GetSafeHwnd())
        platform::ReleaseCapture();
    // Repaints only when the pointer crosses the edge, and then only the arrow square, so moving
    // within the button does not flicker.
    if (inside == m_hover)
        return;
    m_hover = inside;
    const RECT square = arrow_square();
    InvalidateRect(&square);
    UpdateWindow();
}

void QWndPopupMenu::paint() {
    // The paint context has to be created even when little is drawn: it marks the window as
    // painted, and without it WM_PAINT would keep coming.
    platform::CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    platform::CRect client;
    GetClientRect(&client);
    const bool enabled = IsWindowEnabled() != 0;
    const bool value_mode = !m_title_mode;
    // Value mode keeps the panel's white field; a disabled button turns grey.
    const int background = !enabled || m_title_mode ? COLOR_BTNFACE : COLOR_WINDOW;
    platform::FillRect(hdc, &client, platform::GetSysColorBrush(background));
    // The font, text colour and background mode set below are undone by RestoreDC, so m_font is no
    // longer selected when the context is released.
    const int saved = dc.SaveDC();
    if (m_font != nullptr)
        dc.SelectObject(m_font);
    dc.SetBkMode(TRANSPARENT);

    std::string text;
    if (m_title_mode) {
        text = GetCaption();
    } else {
        // Value mode asks the current job afresh at each paint and stores no value of its own.
        // Whoever changes the job must invalidate the button for the new value to show.
        ControlWindowCallsBase* calls = ControlWindowCalls();
        CJob* job = calls != nullptr ? calls->GetCurrentJob() : nullptr;
        if (job != nullptr) {
            ScalePanelCalls* scale = calls->GetScalePanel();
            const int unit = scale != nullptr ? scale->GetUnitCommand() : 0;
            text = PopupValueCaption(GetDlgCtrlID(), *job, calls->IsVentoraMatchMode() != 0, unit);
        } else {
            // Before a job exists the owner's text stands in.
            char own[128] = {};
            platform::GetWindowTextA(GetSafeHwnd(), own, sizeof own);
            text = own;
        }
        // A client area of 120 by 20 leaves 120 - 20 - 8 = 92 pixels for the text. Measuring uses
        // the font selected above, so that selection has to come first.
        const int room = client.Width() - client.Height() - kTextLeft;
        text = FitPopupCaption(text, room, [hdc](const std::string& s) {
            SIZE size{};
            platform::GetTextExtentPoint32A(hdc, s.c_str(), static_cast<int>(s.size()), &size);
            return static_cast<int>(size.cx);
        });
    }
    m_painted = text;
    SIZE size{};
    platform::GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    const int top = (client.Height() - size.cy) / 2;
    // A title is centred: the menu bar's buttons are only a little wider
    // than their captions.
    const int left = m_title_mode ? std::max(0, (client.Width() - static_cast<int>(size.cx)) / 2) : kTextLeft;
    if (enabled) {
        dc.SetTextColor(kTextColour);
        platform::TextOutA(hdc, left, top, text.c_str(), static_cast<int>(text.size()));
    } else {
        // A disabled caption looks engraved: a light copy one pixel down and right, then the dark
        // text over it. The other order would let the light copy cover the dark strokes.
        dc.SetTextColor(kEngravedLight);
        platform::TextOutA(hdc, left + 1, top + 1, text.c_str(), static_cast<int>(text.size()));
        dc.SetTextColor(kEngravedDark);
        platform::TextOutA(hdc, left, top, text.c_str(), static_cast<int>(text.size()));
    }
    dc.RestoreDC(saved);

    // Titles have no arrow, and a disabled value button loses its arrow as a sign that it opens
    // nothing.
    if (value_mode && enabled) {
        // The square is painted last, so no text reaches into it.
        const RECT square = arrow_square();
        platform::FillRect(hdc, &square, platform::GetSysColorBrush(COLOR_WINDOW));
        draw_picture(hdc, square, m_hover ? kArrowHoverBitmap : kArrowBitmap);
    }
}

// Writes the job's three custom resolutions into commands 6306 to 6308 and checks its current one.
// This comes before make_owner_drawn because ModifyMenuA sets plain text items here. Without a job
// the list stays as it was.
void QWndPopupMenu::prepare_resolution_menu(HMENU list) {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CJob* job = calls != nullptr ? calls->GetCurrentJob() : nullptr;
    if (job == nullptr)
        return;
    const std::string dpi = CLocalizer().GetText(text::kTextPopResolutionDpi);
    for (int slot = 0; slot < 3; ++slot) {
        const UINT id = static_cast<UINT>(6306 + slot);
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", *job->GetCustomResDpi().At(slot), dpi.c_str());
        platform::ModifyMenuA(list, id, MF_BYCOMMAND | MF_STRING, id, text);
    }
    platform::CheckMenuItem(list, static_cast<UINT>(job->GetResolutionId()), MF_BYCOMMAND | MF_CHECKED);
}

// Chooses a menu by control id, prepares it, then tracks it at the given screen position. The
// order matters: texts, checks and greying must be final before make_owner_drawn copies them into
// the owner-drawn items.
void QWndPopupMenu::ShowMenu(int x, int y) {
    const int id = GetDlgCtrlID();
    ControlWindowCallsBase* calls = ControlWindowCalls();
    LoadedMenu main(338);
    LoadedMenu picker(339);
    LoadedMenu units(340);
    // No model of the scanner table has these controls.
    for (UINT absent : {32796u, 32797u, 32798u})
        platform::DeleteMenu(main.menu, absent, MF_BYCOMMAND);

    HMENU menu = nullptr;
    HMENU image = sub(main.menu, 3);
    // Gets the profile menu only for its own button and null for the others. It is declared at
    // function level so that it lives until tracking ends.
    const PrinterProfileMenu printer(id == kPrinterProfileButton && calls != nullptr ? calls->GetPrinterProfileMenu()
                                                                                      : nullptr,
                                     calls != nullptr ? calls->GetCurrentJob() : nullptr);
    switch (id) {
        case kPrinterProfileButton: menu = printer.menu(); break;
        case 6270: menu = sub(image, 0); break;
        case 6240: menu = sub(image, 1); break;
        case 6460: menu = sub(image, 2); break;
        case 6480: menu = sub(image, 3); break;
        case kResolutionButton: menu = sub(m_resolution, 0); break;
        case 5994: menu = sub(picker.menu, 0); break;
        case kUnitButton: menu = sub(units.menu, 0); break;
        default:
            // Ids 5995 to 6000 stand for the main menu's positions 0 to 5: 5998 opens position 3,
            // the same submenu the image buttons take their lists from.
            if (id >= 5995 && id <= 6000)
                menu = sub(main.menu, id - 5995);
            break;
    }
    if (menu == nullptr)
        return;
    if (id == kResolutionButton) {
        prepare_resolution_menu(menu);
    } else if (calls != nullptr) {
        calls->TranslateMenu(menu);
        calls->PreparePopupMenu(id, menu);
    }
    make_owner_drawn(menu, 0);
    // The position is held at zero or more, so a button partly off the left or top of the screen
    // still opens its menu in view. No return flag is asked for, so the choice comes as a command
    // message to this window.
    platform::TrackPopupMenu(menu, 0, std::max(x, 0), std::max(y, 0), 0, GetSafeHwnd(), nullptr);
    // The check is set again by the next preparation.
    CJob* job = calls != nullptr ? calls->GetCurrentJob() : nullptr;
    // This menu is kept for the next showing, so a check left on would appear beside the new one.
    if (job != nullptr && m_resolution != nullptr)
        platform::CheckMenuItem(m_resolution, static_cast<UINT>(job->GetResolutionId()), MF_BYCOMMAND | MF_UNCHECKED);
}

// A zero lparam marks a menu choice rather than a notice from a child control. The shared
// dispatcher is asked first; only a command it does not take is read as a filter or unit value, by
// which button this is. Whatever remains goes to the base class.
BOOL QWndPopupMenu::OnCommand(WPARAM wparam, LPARAM lparam) {
    const UINT command = LOWORD(wparam);
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (lparam == 0 && calls != nullptr) {
        if (calls->DispatchCommand(command))
            return TRUE;
        CJob* job = calls->GetCurrentJob();
        if (GetDlgCtrlID() == kFilterButton && job != nullptr) {
            job->SetFilterId(static_cast<int>(command));
            return TRUE;
        }
        // The output-size panel keeps its own unit.
        ScalePanelCalls* scale = calls->GetScalePanel();
        if (GetDlgCtrlID() == kUnitButton && scale != nullptr) {
            scale->SetUnitCommand(static_cast<int>(command));
            return TRUE;
        }
    }
    return platform::CWnd::OnCommand(wparam, lparam);
}

// Gives every item with text a string of its own as item data and leaves separators with null,
// which is how measure_item and draw_item tell them apart. Submenus are handled the same way, down
// to a fixed depth.
void QWndPopupMenu::make_owner_drawn(HMENU menu, int depth) {
    if (menu == nullptr || depth > 8)
        return;
    for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
        const UINT at = static_cast<UINT>(i);
        const UINT state = platform::GetMenuState(menu, at, MF_BYPOSITION);
        HMENU submenu = platform::GetSubMenu(menu, i);
        // The submenu test is needed because a submenu's item count sits in the high byte: eight
        // items read as 0x0800, which is the separator flag.
        if ((state & MF_SEPARATOR) != 0 && submenu == nullptr) {
            platform::ModifyMenuA(menu, at, MF_BYPOSITION | MF_SEPARATOR | MF_OWNERDRAW, 0, nullptr);
            continue;
        }
        std::string text;
        // A submenu's state carries its item count in the high byte, so an
        // odd count reads as the owner-draw flag: only a text this button
        // keeps says the item was shown before (the button's own list).
        const auto* kept = reinterpret_cast<const std::string*>(platform::menu_item_data(menu, at, MF_BYPOSITION));
        const bool shown_before =
            kept != nullptr && std::any_of(m_texts.begin(), m_texts.end(), [&](const auto& t) { return t.get() == kept; });
        // An item already owner-drawn has its text taken from the kept string. The pointer is
        // compared with the known ones before it is followed, so item data from elsewhere is not
        // read as a string.
        if (shown_before) {
            text = *kept;
        } else {
            char buffer[256] = {};
            platform::GetMenuStringA(menu, at, buffer, sizeof buffer, MF_BYPOSITION);
            text = buffer;
        }
        // Each string is allocated separately, so its address stays the same when m_texts grows;
        // the menu items hold that address.
        m_texts.push_back(std::make_unique<std::string>(text));
        const LPCSTR data = reinterpret_cast<LPCSTR>(m_texts.back().get());
        // These flags all lie in the low byte, so the item count of a submenu is not carried over
        // as if it were state.
        const UINT keep = state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        if (submenu != nullptr) {
            // ModifyMenuA replaces the whole item, so the submenu handle is passed in again to
            // keep it attached. The other branch does the same with the command id, without which
            // a choice would send nothing useful.
            platform::ModifyMenuA(menu, at, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW | keep,
                                  reinterpret_cast<UINT_PTR>(submenu), data);
            make_owner_drawn(submenu, depth + 1);
        } else {
            platform::ModifyMenuA(menu, at, MF_BYPOSITION | MF_OWNERDRAW | keep,
                                  platform::GetMenuItemID(menu, i), data);
        }
    }
}

void QWndPopupMenu::measure_item(platform::MEASUREITEMSTRUCT* item) {
    if (item == nullptr)
        return;
    const auto* text = reinterpret_cast<const std::string*>(item->itemData);
    const std::string shown = text != nullptr ? *text : std::string();
    platform::CClientDC dc(this);
    const int saved = dc.SaveDC();
    if (m_font != nullptr)
        dc.SelectObject(m_font);
    SIZE size{};
    platform::GetTextExtentPoint32A(dc.GetSafeHdc(), shown.c_str(), static_cast<int>(shown.size()), &size);
    dc.RestoreDC(saved);
    const int check = platform::GetSystemMetrics(SM_CXMENUCHECK);
    // One check width is the left margin draw_item starts the text after, the other is space on
    // the right.
    int width = size.cx + 2 * check;
    if (!m_title_mode) {
        platform::CRect client;
        GetClientRect(&client);
        // Makes the list of a value button about as wide as the button: a 150-pixel client with a
        // 15-pixel check gives at least 135. Title menus keep the width of their text.
        width = std::max(width, client.Width() - check);
    }
    item->itemWidth = static_cast<UINT>(width);
    item->itemHeight = static_cast<UINT>(size.cy + (text == nullptr ? 10 : 6));
}

// Paints one row in the context the menu supplies: background, then check mark, then text. A
// separator is done after its two lines and is not highlighted.
void QWndPopupMenu::draw_item(const platform::DRAWITEMSTRUCT* item) {
    if (item == nullptr)
        return;
    HDC dc = item->hDC;
    const RECT& r = item->rcItem;
    const auto* text = reinterpret_cast<const std::string*>(item->itemData);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool separator = text == nullptr;
    platform::FillRect(dc, &r, platform::GetSysColorBrush(selected && !separator ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    if (separator) {
        // In a row from 0 to 20 the black line takes y 10 and the white one y 11, which reads as a
        // groove.
        const int middle = (r.top + r.bottom) / 2;
        const RECT black{r.left, middle, r.right, middle + 1};
        const RECT white{r.left, middle + 1, r.right, middle + 2};
        platform::FillRect(dc, &black, platform::stock_brush(BLACK_BRUSH));
        platform::FillRect(dc, &white, platform::stock_brush(WHITE_BRUSH));
        return;
    }
    const int check = platform::GetSystemMetrics(SM_CXMENUCHECK);
    const int height = r.bottom - r.top;
    if ((item->itemState & ODS_CHECKED) != 0) {
        // The check mark in a square of its width at the left edge.
        const RECT square{r.left, r.top, r.left + check, r.bottom};
        draw_picture(dc, square, kCheckBitmap);
    }
    std::string shown = *text;
    const size_t amp = shown.find('&');
    // Drops the first '&', the mnemonic mark, since TextOutA would print it: "&Open" shows as
    // "Open", without an underline.
    if (amp != std::string::npos)
        shown.erase(amp, 1);
    // The context belongs to the menu and may serve the next row too, so font, colour and mode are
    // put back at the end.
    const int saved = platform::SaveDC(dc);
    if (m_font != nullptr)
        platform::SelectObject(dc, m_font);
    platform::SetBkMode(dc, TRANSPARENT);
    const int x = r.left + check;
    // Centres a 20-pixel band in the row and starts the text 4 pixels into it: a row 20 high gives
    // 4, one 30 high gives 9.
    const int y = r.top + (height - 20) / 2 + 4;
    const bool off = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const int length = static_cast<int>(shown.size());
    // The white shadow is left out on a selected row, where it would blur against the highlight.
    if (off && !selected) {
        platform::SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
        platform::TextOutA(dc, x + 1, y + 1, shown.c_str(), length);
    }
    // Disabled is tested before selected, so a greyed item stays grey under the highlight. A plain
    // item uses the text colour the context came with.
    if (off)
        platform::SetTextColor(dc, RGB(0x80, 0x80, 0x80));
    else if (selected)
        platform::SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
    platform::TextOutA(dc, x, y, shown.c_str(), length);
    platform::RestoreDC(dc, saved);
}
