// VentoraMatch's start: the monitor, colour-space and scanner profiles from
// the colour-profile module into the preferences, and the two output-profile
// menus the printer-profile button shows, built once while the source is
// loaded. color_match_setup.cpp puts the chosen profiles into the jobs.
#include "source/control/ventora_control.h"

#include <string>

#include "platform/win/paths.h"
#include "source/control/match_profiles.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// The kinds of profile, as passed to the module's GetProfileCount and GetProfileInfo.
constexpr int kKindScanner = 0;
constexpr int kKindMonitor = 1;
constexpr int kKindPrinter = 2;
constexpr int kKindColourSpace = 4;

// The maker submenus at positions 2 to 9; a profile of none of the first
// seven goes into the last.
constexpr const char* kMakers[] = {"Canon", "EPSON", "FARGO", "Hewlett-Packard",
                                   "Kodak", "Lexmark", "Tektronix", "others"};
constexpr int kMakerCount = 8;
// Positions 0 and 1 are taken by the generic device and the separator, which fill_menu appends
// first.
constexpr int kFirstMakerPosition = 2;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The first maker whose name occurs anywhere in the text wins, and case counts: a text with
// "EPSON" gives position 3, while "Epson" matches nothing and gives 9, the "others" submenu.
int maker_position(const std::string& manufacturer) {
    for (int i = 0; i < kMakerCount - 1; ++i)
        if (contains(manufacturer, kMakers[i]))
            return kFirstMakerPosition + i;
    return kFirstMakerPosition + kMakerCount - 1;
}

// Each deletion moves the rest up, so position 0 is deleted until none is left. DeleteMenu also
// frees the submenu of a popup item.
void empty_menu(HMENU menu) {
    while (platform::GetMenuItemCount(menu) > 0)
        platform::DeleteMenu(menu, 0, MF_BYPOSITION);
}

// The order of the appends fixes the positions the other functions count on: generic device 0,
// separator 1, makers 2 to 9. Emptying first keeps a repeated search from adding a second set.
void fill_menu(HMENU menu, UINT generic_command, int generic_text_id) {
    empty_menu(menu);
    platform::AppendMenuA(menu, MF_STRING, generic_command, CLocalizer().GetText(generic_text_id).c_str());
    platform::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    for (const char* maker : kMakers)
        platform::AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(platform::CreatePopupMenu()), maker);
}

