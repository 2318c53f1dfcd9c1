// Build-time resource generator: turns the dialog descriptions under
// resources/dialogs into DLGTEMPLATE bytes and the menu descriptions under
// resources/menus (*.menu, see menu_templates.h) into menu templates, and
// draws the placeholder bitmaps and the cursors the windows name, into one
// C++ source with a resource table.
//
// Dialog description lines (blank lines and lines starting with # skipped):
//   DIALOG <id> <x> <y> <cx> <cy>
//   STYLE <names or numbers joined by |>      EXSTYLE <...>
//   CAPTION "<text>" | CAPTION #<ordinal>     MENU #<ordinal>
//   FONT <points> "<face>"
//   CONTROL <id> <class> "<title>" <style> <x> <y> <cx> <cy> [<exstyle>]
// Class BUTTON, EDIT, STATIC, LISTBOX, SCROLLBAR and COMBOBOX are written as
// their ordinals; any other class name as a string.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cursor_pictures.h"
#include "description_tokens.h"
#include "job_list_pictures.h"
#include "menu_templates.h"
#include "panel_icons.h"
#include "popup_pictures.h"
#include "preview_pictures.h"
#include "enhancement_pictures.h"
#include "enhancement_tabs.h"
#include "resource_writer.h"
#include "sharing_pictures.h"
#include "tone_pictures.h"

