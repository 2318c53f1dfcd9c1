// The screen's realised colours and the palette messages they raise.
#include "platform/ui/palette_messages.h"

#include <mutex>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"

namespace platform::ui_detail {

namespace {

struct ScreenPalette {
    std::mutex mutex;
    std::vector<PALETTEENTRY> entries;
    bool announcing = false;  // a window answering the news realises again
};

ScreenPalette& screen() {
    static auto* s = new ScreenPalette;
    return *s;
}

bool same(const std::vector<PALETTEENTRY>& a, const std::vector<PALETTEENTRY>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue)
            return false;
    return true;
}

bool palette_screen() {
    return (GetDeviceCaps(nullptr, RASTERCAPS) & RC_PALETTE) != 0;
}

}  // namespace

void palette_realized(HWND hwnd, const std::vector<PALETTEENTRY>& entries) {
    if (hwnd == nullptr || !palette_screen())
        return;
    ScreenPalette& s = screen();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.announcing || same(s.entries, entries))
            return;
        s.entries = entries;
        s.announcing = true;
    }
    const HWND source = root_of(hwnd);
    const DWORD me = current_thread();
    for (HWND top : top_level_windows()) {
        // Windows of other threads hear it through their queues.
        if (GetWindowThreadProcessId(top, nullptr) == me)
            SendMessageA(top, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(source), 0);
        else
            PostMessageA(top, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(source), 0);
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.announcing = false;
}

void query_new_palette(HWND top) {
    if (top != nullptr && palette_screen())
        SendMessageA(top, WM_QUERYNEWPALETTE, 0, 0);
}

void reset_screen_palette() {
    ScreenPalette& s = screen();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.entries.clear();
}

}  // namespace platform::ui_detail
