// The menu tree: handles, items and their state, and the item calls that
// work on them by position or by command.
#include "platform/ui/menu.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "platform/ui/menu_detail.h"
#include "platform/ui/ui_state.h"

namespace platform {

using menu_detail::Item;

namespace {

// A position is an index into items. Submenus are not nested here: an Item holds only the handle
// of its submenu, which is looked up in the store again at each use, so a handle can outlast the
// menu it named.
struct Menu {
    bool bar = false;
    std::vector<Item> items;
};

struct MenuStore {
    // Guards the map and each menu in it. It is not recursive, so code that holds it must keep to
    // the _locked helpers and not call the public menu functions, which lock it themselves.
    std::mutex mutex;
    std::unordered_map<HMENU, Menu> menus;
    // Menu handles count from their own base, so a window handle or a small
    // number passed as a menu is never mistaken for one.
    uintptr_t next = 0x5E000000;
};

MenuStore& menus() {
    static MenuStore* store = new MenuStore;  // outlives static destructors
    return *store;
}

// The caller holds the mutex. The pointer survives the adding of other menus, since unordered_map
// keeps its elements in place, but not the erasing of this one.
Menu* find_locked(MenuStore& s, HMENU menu) {
    auto it = s.menus.find(menu);
    return it != s.menus.end() ? &it->second : nullptr;
}

// Where a search ended: a null menu means nothing was found. It stays good only while the lock is
// held and the item list is unchanged.
struct Place {
    Menu* menu = nullptr;
    size_t index = 0;
};

// The item that (item, flags) names: by position in menu, or by command in
// menu and, depth first, its submenus.
Place locate_locked(MenuStore& s, HMENU handle, UINT item, UINT flags, int depth = 0) {
    Menu* m = find_locked(s, handle);
    if (m == nullptr || depth > 32)  // a menu that holds itself ends here
        return {};
    // A position counts in this menu alone and never reaches into a submenu.
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? Place{m, item} : Place{};
    for (size_t i = 0; i < m->items.size(); ++i) {
        const Item& it = m->items[i];
        // Popups and separators never match a command, even if the number is equal.
        if (!(it.flags & MF_POPUP) && !it.separator() && it.id == item)
            return Place{m, i};
        // The submenu is searched before the items after it, so with a popup holding command 7
        // followed by a plain item 7, the one inside the popup is found.
        if (it.popup()) {
            Place inner = locate_locked(s, it.submenu, item, flags, depth + 1);
            if (inner.menu != nullptr)
                return inner;
        }
    }
    return {};
}

void destroy_locked(MenuStore& s, HMENU handle, int depth = 0) {
    auto it = s.menus.find(handle);
    if (it == s.menus.end() || depth > 32)
        return;
    // The submenu handles are copied out first because the erase below frees the items. Erasing
    // before going down also means that a menu reached a second time, through a loop or a shared
    // submenu, is no longer found and the walk ends there.
    std::vector<HMENU> subs;
    for (const Item& item : it->second.items)
        if (item.popup())
            subs.push_back(item.submenu);
    s.menus.erase(it);
    for (HMENU sub : subs)
        destroy_locked(s, sub, depth + 1);
}

constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT | MF_MENUBREAK |
                             MF_MENUBARBREAK;

// The item that flags and id/item describe, as Append, Insert and Modify
// make it.
Item make_item(UINT flags, UINT_PTR id, LPCSTR text) {
    Item out;
    // The mask drops bits that only steer the call, such as MF_BYPOSITION, so they are not stored
    // as state.
    out.flags = flags & (kStateFlags | MF_SEPARATOR | MF_POPUP | MF_OWNERDRAW | MF_BITMAP);
    if (flags & MF_SEPARATOR) {
        // A separator keeps no check or gray state, and the id and text passed with it are
        // ignored.
        out.flags = MF_SEPARATOR | (flags & MF_OWNERDRAW);
        return out;
    }
    // The id argument has two meanings: with MF_POPUP it carries the submenu's handle, otherwise
    // the command number, cut to 32 bits.
    if (flags & MF_POPUP)
        out.submenu = reinterpret_cast<HMENU>(id);
    else
        out.id = static_cast<UINT>(id);
    // For an owner-drawn item the text argument is an opaque value, stored as it is and never read
    // as a string. For a bitmap it is not a string either, so nothing is kept from it.
    if (flags & MF_OWNERDRAW)
        out.data = reinterpret_cast<ULONG_PTR>(text);
    else if (!(flags & MF_BITMAP) && text != nullptr)
        out.text = text;
    return out;
}

HMENU create(bool bar) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The first menu gets 0x5E000000 and the next 0x5E000004.
    const HMENU handle = reinterpret_cast<HMENU>(s.next);
    s.next += 4;  // handles are never reused
    s.menus[handle].bar = bar;
    return handle;
}

// Takes the item out; with destroy, a submenu goes with it.
bool take_out(HMENU menu, UINT position, UINT flags, bool destroy) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    Place p = locate_locked(s, menu, position, flags);
    if (p.menu == nullptr)
        return false;
    // Copied before the erase, which destroys the element, because the submenu handle is still
    // needed afterwards. Without destroy the submenu stays in the store and its handle keeps
    // working.
    const Item item = p.menu->items[p.index];
    p.menu->items.erase(p.menu->items.begin() + static_cast<std::ptrdiff_t>(p.index));
    if (destroy && item.popup())
        destroy_locked(s, item.submenu);
    return true;
}

