// The process's clipboard over global memory blocks.
#include "platform/ui/clipboard.h"

#include <cstring>
#include <map>
#include <mutex>

#include "platform/win/memory.h"

namespace platform {

namespace {

// Keeps one clipboard for the process: who has it open, who owns its contents, and one memory
// block per format. Changes and reads of data need it open, while the format and owner queries do
// not. Each call takes the mutex for its own duration only, so the open flag is what holds a
// sequence together. The two text helpers go through the public calls from open to close.
struct Clipboard {
    std::mutex mutex;
    bool open = false;
    HWND opener = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HGLOBAL> blocks;
};

Clipboard& clipboard() {
    static auto* c = new Clipboard;
    return *c;
}

// The caller must hold the mutex and have checked that the clipboard is open. Handles given out
// earlier are dead afterwards.
void free_all_locked(Clipboard& c) {
    for (auto& entry : c.blocks)
        GlobalFree(entry.second);
    c.blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The same window may open it again, but opens are not counted: one CloseClipboard ends them
    // all.
    if (c.open && c.opener != owner)
        return FALSE;
    c.open = true;
    c.opener = owner;
    return TRUE;
}

BOOL CloseClipboard() {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open)
        return FALSE;
    c.open = false;
    c.opener = nullptr;
    return TRUE;
}

BOOL EmptyClipboard() {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open)
        return FALSE;
    free_all_locked(c);
    // Ownership moves only here, not on opening, and it outlasts CloseClipboard.
    c.owner = c.opener;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE mem) {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open || mem == nullptr || GlobalSize(mem) == 0)
        return nullptr;
    auto it = c.blocks.find(format);
    // Setting the handle already held must not free it, or the map would keep a dead block.
    if (it != c.blocks.end() && it->second != mem)
        GlobalFree(it->second);
    c.blocks[format] = mem;
    return mem;
}

HANDLE GetClipboardData(UINT format) {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.open)
        return nullptr;
    auto it = c.blocks.find(format);
    return it == c.blocks.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.blocks.count(format) != 0 ? TRUE : FALSE;
}

HWND GetClipboardOwner() {
    Clipboard& c = clipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}

std::string clipboard_text() {
    // The mutex is not recursive, so this helper must not hold it while calling the functions that
    // lock it.
    if (!OpenClipboard(nullptr))
        return {};
    std::string text;
    if (HANDLE mem = GetClipboardData(CF_TEXT)) {
        const size_t size = GlobalSize(mem);
        if (const auto* p = static_cast<const char*>(GlobalLock(mem))) {
            // A block without its NUL ends at its size.
            text.assign(p, strnlen(p, size));
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    return text;
}

bool set_clipboard_text(HWND owner, const std::string& text) {
    // The extra byte is for the NUL. It also means an empty text makes a 1 byte block, which
    // SetClipboardData accepts where it refuses size 0.
    HGLOBAL mem = GlobalAlloc(0x0002, text.size() + 1);  // GMEM_MOVEABLE
    if (mem == nullptr)
        return false;
    if (auto* p = static_cast<char*>(GlobalLock(mem))) {
        std::memcpy(p, text.c_str(), text.size() + 1);
        GlobalUnlock(mem);
    }
    if (!OpenClipboard(owner)) {
        GlobalFree(mem);
        return false;
    }
    EmptyClipboard();
    const bool ok = SetClipboardData(CF_TEXT, mem) != nullptr;
    // The block passes to the clipboard only on success; after a failure it is still ours to free.
    if (!ok)
        GlobalFree(mem);
    CloseClipboard();
    return ok;
}

}  // namespace platform
