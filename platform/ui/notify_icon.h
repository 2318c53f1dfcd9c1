// The notification-area (tray) icon: Shell_NotifyIcon adds, changes and
// removes icons, and every call is recorded with every field of its record,
// so tests can check what a program put in the tray; tray_notify plays the
// mouse messages the shell sends back.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

namespace platform {

// The record in its first form: the programs fill this much.
struct NOTIFYICONDATAA {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    CHAR szTip[64];
};

// NIM_ADD fails when (window, id) is there already or the window is gone;
// NIM_MODIFY and NIM_DELETE fail when it is missing. NIM_ADD and NIM_MODIFY
// take only the fields that uFlags names.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// One call as it came, and what it answered. The tip is read up to its NUL
// within the 64 characters.
struct TrayCall {
    DWORD message = 0;
    DWORD size = 0;
    HWND window = nullptr;
    UINT id = 0;
    UINT flags = 0;
    UINT callback_message = 0;
    HICON icon = nullptr;
    std::string tip;
    BOOL result = FALSE;
};
std::vector<TrayCall> tray_calls();

// An icon in the tray now.
struct TrayIcon {
    HWND window = nullptr;
    UINT id = 0;
    UINT callback_message = 0;
    HICON icon = nullptr;
    std::string tip;
};
std::vector<TrayIcon> tray_icons();  // in the order they were added

// Posts the icon's callback message to its window: the icon id in wParam,
// the mouse message (WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, ...) in lParam.
// FALSE when the icon is missing or has no callback message.
BOOL tray_notify(HWND window, UINT id, UINT mouse_message);

// Empties the tray and the record of calls.
void tray_clear();

}  // namespace platform