// Runs use on the item that (item, flags) names, under the lock; missing
// is the answer when there is none.
template <typename Answer, typename Use>
Answer with_item(HMENU menu, UINT item, UINT flags, Answer missing, Use use) {
    // The store is handed to use so that it can look up other menus with find_locked; calling a
    // public menu function from there would lock the mutex twice.
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    Place p = locate_locked(s, menu, item, flags);
    if (p.menu == nullptr)
        return missing;
    return use(s, p.menu->items[p.index]);
}

}  // namespace

namespace menu_detail {

// Returns a copy, so callers can walk the items without the lock and see no later changes. An
// unknown handle gives an empty list, the same as an empty menu.
std::vector<Item> items_of(HMENU menu) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Menu* m = find_locked(s, menu);
    return m != nullptr ? m->items : std::vector<Item>{};
}

// Searches submenus too. A command that is not found counts as not enabled, and only the item's
// own state is looked at, not that of the popups above it.
bool command_enabled(HMENU menu, UINT command) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Place p = locate_locked(s, menu, command, MF_BYCOMMAND);
    return p.menu != nullptr && !p.menu->items[p.index].inactive();
}

namespace {
// One line per item, indented two spaces a level. The lock is taken anew for each level through
// items_of, not held across the recursion, and the depth limit ends a menu that holds itself.
void describe_into(HMENU menu, int depth, std::string& out) {
    for (const Item& item : items_of(menu)) {
        if (item.separator())
            continue;
        out.append(static_cast<size_t>(depth) * 2, ' ');
        const std::string text = visible_text(item.text);
        // A plain item without text is shown by its command, such as #12; a popup without text
        // leaves just the indent.
        out += !text.empty() || item.popup() ? text : "#" + std::to_string(item.id);
        out += "\n";
        if (item.popup() && depth < 32)
            describe_into(item.submenu, depth + 1, out);
    }
}
}  // namespace

std::string describe(HMENU menu) {
    std::string out;
    describe_into(menu, 0, out);
    return out;
}

// Splits at the first tab, then drops the first single ampersand and turns each double one into
// one. "&Save && E&xit", a tab and "Ctrl+S" give "Save & E&xit" with the hint "Ctrl+S": the later
// single ampersand stays.
std::string visible_text(const std::string& text, std::string* key_hint) {
    std::string out;
    const size_t tab = text.find('\t');
    const std::string label = text.substr(0, tab);
    if (key_hint != nullptr)
        *key_hint = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    bool taken = false;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] == '&') {
            out += '&';
            ++i;
            continue;
        }
        if (label[i] == '&' && !taken) {
            taken = true;
            continue;
        }
        out += label[i];
    }
    return out;
}

// The lower-case character after the first single ampersand ahead of any tab, or 0 if there is
// none. "Save && E&xit" gives x, as the doubled pair is skipped whole.
char mnemonic(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char above 127 can have.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}  // namespace menu_detail

HMENU CreateMenu() {
    return create(true);
}

HMENU CreatePopupMenu() {
    return create(false);
}

