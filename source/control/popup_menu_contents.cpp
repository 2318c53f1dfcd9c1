// The control window fits each popup menu to the chosen scanner, the
// current job and the operator mode just before a popup button shows it;
// popup_menu_preparation.cpp applies the facts gathered here.
#include "source/control/ventora_control.h"

#include "source/control/control_panel.h"
#include "source/control/popup_menu_preparation.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// The unit the Setting menu checked last, kept while the source is loaded.
int g_last_setting_unit = 0;

HMENU sub(HMENU menu, int position) { return platform::GetSubMenu(menu, position); }

}  // namespace

// A null menu or a missing job leaves everything as it was. Each lambda below fits one kind of
// menu and takes the menu as an argument, so the same code serves both the separate popups and the
// submenus of the combined menu 5998.
void QVgVentoraControl::PreparePopupMenu(int control_id, HMENU menu) {
    CJob* job = GetCurrentJob();
    if (menu == nullptr || job == nullptr)
        return;
    CScannerModel model;
    CLocalizer texts;
    const auto original = [&](HMENU m) {
        OriginalMenuFacts facts;
        facts.feeder = model.HasAdf() != 0;
        facts.transparency_unit = model.IsTransparencyUnitPresent() != 0;
        facts.negative_holder = model.SupportsNegativeHolder() != 0;
        facts.strip_holder = model.SupportsStripHolder() != 0;
        facts.panel_exists = m_panel != nullptr;
        // The callback captures the control window and is used only while PrepareOriginalMenu
        // runs, so it never outlives this call.
        facts.allowed = [this](int id) { return IsOriginalAllowed(id) != 0; };
        facts.few_colours = job->Is256ColorMode() || job->IsLineArtMode();
        facts.original = job->GetOriginal();
        PrepareOriginalMenu(m, facts);
    };
    const auto scan_mode = [&](HMENU m) {
        // The facts are filled by position here and in the filter, frame and windows cases, so the
        // order of the struct's fields must stay as declared.
        PrepareScanModeMenu(m, {[this](int id) { return IsScanModeAllowed(id) != 0; }, job->IsNegative() != 0,
                                job->GetScanMode()});
        RefreshScanModeDisplay();
    };
    const auto descreen = [&](HMENU m) {
        // Without the panel the menu keeps its loaded texts and states, since the popup button
        // that has to follow the job's mode belongs to the panel.
        if (m_panel == nullptr)
            return;
        DescreenMenuFacts facts;
        facts.line_art = job->IsLineArtMode() != 0;
        // The three slots match commands 32841 to 32843 in order.
        for (int slot = 0; slot < 3; ++slot)
            facts.custom_lpi[slot] = *job->GetCustomDescreenLpi().At(slot);
        facts.lpi = texts.GetText(text::kTextPopResolutionLpi);
        facts.descreen = job->GetDescreenId();
        // The panel's button follows the same rule as the items: line art closes both, and any
        // other mode opens the button again.
        m_panel->EnablePopup(QWndControl::kPopupDescreen, !facts.line_art);
        PrepareDescreenMenu(m, facts);
    };
    const auto filter = [&](HMENU m) {
        PrepareFilterMenu(m, {job->IsLineArtMode() || IsIpmMode(), job->GetFilterId()});
    };

    switch (control_id) {
        case 6270: original(menu); break;
        case 6240: scan_mode(menu); break;
        case 6460: descreen(menu); break;
        case 6480: filter(menu); break;
        // The submenus are taken by position, so the order in the menu resource must stay
        // Original, scan mode, descreen, filter.
        case 5998:
            original(sub(menu, 0));
            scan_mode(sub(menu, 1));
            descreen(sub(menu, 2));
            filter(sub(menu, 3));
            break;
        case 5995: {
            // A mode missing from this list counts as grey or, failing that, gets the scanner's
            // maximum bit depth in the item text.
            const bool colour = job->IsRgbMode() || job->IsCmykMode() || job->IsSrgbMode() || job->IsLabMode();
            MoreBitsFacts bits;
            bits.scanner_supports = model.SupportsMoreBits() != 0;
            bits.job_on = job->GetMoreBits() != 0;
            bits.job_can = job->CanScanMoreBits() != 0;
            bits.full_control = IsFullControlMode() != 0;
            bits.match = IsVentoraMatchMode() != 0;
            bits.lab_or_cmyk = job->IsLabMode() || job->IsCmykMode();
            const MoreBitsState state = MoreBitsItemState(bits);
            SettingMenuFacts facts;
            facts.more_bits_format = texts.GetText(text::kTextXBitsScan);
            facts.more_bits_count = MoreBitsCount(colour, job->IsGrayMode() != 0, model.GetMaxBitDepth());
            facts.more_bits_checked = state.checked;
            facts.more_bits_enabled = state.enabled;
            const int held = job->GetOriginal();
            // For these Originals PrepareSettingMenu grays every preview size and leaves none
            // checked.
            facts.holder_original = held == 32818 || held == 32819 || held == 32820 || job->IsNegativeHolder();
            const RECT area = job->GetScanArea();
            facts.area_width = area.right - area.left;
            facts.area_height = area.bottom - area.top;
            facts.preview_size = GetPreviewSizeId();
            facts.unit = GetViewUnit();
            // This is 0 until the menu has been shown once, which tells PrepareSettingMenu that
            // there is nothing to uncheck. The value it returns is kept for the next showing.
            facts.previous_unit = g_last_setting_unit;
            RefreshViewUnit();
            g_last_setting_unit = PrepareSettingMenu(menu, facts);
            break;
        }
        case 5996:
            // With no job list the count is 0, so the item that needs two jobs is grayed.
            PrepareFrameMenu(menu, {job->IsScanToFile() != 0, m_job_list != nullptr ? m_job_list->GetCount() : 0});
            RefreshJobListButtons();
            break;
        case 5997:
            RefreshRulers();
            PrepareInfoMenu(menu, GetShowRuler() != 0, texts.GetText(text::kTextMenuInfoShowRuler),
                            texts.GetText(text::kTextMenuInfoHideRuler));
            break;
        case 5999: {
            // A missing window gives 0 without asking IsWindowShown, a hidden one 1 and a visible
            // one 2.
            const auto state = [this](bool exists, UINT command) { return !exists ? 0 : IsWindowShown(command) ? 2 : 1; };
            // The panel object can exist without a window, so its handle is tested before its
            // visibility is asked; either lack gives state 0.
            const bool panel = m_panel != nullptr && m_panel->GetSafeHwnd() != nullptr;
            PrepareWindowsMenu(menu, {!panel ? 0 : m_panel->IsWindowVisible() ? 2 : 1,
                                      state(m_child_windows.job_list != nullptr, 32852),
                                      state(m_child_windows.info != nullptr, 32853)});
            break;
        }
        default: break;
    }
}
