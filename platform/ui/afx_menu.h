// CMenu: the class layer's wrapper of a menu handle. An object made with
// CreateMenu, CreatePopupMenu, LoadMenu or Attach owns its menu and destroys
// it with itself; FromHandle gives a temporary wrapper that owns nothing.
#pragma once

#include <string>

#include "platform/ui/menu.h"

namespace platform {

class CWnd;

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return GetSafeHmenu(); }
    // A wrapper for a menu made elsewhere; it lives as long as the menu or
    // until DeleteTempMap, and never destroys the menu. Null for null.
    static CMenu* FromHandle(HMENU menu);
    // Forgets every temporary wrapper.
    static void DeleteTempMap();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(LPCSTR name);
    BOOL Attach(HMENU menu);
    HMENU Detach();
    BOOL DestroyMenu();

    CMenu* GetSubMenu(int position) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, LPSTR buffer, int size, UINT flags) const;
    int GetMenuString(UINT item, std::string& out, UINT flags) const;

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id = 0, LPCSTR item = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    BOOL RemoveMenu(UINT position, UINT flags);
    UINT CheckMenuItem(UINT item, UINT check);
    UINT EnableMenuItem(UINT item, UINT enable);

    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

private:
    bool m_temporary = false;
};

}  // namespace platform
