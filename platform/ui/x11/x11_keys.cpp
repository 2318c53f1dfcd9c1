// X key symbols as the window layer's keys: the editing and movement keys
// and the modifiers as virtual keys, printable Latin-1 as characters.
#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

struct KeyName {
    uint32_t keysym;
    uint32_t vk;
};

// Key symbol values are the X protocol's; virtual keys the window layer's.
constexpr KeyName kKeys[] = {
    {0xff08, 0x08},  // BackSpace
    {0xff09, 0x09},  // Tab
    {0xfe20, 0x09},  // ISO_Left_Tab (shift-tab)
    {0xff0d, 0x0d},  // Return
    {0xff8d, 0x0d},  // KP_Enter
    {0xff1b, 0x1b},  // Escape
    {0xff50, 0x24},  // Home
    {0xff51, 0x25},  // Left
    {0xff52, 0x26},  // Up
    {0xff53, 0x27},  // Right
    {0xff54, 0x28},  // Down
    {0xff55, 0x21},  // Prior
    {0xff56, 0x22},  // Next
    {0xff57, 0x23},  // End
    {0xff63, 0x2d},  // Insert
    {0xffff, 0x2e},  // Delete
    {0xff9f, 0x2e},  // KP_Delete
    {0xffe1, 0x10},  // Shift_L
    {0xffe2, 0x10},  // Shift_R
    {0xffe3, 0x11},  // Control_L
    {0xffe4, 0x11},  // Control_R
    {0xffe9, 0x12},  // Alt_L
    {0xffea, 0x12},  // Alt_R
};

}  // namespace

uint32_t virtual_key_of(uint32_t keysym, uint8_t* character) {
    *character = 0;
    if (keysym >= 0xffbe && keysym <= 0xffc9)  // F1 to F12
        return 0x70 + (keysym - 0xffbe);
    for (const KeyName& k : kKeys)
        if (k.keysym == keysym)
            return k.vk;
    // Latin-1 symbols are their own code points, which Windows-1252 shares
    // from 0x20 to 0x7E and from 0xA0 to 0xFF.
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        *character = static_cast<uint8_t>(keysym);
    return 0;
}

void append_utf8_of_cp1252(const char* text, std::string& out) {
    // 0x80-0x9F of Windows-1252 as Unicode; 0 marks the five unused bytes.
    static constexpr uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p) {
        uint32_t cp = *p;
        if (cp >= 0x80 && cp < 0xA0)
            cp = kHigh[cp - 0x80] != 0 ? kHigh[cp - 0x80] : 0xFFFD;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

}  // namespace x11