BOOL DestroyMenu(HMENU menu) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (find_locked(s, menu) == nullptr)
        return FALSE;
    destroy_locked(s, menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    return find_locked(s, menu) != nullptr ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR item) {
    // Position -1 together with MF_BYPOSITION selects the append branch of InsertMenuA, whatever
    // the caller's flags say.
    return InsertMenuA(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, id, item);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    Menu* m = find_locked(s, menu);
    if (m == nullptr)
        return FALSE;
    // A submenu has to exist before an item can open it.
    if ((flags & MF_POPUP) && find_locked(s, reinterpret_cast<HMENU>(id)) == nullptr)
        return FALSE;
    Item made = make_item(flags, id, item);
    // Any position at or past the end appends, so inserting at 9 in a menu of 3 items makes the
    // new one the fourth.
    if ((flags & MF_BYPOSITION) && (position == static_cast<UINT>(-1) || position >= m->items.size())) {
        m->items.push_back(std::move(made));
        return TRUE;
    }
    // By command, the new item goes in front of the match in whichever submenu holds it, which
    // need not be the menu passed in.
    Place p = locate_locked(s, menu, position, flags);
    if (p.menu == nullptr)
        return FALSE;
    p.menu->items.insert(p.menu->items.begin() + static_cast<std::ptrdiff_t>(p.index), std::move(made));
    return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR item) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    Place p = locate_locked(s, menu, position, flags);
    if (p.menu == nullptr)
        return FALSE;
    // Checked before anything changes, so a failed call leaves the old item and its submenu as
    // they were.
    if ((flags & MF_POPUP) && find_locked(s, reinterpret_cast<HMENU>(id)) == nullptr)
        return FALSE;
    Item& target = p.menu->items[p.index];
    Item made = make_item(flags, id, item);
    // A submenu that the new item no longer opens goes with the old item.
    if (target.popup() && made.submenu != target.submenu)
        destroy_locked(s, target.submenu);
    // The item is replaced whole: checks, graying and item data that are not passed again are
    // lost.
    target = std::move(made);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    return take_out(menu, position, flags, true) ? TRUE : FALSE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
    return take_out(menu, position, flags, false) ? TRUE : FALSE;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    // The same flags word says how to find the item and which state to set. The answer is the old
    // MF_CHECKED bit or 0, and -1 when there is no such item.
    return with_item(menu, item, flags, static_cast<DWORD>(-1), [&](MenuStore&, Item& it) {
        const DWORD previous = it.flags & MF_CHECKED;
        it.flags = (it.flags & ~static_cast<UINT>(MF_CHECKED)) | (flags & MF_CHECKED);
        return previous;
    });
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    return with_item(menu, item, flags, static_cast<BOOL>(-1), [&](MenuStore&, Item& it) {
        // MF_ENABLED is zero, so passing neither bit clears both and enables the item. A result of
        // 0 means it was enabled before, unlike -1 for a missing item.
        const UINT mask = MF_GRAYED | MF_DISABLED;
        const BOOL previous = static_cast<BOOL>(it.flags & mask);
        it.flags = (it.flags & ~mask) | (flags & mask);
        return previous;
    });
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    return with_item(menu, item, flags, static_cast<UINT>(-1), [](MenuStore& s, const Item& it) {
        if (!it.popup())
            return it.flags;
        const Menu* sub = find_locked(s, it.submenu);
        // The count is capped at 255 to fit one byte, and a submenu already destroyed counts as 0.
        const UINT count = sub != nullptr ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
        // The low byte holds the flags and the next one the count: a checked popup with 3 items
        // gives 0x318. Masking keeps higher flags such as MF_OWNERDRAW out of the count.
        return (count << 8) | (it.flags & 0xFF);
    });
}

HMENU GetSubMenu(HMENU menu, int position) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Menu* m = find_locked(s, menu);
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return nullptr;
    const Item& it = m->items[static_cast<size_t>(position)];
    return it.popup() ? it.submenu : nullptr;
}

int GetMenuItemCount(HMENU menu) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Menu* m = find_locked(s, menu);
    // An unknown handle gives -1, which tells it from an empty menu's 0.
    return m != nullptr ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    MenuStore& s = menus();
    std::lock_guard<std::mutex> lock(s.mutex);
    const Menu* m = find_locked(s, menu);
    if (m == nullptr || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const Item& it = m->items[static_cast<size_t>(position)];
    // A popup has no command, so it answers -1 just like a bad position.
    return it.popup() ? static_cast<UINT>(-1) : it.id;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    // Tells a missing item, which returns 0 and leaves the buffer untouched, from one whose text
    // is empty.
    bool found = false;
    const std::string text = with_item(menu, item, flags, std::string(), [&](MenuStore&, const Item& it) {
        found = true;
        return it.text;
    });
    if (!found)
        return 0;
    // A null buffer asks for the length, without a terminator. The text is the raw one, with its
    // ampersands and tab.
    if (buffer == nullptr)
        return static_cast<int>(text.size());
    return ui_detail::copy_text(text, buffer, size);
}

ULONG_PTR menu_item_data(HMENU menu, UINT item, UINT flags) {
    // A missing item gives 0, the same as an item whose data is 0.
    return with_item(menu, item, flags, ULONG_PTR{0}, [](MenuStore&, const Item& it) { return it.data; });
}

BOOL set_menu_item_data(HMENU menu, UINT item, UINT flags, ULONG_PTR data) {
    return with_item(menu, item, flags, BOOL{FALSE}, [&](MenuStore&, Item& it) {
        it.data = data;
        return BOOL{TRUE};
    });
}

}  // namespace platform
