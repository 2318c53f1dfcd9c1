// CMenu over the menu calls, with the map of temporary wrappers.
#include "platform/ui/afx_menu.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/afx.h"

namespace platform {

namespace {

// Wraps menu handles in CMenu objects of two sorts. One that a caller creates or attaches owns its
// menu and destroys it at the end of its life. One handed out by FromHandle is temporary: it lives
// in a map shared by the process, one per handle, and leaves the menu alone when it goes. The
// window and submenu getters return temporary wrappers, and the other methods pass their work on
// to the menu calls with the held handle.
struct TempMap {
    std::mutex mutex;
    std::map<HMENU, std::unique_ptr<CMenu>> wrappers;
};

TempMap& temp_map() {
    static TempMap* map = new TempMap;
    return *map;
}

}  // namespace

// Dropping a temporary wrapper must not take a menu that belongs to a window or to another CMenu.
// This also lets FromHandle erase entries under its lock without destroying any menu.
CMenu::~CMenu() {
    if (!m_temporary)
        DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU menu) {
    if (menu == nullptr || !IsMenu(menu))
        return nullptr;
    TempMap& t = temp_map();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Wrappers of menus that are gone are dropped first: handles are never
    // reused, so a stale entry could only grow the map.
    for (auto it = t.wrappers.begin(); it != t.wrappers.end();)
        it = IsMenu(it->first) ? std::next(it) : t.wrappers.erase(it);
    // Creates an empty slot for a new handle, so repeated calls for one menu return the same
    // object. The map owns it: callers must not delete it, nor keep it past DeleteTempMap or the
    // menu's end.
    auto& slot = t.wrappers[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu;
        slot->m_temporary = true;
    }
    return slot.get();
}

void CMenu::DeleteTempMap() {
    TempMap& t = temp_map();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.wrappers.clear();
}

BOOL CMenu::CreateMenu() {
    // The qualified name is needed, as plain CreateMenu would find this method and recurse.
    return Attach(::platform::CreateMenu());
}

BOOL CMenu::CreatePopupMenu() {
    return Attach(::platform::CreatePopupMenu());
}

BOOL CMenu::LoadMenu(UINT id) {
    return LoadMenu(MAKEINTRESOURCEA(id));
}

BOOL CMenu::LoadMenu(LPCSTR name) {
    return Attach(LoadMenuA(AfxGetInstanceHandle(), name));
}

BOOL CMenu::Attach(HMENU menu) {
    // A wrapper holds one menu at a time; call Detach or DestroyMenu before attaching another.
    if (m_hMenu != nullptr || menu == nullptr)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// Gives up the handle without destroying the menu, so the caller must now see to it.
HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::DestroyMenu() {
    if (m_hMenu == nullptr)
        return FALSE;
    // Detach clears the handle before the call, so the destructor or a second DestroyMenu finds
    // nothing to do. Called directly on a temporary wrapper, this does destroy the menu.
    const BOOL ok = ::platform::DestroyMenu(Detach());
    return ok;
}

CMenu* CMenu::GetSubMenu(int position) const {
    // An item that opens no submenu yields a null handle, which FromHandle turns into a null
    // pointer.
    return FromHandle(::platform::GetSubMenu(m_hMenu, position));
}

int CMenu::GetMenuItemCount() const {
    return ::platform::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int position) const {
    return ::platform::GetMenuItemID(m_hMenu, position);
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
    return ::platform::GetMenuState(m_hMenu, item, flags);
}

int CMenu::GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const {
    return GetMenuStringA(m_hMenu, item, buffer, size, flags);
}

int CMenu::GetMenuString(UINT item, std::string& out, UINT flags) const {
    // The first call only measures. The buffer gets one more byte for the NUL, and the resize then
    // trims it to what was copied: "Open" measures 4, is read into 5 bytes and ends as 4.
    const int length = GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    out.assign(static_cast<size_t>(length) + 1, '\0');
    const int copied = GetMenuStringA(m_hMenu, item, out.data(), length + 1, flags);
    out.resize(static_cast<size_t>(copied));
    return copied;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, LPCSTR item) {
    return AppendMenuA(m_hMenu, flags, id, item);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
    return InsertMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
    return ModifyMenuA(m_hMenu, position, flags, id, item);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) {
    return ::platform::DeleteMenu(m_hMenu, position, flags);
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
    return ::platform::RemoveMenu(m_hMenu, position, flags);
}

UINT CMenu::CheckMenuItem(UINT item, UINT check) {
    return ::platform::CheckMenuItem(m_hMenu, item, check);
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
    return static_cast<UINT>(::platform::EnableMenuItem(m_hMenu, item, enable));
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
    return ::platform::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner != nullptr ? owner->GetSafeHwnd() : nullptr, rect);
}

CMenu* CWnd::GetMenu() const {
    return CMenu::FromHandle(::platform::GetMenu(m_hWnd));
}

BOOL CWnd::SetMenu(CMenu* menu) {
    // Null takes the menu off the window. The CMenu still owns the handle it passes, so it must
    // outlive the window's use of the menu or be detached.
    return ::platform::SetMenu(m_hWnd, menu != nullptr ? menu->GetSafeHmenu() : nullptr);
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const {
    return CMenu::FromHandle(::platform::GetSystemMenu(m_hWnd, revert));
}

void CWnd::DrawMenuBar() {
    ::platform::DrawMenuBar(m_hWnd);
}

}  // namespace platform
