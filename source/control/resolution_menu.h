// The resolution button's list (menu 398, popup 0) fitted to the scanner:
// the fixed resolutions carry the unit, and the higher-resolution popup and
// the one or two resolutions put straight after it are multiples of what
// the scanner reads optically.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/menu.h"

struct ResolutionItem {
    int id;
    const char* text;  // shown as it is, never translated
};

struct ResolutionLists {
    std::vector<ResolutionItem> higher;    // the higher-resolution popup, top down
    std::vector<ResolutionItem> inserted;  // go to positions 1, 2, ... of the list
};

// The lists for an optical resolution in dpi.
ResolutionLists ResolutionListsFor(int optical_dpi);

struct ResolutionTexts {
    std::string dpi;     // the unit after each fixed resolution
    std::string higher;  // the higher-resolution popup's caption
    std::string custom;  // the custom-resolution command
};

// Prepares the list popup of a freshly loaded menu 398 once; false when the
// popup is not shaped as that resource is.
bool PrepareResolutionList(HMENU list, int optical_dpi, const ResolutionTexts& texts);
