// Icons as recorded handles: each loadable resource id has one handle.
#include "platform/ui/window.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"

namespace platform {

namespace {

// Icon handles sit in their own range, clear of window handles.
constexpr uintptr_t kIconBase = 0x7F000000;
constexpr UINT kFirstStockIcon = 32512;  // IDI_APPLICATION .. IDI_WINLOGO
constexpr UINT kLastStockIcon = 32517;

struct IconTable {
    std::mutex mutex;
    std::unordered_set<UINT> resources{337};
};

IconTable& icon_table() {
    static IconTable* table = new IconTable;
    return *table;
}

}  // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (name == nullptr || !IS_INTRESOURCE(name))
        return nullptr;  // icons are known by number only
    const UINT id = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
    const bool stock = id >= kFirstStockIcon && id <= kLastStockIcon;
    if (instance == nullptr && !stock)
        return nullptr;
    if (instance != nullptr) {
        IconTable& t = icon_table();
        std::lock_guard<std::mutex> lock(t.mutex);
        if (t.resources.count(id) == 0)
            return nullptr;
    }
    return reinterpret_cast<HICON>(kIconBase + id);
}

void register_icon_resource(UINT id) {
    if (id == 0 || id > 0xFFFF)
        return;
    IconTable& t = icon_table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.resources.insert(id);
}

UINT icon_resource_id(HICON icon) {
    const uintptr_t value = reinterpret_cast<uintptr_t>(icon);
    if (value <= kIconBase || value > kIconBase + 0xFFFF)
        return 0;
    return static_cast<UINT>(value - kIconBase);
}

HICON window_icon(HWND hwnd, int which) {
    auto w = ui_detail::find_window(hwnd);
    if (!w)
        return nullptr;
    std::lock_guard<std::mutex> lock(ui_detail::store().mutex);
    return which == ICON_BIG ? w->icon_big : w->icon_small;
}

HICON minimised_icon(HWND hwnd) {
    if (!IsWindow(hwnd))
        return nullptr;
    if (HICON big = window_icon(hwnd, ICON_BIG))
        return big;
    if (HICON small = window_icon(hwnd, ICON_SMALL))
        return small;
    if (HICON dragged = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_QUERYDRAGICON, 0, 0)))
        return dragged;
    return LoadIconA(nullptr, IDI_APPLICATION);
}

}  // namespace platform