namespace {

using rcgen::Blob;
using rcgen::tokens;
using rcgen::unquote;
using rcgen::Writer;

const std::map<std::string, uint32_t> kNames = {
    {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000u}, {"WS_VISIBLE", 0x10000000u},
    {"WS_DISABLED", 0x08000000u}, {"WS_CLIPSIBLINGS", 0x04000000u}, {"WS_CLIPCHILDREN", 0x02000000u},
    {"WS_CAPTION", 0x00C00000u}, {"WS_BORDER", 0x00800000u}, {"WS_DLGFRAME", 0x00400000u},
    {"WS_VSCROLL", 0x00200000u}, {"WS_HSCROLL", 0x00100000u}, {"WS_SYSMENU", 0x00080000u},
    {"WS_THICKFRAME", 0x00040000u}, {"WS_GROUP", 0x00020000u}, {"WS_TABSTOP", 0x00010000u},
    {"DS_MODALFRAME", 0x80u}, {"DS_SETFONT", 0x40u}, {"DS_CENTER", 0x0800u}, {"DS_3DLOOK", 0x0004u},
    {"BS_PUSHBUTTON", 0x0u}, {"BS_DEFPUSHBUTTON", 0x1u}, {"BS_CHECKBOX", 0x2u},
    {"BS_AUTOCHECKBOX", 0x3u}, {"BS_RADIOBUTTON", 0x4u}, {"BS_GROUPBOX", 0x7u},
    {"BS_AUTORADIOBUTTON", 0x9u}, {"BS_OWNERDRAW", 0xBu}, {"BS_BITMAP", 0x80u},
    {"SS_LEFT", 0x0u}, {"SS_CENTER", 0x1u}, {"SS_RIGHT", 0x2u}, {"SS_NOPREFIX", 0x80u},
    {"ES_LEFT", 0x0u}, {"ES_AUTOHSCROLL", 0x80u}, {"ES_NUMBER", 0x2000u}, {"ES_PASSWORD", 0x20u},
    {"WS_EX_CLIENTEDGE", 0x200u}, {"WS_EX_STATICEDGE", 0x20000u}, {"WS_EX_TOOLWINDOW", 0x80u},
    {"LBS_NOTIFY", 0x1u}, {"LBS_SORT", 0x2u}, {"LBS_OWNERDRAWFIXED", 0x10u}, {"LBS_HASSTRINGS", 0x40u},
    {"LBS_NOSEL", 0x4000u}, {"CBS_DROPDOWNLIST", 0x3u}, {"CBS_HASSTRINGS", 0x200u}, {"CBS_SORT", 0x100u},
    {"LVS_REPORT", 0x1u}, {"LVS_SINGLESEL", 0x4u}, {"LVS_SHOWSELALWAYS", 0x8u}, {"LVS_NOCOLUMNHEADER", 0x4000u},
};

const std::map<std::string, uint16_t> kClassOrdinals = {
    {"BUTTON", 0x80}, {"EDIT", 0x81}, {"STATIC", 0x82}, {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84},
    {"COMBOBOX", 0x85},
};

uint32_t value(const std::string& expr) {
    uint32_t v = 0;
    std::stringstream parts(expr);
    std::string part;
    while (std::getline(parts, part, '|')) {
        auto it = kNames.find(part);
        if (it != kNames.end()) {
            v |= it->second;
            continue;
        }
        v |= static_cast<uint32_t>(std::stoul(part, nullptr, 0));
    }
    return v;
}

struct Item {
    uint32_t style = 0, ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0, id = 0;
    std::string cls, title;
};

struct Dialog {
    int id = 0;
    uint32_t style = 0, ex_style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, caption;
    int points = 0;
    std::string face;
    std::vector<Item> items;
};

std::vector<uint8_t> encode(const Dialog& d) {
    Writer w;
    w.u32(d.style);                               // style
    w.u32(d.ex_style);                            // dwExtendedStyle
    w.u16(static_cast<uint32_t>(d.items.size())); // cdit
    w.u16(static_cast<uint16_t>(d.x));            // x
    w.u16(static_cast<uint16_t>(d.y));            // y
    w.u16(static_cast<uint16_t>(d.cx));           // cx
    w.u16(static_cast<uint16_t>(d.cy));           // cy
    w.name(d.menu);                               // menu
    w.name(d.cls);                                // window class
    w.name(d.caption);                            // title
    if (d.style & 0x40u) {                        // DS_SETFONT
        w.u16(static_cast<uint32_t>(d.points));   // point size
        w.text(d.face);                           // typeface
    }
    for (const Item& i : d.items) {
        w.align4();
        w.u32(i.style);                           // style
        w.u32(i.ex_style);                        // dwExtendedStyle
        w.u16(static_cast<uint16_t>(i.x));        // x
        w.u16(static_cast<uint16_t>(i.y));        // y
        w.u16(static_cast<uint16_t>(i.cx));       // cx
        w.u16(static_cast<uint16_t>(i.cy));       // cy
        w.u16(static_cast<uint16_t>(i.id));       // id
        auto ord = kClassOrdinals.find(i.cls);
        if (ord != kClassOrdinals.end()) {
            w.u16(0xFFFF);
            w.u16(ord->second);
        } else {
            w.name(i.cls);
        }
        w.name(i.title);                          // title
        w.u16(0);                                 // creation data size
    }
    return w.bytes;
}

bool parse(const std::string& path, std::vector<Dialog>& out) {
    return rcgen::read_description(path, [&](const std::vector<std::string>& t) {
        if (t.empty())
            return;
        if (t[0] == "DIALOG" && t.size() >= 6) {
            out.emplace_back();
            out.back().id = std::stoi(t[1]);
            out.back().x = std::stoi(t[2]);
            out.back().y = std::stoi(t[3]);
            out.back().cx = std::stoi(t[4]);
            out.back().cy = std::stoi(t[5]);
            return;
        }
        if (out.empty())
            throw std::runtime_error("line before DIALOG");
        Dialog& d = out.back();
        if (t[0] == "STYLE" && t.size() >= 2) d.style = value(t[1]);
        else if (t[0] == "EXSTYLE" && t.size() >= 2) d.ex_style = value(t[1]);
        else if (t[0] == "CAPTION" && t.size() >= 2) d.caption = unquote(t[1]);
        else if (t[0] == "CLASS" && t.size() >= 2) d.cls = unquote(t[1]);
        else if (t[0] == "MENU" && t.size() >= 2) d.menu = unquote(t[1]);
        else if (t[0] == "FONT" && t.size() >= 3) {
            d.points = std::stoi(t[1]);
            d.face = unquote(t[2]);
        } else if (t[0] == "CONTROL" && t.size() >= 9) {
            Item i;
            i.id = std::stoi(t[1]);
            i.cls = unquote(t[2]);
            i.title = unquote(t[3]);
            i.style = value(t[4]);
            i.x = std::stoi(t[5]);
            i.y = std::stoi(t[6]);
            i.cx = std::stoi(t[7]);
            i.cy = std::stoi(t[8]);
            if (t.size() >= 10)
                i.ex_style = value(t[9]);
            d.items.push_back(i);
        } else {
            throw std::runtime_error("unknown line");
        }
    });
}

// A 24-bit bottom-up DIB (BITMAPINFOHEADER and rows) of 0x00RRGGBB pixels,
// rows top first.
std::vector<uint8_t> bitmap_of(int width, int height, const std::vector<uint32_t>& pixels) {
    Writer w;
    const uint32_t stride = ((static_cast<uint32_t>(width) * 24 + 31) / 32) * 4;
    w.u32(40);                          // biSize
    w.u32(static_cast<uint32_t>(width));  // biWidth
    w.u32(static_cast<uint32_t>(height)); // biHeight (bottom-up)
    w.u16(1);                           // biPlanes
    w.u16(24);                          // biBitCount
    w.u32(0);                           // biCompression BI_RGB
    w.u32(stride * static_cast<uint32_t>(height));  // biSizeImage
    w.u32(3780);                        // biXPelsPerMeter
    w.u32(3780);                        // biYPelsPerMeter
    w.u32(0);                           // biClrUsed
    w.u32(0);                           // biClrImportant
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            w.bytes.push_back(static_cast<uint8_t>(c));
            w.bytes.push_back(static_cast<uint8_t>(c >> 8));
            w.bytes.push_back(static_cast<uint8_t>(c >> 16));
        }
        for (uint32_t pad = static_cast<uint32_t>(width) * 3; pad < stride; ++pad)
            w.bytes.push_back(0);
    }
    return w.bytes;
}

