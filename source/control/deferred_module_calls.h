// The modules the control window hands work to that are not built yet: the
// chooser dialog, the popup buttons' menus, the separation presets and the
// colour-match set-up. Each call answers 0 (nothing done, nothing found)
// until its module replaces the defaults; tests put a recording stand-in
// in place.
#pragma once

class CJob;
namespace platform {
class CWnd;
}

class DeferredModuleCalls {
public:
    virtual ~DeferredModuleCalls() = default;

    // The chooser dialog; 1 when a scanner was chosen.
    virtual int RunChooserDialog() { return 0; }
    // The menu of a popup button; the command picked, 0 for none.
    virtual int TrackPopupMenu(int /*button_id*/) { return 0; }
    // The scanner model's separation preset into job, a missing one shown
    // when warn is set; 1 when one was loaded. By default the real reader.
    virtual int LoadIpmPreset(CJob& job, int warn);
    // The separation program's installer; 1 when it was started. By
    // default the real one.
    virtual int InstallIpmFromCd();
    // The colour-match set-up dialog; 1 when confirmed.
    virtual int RunColorMatchSetup() { return 0; }
    // The sRGB colour-space profile was found; 1 when it was.
    virtual int FindSrgbProfile() { return 0; }
};

// The answers of modules that do not exist yet: all 0.
DeferredModuleCalls& NoDeferredModules();