void remove_empty_makers(HMENU menu) {
    // Runs from 9 down to 2, because a deletion shifts the entries behind it; going upwards would
    // skip the neighbour of each deleted maker.
    for (int position = kFirstMakerPosition + kMakerCount - 1; position >= kFirstMakerPosition; --position) {
        HMENU maker = platform::GetSubMenu(menu, position);
        if (maker != nullptr && platform::GetMenuItemCount(maker) == 0)
            platform::DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
}

// Progress through every profile the search may look at.
class SearchProgress {
public:
    SearchProgress(CDlgStatu* window, int total) : m_window(window), m_total(total) {}
    // With 50 profiles in total, the 20th step shows 40 percent. A search that stops early leaves
    // out its remaining steps, so the display can end below 100.
    void step() {
        ++m_step;
        if (m_window != nullptr && m_total > 0)
            m_window->SetProgress(m_step * 100 / m_total, TRUE);
    }

private:
    CDlgStatu* m_window;
    int m_total;
    int m_step = 0;
};


// The 0 is the failure result of both search_profiles and LoadProfileMenus, so either can return
// this call directly.
int warn(CDlgStatu* window, int text_id) {
    if (window != nullptr)
        window->Show(FALSE);
    ShowWarning(text_id);
    return 0;
}

// The first profile of the kind that found accepts, into info.
template <typename Found>
bool first_profile(CColorMatch& module, int kind, SearchProgress& progress, CProfileInfo& info, Found found) {
    // On success info holds the accepted profile. On failure it may still hold the last one read,
    // so the caller must not use it then.
    for (int index = 0; index < module.GetProfileCount(kind); ++index) {
        progress.step();
        if (module.GetProfileInfo(kind, index, info) && found(info))
            return true;
    }
    return false;
}

// The output profiles into the maker submenus of their colour space.
void add_output_profiles(MatchProfiles& match, SearchProgress& progress) {
    CColorMatch& module = match.color_match;
    int rgb_profiles = 0;
    for (int index = 0; index < module.GetProfileCount(kKindPrinter); ++index) {
        progress.step();
        CProfileInfo info;
        if (!module.GetProfileInfo(kKindPrinter, index, info))
            continue;
        HMENU menu = nullptr;
        if (info.IsCmyk()) {
            // If several descriptions match, the last index is kept; if none does, kNoDefault
            // stays and the generic CMYK device is removed below.
            if (contains(info.GetDescription(), "Medium GCR 280 UCR CMYK"))
                match.default_cmyk_index = index;
            menu = match.cmyk_menu;
        } else if (info.IsRgb()) {
            ++rgb_profiles;
            menu = match.rgb_menu;
        } else {
            continue;
        }
        // A command past the profile range would reach the tool-button,
        // preview and scan commands: such a profile cannot be offered.
        const int command = MatchProfiles::kFirstProfileCommand + index;
        if (command > MatchProfiles::kLastProfileCommand)
            continue;
        // The command comes from the module's index, not from the place in the menu, so skipped
        // profiles leave gaps and the index can be worked back from the command.
        platform::AppendMenuA(platform::GetSubMenu(menu, maker_position(info.GetManufacturer())), MF_STRING,
                              static_cast<UINT_PTR>(command), info.GetDescription().c_str());
    }
    // This has to wait until the loop is over: the loop finds a maker by its position, which holds
    // only while all eight submenus are there.
    remove_empty_makers(match.rgb_menu);
    remove_empty_makers(match.cmyk_menu);
    if (rgb_profiles == 0)
        platform::DeleteMenu(match.rgb_menu, 1, MF_BYPOSITION);  // the separator
    if (match.default_cmyk_index == MatchProfiles::kNoDefault) {
        // The separator goes first. With position 0 deleted before it, position 1 would already be
        // a maker submenu.
        platform::DeleteMenu(match.cmyk_menu, 1, MF_BYPOSITION);  // the separator
        platform::DeleteMenu(match.cmyk_menu, 0, MF_BYPOSITION);  // the generic CMYK device
    }
}

// Looks for the monitor, colour-space and scanner profiles, then builds the menus. A missing
// monitor or needed scanner profile warns and gives 0 before the menus are touched, though
// profiles already put into the preferences stay there.
int search_profiles(MatchProfiles& match, QPreferences& preferences, SearchProgress& progress, CDlgStatu* window) {
    CColorMatch& module = match.color_match;
    CProfileInfo info;
    if (!first_profile(module, kKindMonitor, progress, info, [](const CProfileInfo& p) {
            return contains(p.GetManufacturer(), "Generic P22") && contains(p.GetModel(), "1.8 Gamma");
        }))
        return warn(window, text::kTextMsgDisplayProfileNotFound);
    preferences.SetProfileInfo(MatchProfiles::kMonitorSlot, info);

    // This profile is optional: its absence is only recorded and the search goes on.
    match.srgb_profile_found = first_profile(module, kKindColourSpace, progress, info, [](const CProfileInfo& p) {
        return contains(p.GetManufacturer(), "KODAK") && contains(p.GetModel(), "Srgb");
    });
    if (match.srgb_profile_found)
        preferences.SetProfileInfo(MatchProfiles::kColourSpaceSlot, info);

    CScannerModel model;
    const std::string scanner = model.GetDisplayName();
    // Without a transparency unit there is no transparency profile to find.
    bool transparency_found = model.IsTransparencyUnitPresent() == 0;
    // Kept apart from transparency_found, which only helps to end the loop and starts out true
    // without a transparency unit. This one says that a profile was really stored.
    bool transparency_listed = false;
    bool reflective_found = false;
    for (int index = 0; index < module.GetProfileCount(kKindScanner) && !(reflective_found && transparency_found);
         ++index) {
        progress.step();
        if (!module.GetProfileInfo(kKindScanner, index, info) || !platform::equals_ignore_case(info.GetModel(), scanner))
            continue;
        // The loop runs until both kinds are found, so a second match of the same kind replaces
        // the first in its slot.
        if (info.IsK018Unset()) {
            preferences.SetProfileInfo(MatchProfiles::kTransparencySlot, info);
            transparency_found = transparency_listed = true;
        } else {
            preferences.SetProfileInfo(MatchProfiles::kReflectiveSlot, info);
            reflective_found = true;
        }
    }
    // The reflective profile is required; a missing transparency profile counts as a failure only
    // when the model reports its transparency unit ready.
    if (!reflective_found || (!transparency_listed && model.IsTransparencyReady()))
        return warn(window, text::kTextMsgInputProfileNotFound);
    // An empty profile overwrites whatever the slot held before, so no earlier transparency
    // profile stays in use.
    if (!transparency_listed) {
        CProfileInfo none;
        preferences.SetProfileInfo(MatchProfiles::kTransparencySlot, none);
    }

    // Reset here so that an index from an earlier search cannot keep the generic CMYK device in
    // the menu.
    match.default_cmyk_index = MatchProfiles::kNoDefault;
    fill_menu(match.rgb_menu, MatchProfiles::kGenericRgbCommand, text::kTextGenericRGBDevice);
    fill_menu(match.cmyk_menu, MatchProfiles::kGenericCmykCommand, text::kTextGenericCMYKDevice);
    add_output_profiles(match, progress);
    return 1;
}

}  // namespace

