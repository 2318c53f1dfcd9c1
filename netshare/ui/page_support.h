// Small steps every settings page and user dialog takes: control texts by
// text id, the Escape filter of the pages, and the program's message box.
#pragma once

#include <initializer_list>
#include <string>

#include "netshare/loc_text.h"
#include "platform/ui/afx.h"
#include "platform/win/responder.h"

namespace netshare {

struct ItemText {
    int control;
    int text;
};

// Sets each control's text to the localised text of its id.
void set_item_texts(platform::CWnd& window, const CLocText& texts, std::initializer_list<ItemText> items);

// True for the keys of Escape, which a page keeps from its dialog handling
// (and from the settings dialog around it) so that it ends nothing.
bool is_escape_key(const MSG* msg);

// A box with OK under caption, owned by owner.
void show_message(platform::CWnd& owner, const std::string& text, const std::string& caption);

// Enables or disables the control with the id.
void enable_item(platform::CWnd& window, int control, bool enable);

// The scanner picture (bitmap 134) drawn where the page's hidden
// placeholder control lies; called after the page has painted.
inline constexpr UINT kScannerPictureBitmap = 134;
void draw_page_picture(platform::CWnd& page, int placeholder);

// The text of the dialog's control with the id.
std::string edit_text(const platform::CWnd& dialog, int id);
// Edits that accept at most a name's or a password's 31 characters.
void limit_edits(platform::CWnd& dialog, std::initializer_list<int> ids);
void empty_edits(platform::CWnd& dialog, std::initializer_list<int> ids);

}  // namespace netshare
