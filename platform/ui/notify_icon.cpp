// The tray: icons by (window, id) and the record of every call.
#include "platform/ui/notify_icon.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

struct Tray {
    std::mutex mutex;
    std::vector<TrayIcon> icons;
    std::vector<TrayCall> calls;
};

Tray& tray() {
    static Tray* t = new Tray;
    return *t;
}

std::string tip_of(const NOTIFYICONDATAA& data) {
    return std::string(data.szTip, strnlen(data.szTip, sizeof data.szTip));
}

std::vector<TrayIcon>::iterator find_locked(Tray& t, HWND window, UINT id) {
    return std::find_if(t.icons.begin(), t.icons.end(),
                        [&](const TrayIcon& i) { return i.window == window && i.id == id; });
}

void take_fields(TrayIcon& icon, const NOTIFYICONDATAA& data) {
    if (data.uFlags & NIF_MESSAGE)
        icon.callback_message = data.uCallbackMessage;
    if (data.uFlags & NIF_ICON)
        icon.icon = data.hIcon;
    if (data.uFlags & NIF_TIP)
        icon.tip = tip_of(data);
}

BOOL apply_locked(Tray& t, DWORD message, const NOTIFYICONDATAA& data) {
    auto it = find_locked(t, data.hWnd, data.uID);
    switch (message) {
    case NIM_ADD: {
        if (it != t.icons.end() || !IsWindow(data.hWnd))
            return FALSE;
        TrayIcon icon;
        icon.window = data.hWnd;
        icon.id = data.uID;
        take_fields(icon, data);
        t.icons.push_back(icon);
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == t.icons.end())
            return FALSE;
        take_fields(*it, data);
        return TRUE;
    case NIM_DELETE:
        if (it == t.icons.end())
            return FALSE;
        t.icons.erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    if (data == nullptr)
        return FALSE;
    Tray& t = tray();
    std::lock_guard<std::mutex> lock(t.mutex);
    TrayCall call;
    call.message = message;
    call.size = data->cbSize;
    call.window = data->hWnd;
    call.id = data->uID;
    call.flags = data->uFlags;
    call.callback_message = data->uCallbackMessage;
    call.icon = data->hIcon;
    call.tip = tip_of(*data);
    call.result = apply_locked(t, message, *data);
    t.calls.push_back(call);
    return call.result;
}

std::vector<TrayCall> tray_calls() {
    Tray& t = tray();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.calls;
}

std::vector<TrayIcon> tray_icons() {
    Tray& t = tray();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.icons;
}

BOOL tray_notify(HWND window, UINT id, UINT mouse_message) {
    UINT callback = 0;
    {
        Tray& t = tray();
        std::lock_guard<std::mutex> lock(t.mutex);
        auto it = find_locked(t, window, id);
        if (it == t.icons.end() || it->callback_message == 0)
            return FALSE;
        callback = it->callback_message;
    }
    return PostMessageA(window, callback, id, static_cast<LPARAM>(mouse_message));
}

void tray_clear() {
    Tray& t = tray();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.icons.clear();
    t.calls.clear();
}

}  // namespace platform