MatchProfiles::MatchProfiles() : rgb_menu(platform::CreatePopupMenu()), cmyk_menu(platform::CreatePopupMenu()) {}

MatchProfiles::~MatchProfiles() {
    // The control window goes with the data source, and the module with it.
    CColorMatch::FreeModule();
    // This also destroys the maker submenus still attached to the menu.
    platform::DestroyMenu(rgb_menu);
    platform::DestroyMenu(cmyk_menu);
}

MatchProfiles& QVgVentoraControl::match_profiles() {
    if (m_match_profiles == nullptr)
        m_match_profiles = std::make_shared<MatchProfiles>();
    return *m_match_profiles;
}

// The menu stays owned by the match profiles, so callers must not destroy it. Before a successful
// load it may be empty.
HMENU QVgVentoraControl::GetOutputProfileMenu(BOOL cmyk) {
    MatchProfiles& match = match_profiles();
    return cmyk ? match.cmyk_menu : match.rgb_menu;
}

// Returns 1 when the profiles are loaded and 0 otherwise. Once a search has succeeded and the
// module is still open, a further call passes the checks and skips the search.
int QVgVentoraControl::LoadProfileMenus() {
    MatchProfiles& match = match_profiles();
    CDlgStatu status(this);
    status.SetNoAbort(TRUE);
    // A null window means only that no progress is shown; the search and its warnings work without
    // it.
    CDlgStatu* window = status.Create(CDlgStatu::IDD) ? &status : nullptr;
    if (window != nullptr) {
        window->Show(TRUE);
        window->SetMessageId(text::kTextMsgMatchStatusInitial);
    }
    // This check and the next two return before profiles_loaded is written, so the result of an
    // earlier load stays as it was.
    if (!m_scanner_open)
        return warn(window, text::kTextMsgKCMSNotInstall);
    if (!CColorMatch::LoadModule())
        return warn(window, text::kTextMsgMatchNotInstall);
    if (!CColorMatch::IsProfileLibraryPresent())
        return warn(window, text::kTextMsgKCMSNotInstall);

    CColorMatch& module = match.color_match;
    int result = 1;
    // A catalogue that does not open gives 0 without a warning, unlike the checks above.
    if (!module.IsOpen() && !module.Open())
        result = 0;
    if (module.IsOpen() && match.profiles_loaded == 0) {
        // A count below zero is taken as 0 so that it cannot lower the total. Counts of 3, 40, 5
        // and 2 make 50 steps.
        const auto count = [&](int kind) { return module.GetProfileCount(kind) > 0 ? module.GetProfileCount(kind) : 0; };
        SearchProgress progress(window, count(kKindMonitor) + count(kKindPrinter) + count(kKindScanner) +
                                            count(kKindColourSpace));
        result = search_profiles(match, *this, progress, window);
    }
    // GetPrinterProfileMenu reads this value and offers no menu while it is 0.
    match.profiles_loaded = result;
    if (result == 0) {
        // The module gives a catalogue handle of 0, for which a close sends
        // it nothing, and refuses a second open: letting it go closes its
        // catalogue, so the next call can search again.
        CColorMatch::FreeModule();
        module.Close();
    }
    return result;
}

HMENU QVgVentoraControl::GetPrinterProfileMenu() {
    const CJob* job = GetCurrentJob();
    // Tests the member itself instead of calling match_profiles(), which would create the object
    // and its empty menus just to answer the question.
    if (m_match_profiles == nullptr || m_match_profiles->profiles_loaded == 0 || job == nullptr)
        return nullptr;
    return GetOutputProfileMenu(job->GetScanMode() == job_ids::kModeCmyk);
}
