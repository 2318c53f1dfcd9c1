// What each popup menu holds just before it is shown: the items the
// scanner has no use for go, the ones the job or the operator mode cannot
// take are grayed, the current choices are checked. The callers gather the
// facts from the scanner, the job and the windows; these functions only
// apply them to a freshly loaded menu.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/menu.h"

struct OriginalMenuFacts {
    bool feeder = false;
    bool transparency_unit = false;
    bool negative_holder = false;
    bool strip_holder = false;
    bool panel_exists = false;
    // The control window allows this Original for the scanner.
    std::function<bool(int original)> allowed;
    // A 256-colour or line-art job, which takes no negative.
    bool few_colours = false;
    int original = 0;
};
void PrepareOriginalMenu(HMENU original_menu, const OriginalMenuFacts& facts);

struct ScanModeMenuFacts {
    std::function<bool(int mode)> allowed;
    bool negative = false;
    int mode = 0;
};
void PrepareScanModeMenu(HMENU mode_menu, const ScanModeMenuFacts& facts);

struct DescreenMenuFacts {
    bool line_art = false;
    int custom_lpi[3] = {};
    std::string lpi;  // the unit after a custom ruling
    int descreen = 0;
};
void PrepareDescreenMenu(HMENU descreen_menu, const DescreenMenuFacts& facts);

struct FilterMenuFacts {
    bool closed = false;  // a line-art job, or the separation program filters
    int filter = 0;
};
void PrepareFilterMenu(HMENU filter_menu, const FilterMenuFacts& facts);

struct SettingMenuFacts {
    std::string more_bits_format;  // holds one %d, the bit count
    int more_bits_count = 0;
    bool more_bits_checked = false;
    bool more_bits_enabled = false;
    bool holder_original = false;  // a holder or slide-tray Original: no sizes
    int area_width = 0;            // the scan area, 1/1200 inch
    int area_height = 0;
    int preview_size = 0;          // the preferences' size command
    int unit = 0;                  // the preferences' unit command
    int previous_unit = 0;         // the one checked at the last showing
};
// Returns the unit checked now, for the next showing to uncheck.
int PrepareSettingMenu(HMENU setting_menu, const SettingMenuFacts& facts);

// The bit count the more-bits item names.
int MoreBitsCount(bool colour, bool grey, int scanner_maximum);

struct MoreBitsFacts {
    bool scanner_supports = false;
    bool job_on = false;        // the job's more-bits setting
    bool job_can = false;       // the job can scan with more bits
    bool full_control = false;  // the operator mode
    bool match = false;
    bool lab_or_cmyk = false;   // a job Ventora Match keeps at eight bits
};
struct MoreBitsState {
    bool checked;
    bool enabled;
};
MoreBitsState MoreBitsItemState(const MoreBitsFacts& facts);

struct FrameMenuFacts {
    bool scan_to_file = false;
    int job_count = 0;
};
void PrepareFrameMenu(HMENU frame_menu, const FrameMenuFacts& facts);

void PrepareInfoMenu(HMENU info_menu, bool show_ruler, const std::string& show_text, const std::string& hide_text);

// 0: the window does not exist (its item is left), 1 hidden, 2 shown.
struct WindowsMenuFacts {
    int panel = 0;
    int job_list = 0;
    int info = 0;
};
void PrepareWindowsMenu(HMENU windows_menu, const WindowsMenuFacts& facts);

void PrepareUnitMenu(HMENU unit_menu, int unit_command);
