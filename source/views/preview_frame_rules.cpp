/*
 * Maps commands and job state to button numbers, picture ids and rectangles, and tidies menu text
 * for captions. Nothing is stored between calls: the tables and constants are fixed, and unlisted
 * ids fall back to a default instead of failing.
 */
#include "source/views/preview_frame_rules.h"

namespace views {

namespace {

struct OrientationPictures {
    int flip_rotate_id;
    ButtonPictures pictures;
};

constexpr OrientationPictures kOrientations[] = {
    {6872, {181, 180, 179}}, {6873, {173, 172, 171}}, {6874, {177, 176, 175}}, {6875, {195, 194, 193}},
    {6876, {199, 198, 197}}, {6877, {191, 190, 189}}, {6878, {187, 186, 185}},
};
constexpr ButtonPictures kUnturned{201, 184, 183};

constexpr int kFirstTool = 6820;
constexpr int kLastTool = 6826;
constexpr int kMenuBarLeft = 5;
constexpr int kMenuBarTop = 1;
constexpr int kMenuBarHeight = 16;
constexpr int kCaptionMargin = 4;
constexpr int kMenuBarGap = 6;

}  // namespace

// The first tool itself yields 0, the same as an unknown command, so callers cannot tell them
// apart by the result; 6823 yields 3.
int tool_button_index(int tool_command) {
    if (tool_command <= kFirstTool || tool_command > kLastTool)
        return 0;
    return tool_command - kFirstTool;
}

// 6871 has no row in the table and reaches the unturned pictures through the same fallback as an
// unknown id.
ButtonPictures orientation_pictures(int flip_rotate_id) {
    for (const OrientationPictures& each : kOrientations) {
        if (each.flip_rotate_id == flip_rotate_id)
            return each.pictures;
    }
    return kUnturned;
}

// Normal and hover share the current state's picture, while pressed shows that of the opposite
// state.
ButtonPictures invert_pictures(bool inverted) {
    return inverted ? ButtonPictures{235, 235, 277} : ButtonPictures{277, 277, 235};
}

bool proof_allowed(const ProofConditions& c) {
    return c.preview_present && !c.scan_running && c.scanner_open && !c.line_art && !c.network_install;
}

// Each button starts from the right edge of the one before, so a wider caption shifts all that
// follow. Widths 30 and 40 give 5 to 39 and 45 to 89.
std::vector<RECT> menu_bar_rects(const std::vector<int>& caption_widths) {
    std::vector<RECT> rects;
    int left = kMenuBarLeft;
    for (int width : caption_widths) {
        const int right = left + width + kCaptionMargin;
        rects.push_back(RECT{left, kMenuBarTop, right, kMenuBarTop + kMenuBarHeight});
        left = right + kMenuBarGap;
    }
    return rects;
}

std::string without_mnemonics(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Skips the mark and copies the next character unexamined, which is how "&&" leaves one
        // ampersand: "Save && E&xit" becomes "Save & Exit". A mark at the very end has nothing to
        // follow it and is dropped.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

}  // namespace views
