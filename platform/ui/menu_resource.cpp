// Menus from MENUITEMTEMPLATE bytes: a four-byte header (version 0 and the
// offset of the items after it), then per item a flags word, a command word
// unless the item opens a popup, and its UTF-16 text; a popup's items follow
// it, and MF_END marks the last item of each level.
#include "platform/ui/menu.h"

#include <cstddef>
#include <limits>

namespace platform {

namespace {

class TemplateReader {
public:
    TemplateReader(const unsigned char* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    bool u16(WORD* out) {
        if (m_size - m_pos < 2)  // m_pos <= m_size always holds
            return false;
        *out = static_cast<WORD>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    // UTF-16 up to its NUL; code units beyond Latin-1 become '?'.
    bool text(std::string* out) {
        for (;;) {
            WORD unit = 0;
            if (!u16(&unit))
                return false;
            if (unit == 0)
                return true;
            out->push_back(unit < 0x100 ? static_cast<char>(unit) : '?');
        }
    }
    bool skip(size_t n) {
        if (n > m_size - m_pos)
            return false;
        m_pos += n;
        return true;
    }

private:
    const unsigned char* m_bytes;
    size_t m_size;
    size_t m_pos = 0;
};

constexpr WORD kTemplateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_MENUBARBREAK |
                                MF_MENUBREAK | MF_OWNERDRAW | MF_SEPARATOR;

// Reads one level into menu; false for damaged bytes or a nesting deeper
// than any real menu.
bool read_level(TemplateReader& in, HMENU menu, int depth) {
    if (depth > 16)
        return false;
    for (;;) {
        WORD flags = 0;
        if (!in.u16(&flags))
            return false;
        const bool last = (flags & MF_END) != 0;
        const UINT item_flags = flags & kTemplateFlags & ~static_cast<UINT>(MF_OWNERDRAW);
        if (flags & MF_POPUP) {
            std::string text;
            if (!in.text(&text))
                return false;
            HMENU sub = CreatePopupMenu();
            if (!read_level(in, sub, depth + 1) ||
                !AppendMenuA(menu, item_flags, reinterpret_cast<UINT_PTR>(sub), text.c_str())) {
                DestroyMenu(sub);
                return false;
            }
        } else {
            WORD id = 0;
            std::string text;
            if (!in.u16(&id) || !in.text(&text))
                return false;
            // A separator is written as an item with no command and no text.
            const bool separator = (flags & MF_SEPARATOR) || (id == 0 && text.empty());
            if (!AppendMenuA(menu, separator ? MF_SEPARATOR : item_flags, id, text.c_str()))
                return false;
        }
        if (last)
            return true;
    }
}

HMENU load_template(const unsigned char* bytes, size_t size) {
    TemplateReader in(bytes, size);
    WORD version = 0, offset = 0;
    if (!in.u16(&version) || !in.u16(&offset) || version != 0 || !in.skip(offset))
        return nullptr;
    HMENU menu = CreateMenu();
    if (!read_level(in, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

}  // namespace

HMENU LoadMenuIndirectA(const void* menu_template) {
    if (menu_template == nullptr)
        return nullptr;
    // Without a size the template is trusted to end with its MF_END items.
    return load_template(static_cast<const unsigned char*>(menu_template), std::numeric_limits<size_t>::max() / 2);
}

HMENU LoadMenuA(HINSTANCE module, LPCSTR name) {
    HRSRC found = FindResourceA(module, name, RT_MENU);
    if (found == nullptr)
        return nullptr;
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    return bytes != nullptr ? load_template(bytes, SizeofResource(module, found)) : nullptr;
}

}  // namespace platform
