// Menu descriptions to MENUITEMTEMPLATE bytes: a header of version 0 and
// offset 0, then per item its flags word (MF_END on the last of a level), a
// command word for a plain item, and the UTF-16 text; a popup's items
// follow it.
#include "menu_templates.h"

#include <memory>
#include <stdexcept>

#include "description_tokens.h"

namespace rcgen {

namespace {

// These bits go into the resource unchanged, so they must keep the values of the Windows MF_
// flags.
constexpr uint32_t kGrayed = 0x0001;
constexpr uint32_t kChecked = 0x0008;
constexpr uint32_t kPopup = 0x0010;
constexpr uint32_t kEnd = 0x0080;

// Children are held by pointer so that a node keeps its address while its parent's vector grows;
// read_menus keeps raw pointers to open popups. A default node is a separator.
struct Node {
    uint32_t flags = 0;
    int id = 0;
    std::string text;
    std::vector<std::unique_ptr<Node>> items;  // a popup's items
};

// Writes the tree depth first. A popup has no command word, which a reader knows from its flag. A
// popup with items A and B, followed by a last plain item, gives the flags 0x10, 0, 0x80, 0x80.
void encode_level(Writer& w, const std::vector<std::unique_ptr<Node>>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const Node& n = *items[i];
        const uint32_t flags = n.flags | (i + 1 == items.size() ? kEnd : 0);
        w.u16(flags);                                 // fItemFlags
        if (!(n.flags & kPopup))
            w.u16(static_cast<uint32_t>(n.id));       // wMenuID
        w.text(n.text);                               // szItemText
        if (n.flags & kPopup)
            encode_level(w, n.items);
    }
}

// Reads the state words from index from to the end of the line. A quoted word still carries its
// mark here, so it is rejected as unknown.
uint32_t state_flags(const std::vector<std::string>& t, size_t from) {
    uint32_t flags = 0;
    for (size_t i = from; i < t.size(); ++i) {
        if (t[i] == "GRAYED")
            flags |= kGrayed;
        else if (t[i] == "CHECKED")
            flags |= kChecked;
        else
            throw std::runtime_error("unknown item state " + t[i]);
    }
    return flags;
}

}  // namespace

// Builds one menu at a time and appends it to out once complete. Errors thrown here are caught by
// read_description and become false; menus finished before the error stay in out.
bool read_menus(const std::string& path, std::vector<Blob>& out) {
    struct Open {
        int id = 0;
        Node root;
        std::vector<Node*> levels;  // the root, then each open popup
    };
    std::unique_ptr<Open> menu;
    // Runs at the next MENU line and at the end of the input, so an unclosed popup is reported
    // with that later line's number.
    auto finish = [&] {
        if (!menu)
            return;
        if (menu->levels.size() != 1)
            throw std::runtime_error("a popup of menu " + std::to_string(menu->id) + " is not closed");
        if (menu->root.items.empty())
            throw std::runtime_error("menu " + std::to_string(menu->id) + " has no items");
        Writer w;
        w.u16(0);  // versionNumber
        w.u16(0);  // offset of the items after the header
        encode_level(w, menu->root.items);
        out.push_back({4, menu->id, w.bytes});  // RT_MENU
        menu.reset();
    };
    return read_description(path, [&](const std::vector<std::string>& t) {
        // The empty token list is the end signal and must be handled before t[0] is read.
        if (t.empty()) {
            finish();
            return;
        }
        if (t[0] == "MENU" && t.size() == 2) {
            finish();
            menu = std::make_unique<Open>();
            menu->id = std::stoi(t[1]);
            menu->levels.push_back(&menu->root);
            return;
        }
        if (!menu)
            throw std::runtime_error("line before MENU");
        Node* level = menu->levels.back();
        if (t[0] == "POPUP" && t.size() >= 2) {
            auto node = std::make_unique<Node>();
            node->flags = kPopup | state_flags(t, 2);
            node->text = unquote(t[1]);
            // The raw pointer is taken before the move empties node; level still refers to the
            // parent, which receives the popup.
            menu->levels.push_back(node.get());
            level->items.push_back(std::move(node));
        } else if (t[0] == "ITEM" && t.size() >= 3) {
            auto node = std::make_unique<Node>();
            node->id = std::stoi(t[1]);
            node->text = unquote(t[2]);
            node->flags = state_flags(t, 3);
            level->items.push_back(std::move(node));
        } else if (t[0] == "SEPARATOR" && t.size() == 1) {
            level->items.push_back(std::make_unique<Node>());  // no command, no text
        } else if (t[0] == "END" && t.size() == 1) {
            // The root must stay on the stack, because each later line takes levels.back().
            if (menu->levels.size() == 1)
                throw std::runtime_error("END without POPUP");
            // An empty popup would leave its level without an item to carry the end flag.
            if (level->items.empty())
                throw std::runtime_error("empty popup \"" + level->text + "\"");
            menu->levels.pop_back();
        } else {
            throw std::runtime_error("unknown line");
        }
    });
}

}  // namespace rcgen
