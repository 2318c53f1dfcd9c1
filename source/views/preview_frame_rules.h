// The preview frame window's decisions, apart from its window: which tool
// button a tool command presses, the pictures of the orientation and invert
// buttons, when Proof may be used, and where the menu-bar buttons go.
// wnd_prev.cpp drives them.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

namespace views {

// 0 for the frame tool and any unknown command, 1..6 for 6821..6826.
int tool_button_index(int tool_command);

struct ButtonPictures {
    UINT normal;
    UINT hover;
    UINT pressed;
};

// The orientation button shows the job's flip-and-rotate state (6871 to
// 6878); any other id shows the unturned picture.
ButtonPictures orientation_pictures(int flip_rotate_id);
// The invert button shows its state by swapping its two pictures.
ButtonPictures invert_pictures(bool inverted);

// What Proof needs: a preview to prove, the scanner, no batch running, a
// job that is not line art, and a local install.
struct ProofConditions {
    bool preview_present = false;
    bool scan_running = false;
    bool scanner_open = false;
    bool line_art = false;
    bool network_install = false;
};
bool proof_allowed(const ProofConditions& conditions);

// The menu-bar buttons from (5, 1), 16 high, each 4 pixels wider than its
// caption and 6 pixels after the one before.
std::vector<RECT> menu_bar_rects(const std::vector<int>& caption_widths);

// A menu text as a caption shows it: the mnemonic marks go, "&&" stays one
// ampersand.
std::string without_mnemonics(const std::string& text);

}  // namespace views
