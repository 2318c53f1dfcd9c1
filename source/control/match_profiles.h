// What VentoraMatch keeps while the data source is loaded: the control
// window's colour-match object, which holds the module's catalogue open,
// the two output-profile menus and what the profile search found.
#pragma once

#include "platform/ui/menu.h"
#include "source/control/color_match.h"

class MatchProfiles {
public:
    MatchProfiles();
    ~MatchProfiles();
    MatchProfiles(const MatchProfiles&) = delete;
    MatchProfiles& operator=(const MatchProfiles&) = delete;

    CColorMatch color_match;
    HMENU rgb_menu = nullptr;
    HMENU cmyk_menu = nullptr;
    // 1 once a search has run to its end; later calls search nothing.
    int profiles_loaded = 0;
    int srgb_profile_found = 0;
    // The output profile used for the generic CMYK device; kNoDefault
    // until one is found.
    int default_cmyk_index = kNoDefault;
    static constexpr int kNoDefault = -3;

    // Preference slots of the four profiles the search finds.
    static constexpr int kMonitorSlot = 0;
    static constexpr int kReflectiveSlot = 1;
    static constexpr int kTransparencySlot = 2;
    static constexpr int kColourSpaceSlot = 3;
    // The first profile item's command; the two before it are the generic
    // CMYK and RGB devices, so index -2 and -1 name those.
    static constexpr int kFirstProfileCommand = 6523;
    static constexpr int kGenericCmykCommand = 6521;
    static constexpr int kGenericRgbCommand = 6522;
    static constexpr int kLastProfileCommand = 6720;
};