// The same, drawn by pattern.
std::vector<uint8_t> bitmap(int width, int height, uint32_t (*colour)(int x, int y, int w, int h)) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels.push_back(colour(x, y, width, height));
    return bitmap_of(width, height, pixels);
}

// The about picture: a deep blue field darkening downwards, with a frame.
uint32_t about_picture(int x, int y, int w, int h) {
    if (x < 3 || y < 3 || x >= w - 3 || y >= h - 3)
        return 0xC0C0C0u;
    const uint32_t blue = static_cast<uint32_t>(160 - 100 * y / h);
    const uint32_t green = static_cast<uint32_t>(40 + 30 * x / w);
    return (20u << 16) | (green << 8) | blue;
}

// Tool and tab placeholders: a dark square on the transparent grey.
uint32_t tool_picture(int x, int y, int w, int h) {
    const bool inside = x >= w / 4 && x < w - w / 4 && y >= h / 4 && y < h - h / 4;
    return inside ? 0x204080u : 0xC0C0C0u;
}

// A strip of two 32 x 32 scanner pictures on the magenta key: a flatbed
// with its lid, glass and lamp, and the same with a network badge.
uint32_t scanner_strip(int x, int y, int, int) {
    const int image = x / 32, lx = x % 32;
    if (image == 1 && lx >= 19 && lx <= 30 && y >= 21 && y <= 30) {  // the badge: a framed link
        const bool frame = lx == 19 || lx == 30 || y == 21 || y == 30;
        const bool link = (y == 25 || y == 26) && lx >= 22 && lx <= 27;
        return frame ? 0x004040u : link ? 0xFFFFFFu : 0x008080u;
    }
    const bool lid = y >= 7 && y <= 10 && lx >= 3 && lx <= 28;
    const bool body = y >= 11 && y <= 25 && lx >= 2 && lx <= 29;
    if (!lid && !body)
        return 0xFF00FFu;
    if (lid)
        return (y == 7 || lx == 3 || lx == 28) ? 0x303030u : 0x8C8C8Cu;
    if (y == 11 || y == 25 || lx == 2 || lx == 29)
        return 0x303030u;
    if (y >= 14 && y <= 16 && lx >= 5 && lx <= 26)
        return 0x3060C0u;  // the glass
    if (y >= 20 && y <= 22 && lx >= 24 && lx <= 26)
        return 0x20A040u;  // the ready lamp
    return 0xD8D8D8u;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: rcgen <output.cpp> <dialog and menu files...>\n";
        return 2;
    }
    std::vector<Dialog> dialogs;
    std::vector<Blob> blobs;
    for (int i = 2; i < argc; ++i) {
        const std::string path = argv[i];
        const bool menu = path.size() > 5 && path.compare(path.size() - 5, 5, ".menu") == 0;
        if (menu ? !rcgen::read_menus(path, blobs) : !parse(path, dialogs))
            return 1;
    }
    for (const Dialog& d : dialogs)
        blobs.push_back({5, d.id, encode(d)});  // RT_DIALOG
    blobs.push_back({2, 130, bitmap(549, 314, about_picture)});  // RT_BITMAP
    for (int id : {331, 332, 333, 334, 335, 336})
        blobs.push_back({2, id, bitmap(24, 24, tool_picture)});
    for (Blob& cursor : rcgen::cursor_resources())
        blobs.push_back(std::move(cursor));
    blobs.push_back({2, 9020, bitmap(64, 32, scanner_strip)});  // the sample image strip
    // The sharing program's settings pages.
    blobs.push_back({2, 134, bitmap(48, 36, rcgen::shared_scanner_picture)});
    blobs.push_back({2, 137, bitmap(39, 13, rcgen::check_images)});
    blobs.push_back({2, 149, bitmap(18, 16, rcgen::account_strip)});
    for (const rcgen::PanelIcon& icon : rcgen::panel_icons())
        blobs.push_back({2, icon.id, bitmap(20, 20, icon.colour)});
    // The job list window's buttons.
    for (const rcgen::JobListPicture& picture : rcgen::job_list_pictures())
        blobs.push_back({2, picture.id, bitmap(32, 32, picture.colour)});
    // The popup menu buttons: the arrow plain (309) and under the pointer
    // (308), the menus' check mark (269).
    blobs.push_back({2, 308, bitmap(rcgen::kPopupArrowSize, rcgen::kPopupArrowSize, rcgen::popup_arrow_hover)});
    blobs.push_back({2, 309, bitmap(rcgen::kPopupArrowSize, rcgen::kPopupArrowSize, rcgen::popup_arrow)});
    blobs.push_back({2, 269, bitmap(rcgen::kPopupCheckSize, rcgen::kPopupCheckSize, rcgen::popup_check)});
    // The preview frame window's and the output-size panel's buttons.
    for (const rcgen::Picture& picture : rcgen::preview_pictures())
        blobs.push_back({2, picture.id, bitmap_of(picture.width, picture.height, picture.pixels)});
    // The tone pages' level markers and colour-balance knob.
    blobs.push_back({2, 262, bitmap(10, 10, rcgen::white_marker)});
    blobs.push_back({2, 263, bitmap(10, 10, rcgen::grey_marker)});
    blobs.push_back({2, 264, bitmap(10, 10, rcgen::black_marker)});
    blobs.push_back({2, 143, bitmap(10, 15, rcgen::balance_knob)});
    // The hue/saturation and neutralise pages' colour wheel.
    for (const rcgen::EnhancementPicture& picture : rcgen::enhancement_pictures())
        blobs.push_back({2, picture.id, bitmap(picture.width, picture.height, picture.colour)});
    // The enhancement dialog's tab pictures.
    for (const rcgen::EnhancementPicture& picture : rcgen::enhancement_tab_pictures())
        blobs.push_back({2, picture.id, bitmap(picture.width, picture.height, picture.colour)});
    std::ofstream out(argv[1]);
    out << "// Generated by rcgen from resources/dialogs; do not edit.\n"
           "#include \"platform/ui/resources.h\"\n\nnamespace {\n";
    for (size_t b = 0; b < blobs.size(); ++b) {
        out << "const unsigned char kBlob" << b << "[] = {";
        for (size_t i = 0; i < blobs[b].bytes.size(); ++i)
            out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(blobs[b].bytes[i]) << ",";
        out << "\n};\n";
    }
    out << "const platform::BinaryResource kTable[] = {\n";
    for (size_t b = 0; b < blobs.size(); ++b)
        out << "    {" << blobs[b].type << ", " << blobs[b].id << ", kBlob" << b << ", sizeof kBlob" << b
            << "},\n";
    out << "};\n}  // namespace\n\nnamespace platform {\n"
           "const BinaryResource* builtin_resources(size_t* count) {\n"
           "    *count = sizeof kTable / sizeof kTable[0];\n    return kTable;\n}\n}  // namespace platform\n";
    return out ? 0 : 1;
}
