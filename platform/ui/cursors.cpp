// Resource cursor pictures, the stock cursor ids and the wait cursor.
#include "platform/ui/cursors.h"

#include <mutex>

namespace platform {

namespace {

// Decodes RT_CURSOR resources into pixel and transparency arrays, and keeps one wait cursor for
// the whole process behind a nesting count. cursor_image walks the resource front to back with a
// Reader that checks the remaining length before each read. The wait functions share one WaitState
// under its mutex. Each BeginWaitCursor needs its own EndWaitCursor, and the cursor saved by the
// outermost begin returns with the last end.
constexpr UINT kStockCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                  32644, 32645, 32646, 32648, 32649, 32650};

struct Reader {
    const unsigned char* bytes;
    size_t size;
    size_t pos = 0;
    bool u16(uint32_t* out) {
        // Compares the remaining length instead of pos + 2, so the check cannot wrap around.
        if (size - pos < 2)  // pos <= size always holds
            return false;
        *out = static_cast<uint32_t>(bytes[pos] | (bytes[pos + 1] << 8));
        pos += 2;
        return true;
    }
    bool u32(uint32_t* out) {
        uint32_t low = 0, high = 0;
        // Little-endian, low half first: the bytes 28 00 00 00 give 40.
        if (!u16(&low) || !u16(&high))
            return false;
        *out = low | (high << 16);
        return true;
    }
};

struct WaitState {
    std::mutex mutex;
    int depth = 0;
    HCURSOR before = nullptr;
};

WaitState& wait_state() {
    // Allocated once and never freed, so a wait that ends during static destruction still finds a
    // live mutex.
    static WaitState* state = new WaitState;
    return *state;
}

HCURSOR wait_cursor() {
    return LoadCursorA(nullptr, IDC_WAIT);
}

}  // namespace

namespace ui_detail {

bool cursor_loadable(HINSTANCE module, UINT id) {
    for (UINT stock : kStockCursors)
        if (id == stock)
            return true;
    return FindResourceA(module, MAKEINTRESOURCEA(id), RT_CURSOR) != nullptr;
}

}  // namespace ui_detail

bool cursor_image(HINSTANCE module, UINT id, CursorImage* out) {
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), RT_CURSOR);
    if (found == nullptr || out == nullptr)
        return false;
    Reader in{static_cast<const unsigned char*>(LockResource(LoadResource(module, found))),
              SizeofResource(module, found)};
    uint32_t hot_x = 0, hot_y = 0, header = 0, width = 0, height2 = 0, planes_bits = 0, skip = 0;
    // The hot spot comes before the bitmap header, whose first field is its own size, 40.
    if (in.bytes == nullptr || !in.u16(&hot_x) || !in.u16(&hot_y) || !in.u32(&header) || header != 40 ||
        !in.u32(&width) || !in.u32(&height2) || !in.u32(&planes_bits))
        return false;
    // Only the 1-bit form is made for the suite; anything else is refused.
    if (planes_bits != (1u | (1u << 16)) || width == 0 || width > 256 || height2 == 0 || height2 > 512 ||
        height2 % 2 != 0)
        return false;
    for (int field = 0; field < 6; ++field)  // compression .. colours important
        if (!in.u32(&skip))
            return false;
    uint32_t colours[2] = {0, 0};
    if (!in.u32(&colours[0]) || !in.u32(&colours[1]))
        return false;
    // The header's height counts both masks: 64 means a cursor 32 rows high.
    const int w = static_cast<int>(width), h = static_cast<int>(height2 / 2);
    // Rows are padded to 4 bytes: width 32 takes 4, width 33 takes 8.
    const size_t stride = ((width + 31) / 32) * 4;
    if (stride * height2 > in.size - in.pos)
        return false;
    const unsigned char* colour_mask = in.bytes + in.pos;
    const unsigned char* transparency_mask = colour_mask + stride * static_cast<size_t>(h);
    out->width = w;
    out->height = h;
    out->hot_spot = POINT{static_cast<LONG>(hot_x), static_cast<LONG>(hot_y)};
    out->pixels.assign(static_cast<size_t>(w) * h, 0);
    out->transparent.assign(static_cast<size_t>(w) * h, false);
    for (int y = 0; y < h; ++y) {
        const size_t row = static_cast<size_t>(h - 1 - y) * stride;  // bottom-up
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the top bit: x = 10 reads byte 1 with bit 0x20.
            const unsigned bit = 0x80u >> (x % 8);
            const size_t at = static_cast<size_t>(y) * w + x;
            const bool white = (colour_mask[row + x / 8] & bit) != 0;
            out->transparent[at] = (transparency_mask[row + x / 8] & bit) != 0;
            out->pixels[at] = colours[white ? 1 : 0] & 0xFFFFFFu;
        }
    }
    return true;
}

void BeginWaitCursor() {
    WaitState& s = wait_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // SetCursor runs with the lock held, so it must not call back into these functions.
    const HCURSOR previous = SetCursor(wait_cursor());
    // Only the outermost begin saves the cursor; a nested one would save the wait cursor itself.
    if (s.depth++ == 0)
        s.before = previous;
}

void EndWaitCursor() {
    WaitState& s = wait_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // An end without a begin is ignored, which keeps depth from going negative.
    if (s.depth == 0)
        return;
    if (--s.depth == 0)
        SetCursor(s.before);
}

void RestoreWaitCursor() {
    WaitState& s = wait_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.depth > 0)
        SetCursor(wait_cursor());
}

bool wait_cursor_active() {
    WaitState& s = wait_state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.depth > 0;
}

}  // namespace platform
