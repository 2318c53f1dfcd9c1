/*
 * Applies gathered facts to loaded popup menus by deleting, graying, renaming and checking their
 * items. Each Prepare function works on the menu handle it is given and keeps no state, so the
 * last checked unit travels in through the facts and back out as a return value. Items are mostly
 * addressed by command id, but some deletions go by position and depend on the order of the steps.
 * Several functions only add a check mark and therefore rely on a menu that carries none yet.
 */
#include "source/control/popup_menu_preparation.h"

#include <cstdio>

#include "source/jobs/job.h"

namespace {

constexpr UINT kByCommand = MF_BYCOMMAND;

// The count is tested first because an empty menu would turn count - 1 into a huge unsigned
// position.
void delete_last(HMENU menu) {
    const int count = platform::GetMenuItemCount(menu);
    if (count > 0)
        platform::DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}

void enable(HMENU menu, int id, bool on) {
    platform::EnableMenuItem(menu, static_cast<UINT>(id), kByCommand | (on ? MF_ENABLED : MF_GRAYED));
}

void check(HMENU menu, int id, bool on) {
    platform::CheckMenuItem(menu, static_cast<UINT>(id), kByCommand | (on ? MF_CHECKED : MF_UNCHECKED));
}

// ModifyMenuA replaces an item's flags along with its text, so the gray and check states are read
// first and passed back in. The id is given again as the new id, so that later calls still find
// the item. A state of 0xFFFFFFFF means the menu has no such item, and nothing is done.
void set_text(HMENU menu, int id, const std::string& text) {
    const UINT state = platform::GetMenuState(menu, static_cast<UINT>(id), kByCommand);
    if (state == 0xFFFFFFFFu)
        return;
    platform::ModifyMenuA(menu, static_cast<UINT>(id), kByCommand | MF_STRING | (state & (MF_GRAYED | MF_CHECKED)),
                          static_cast<UINT_PTR>(id), text.c_str());
}

bool is_negative_original(int id) { return id == 6273 || (id >= 32813 && id <= 32817) || (id >= 32821 && id <= 32825); }

// Widths and heights are in the unit of the scan area, 1/1200 inch: 10200 by 13200 is 8.5 by 11
// inches.
struct Size {
    int command;
    int width;
    int height;
};
constexpr Size kPreviewSizes[] = {{32780, 3600, 6000},   {32781, 4800, 6000},   {32782, 7200, 8400},
                                  {32783, 10200, 13200}, {32784, 10200, 16800}, {32785, 9921, 14031},
                                  {32786, 14031, 19842}};
constexpr int kA3 = 32786;
constexpr int kA3WidthTolerance = 400;
constexpr int kMaximumArea = 32787;
constexpr int kCustomSize = 32788;
constexpr int kModeOption = 32835;

}  // namespace

// The positional deletions add up: lacking only the negative holder removes one item and then
// three more from the end, while lacking the transparency unit as well removes five that way. The
// last three go once, however many of the three facilities are absent.
void PrepareOriginalMenu(HMENU menu, const OriginalMenuFacts& facts) {
    // The deletions by position count from the end the menu has at that
    // moment, so their order matters.
    if (!facts.feeder)
        platform::DeleteMenu(menu, 32812, kByCommand);
    if (!facts.transparency_unit) {
        delete_last(menu);
        for (int id : {32818, 32819, 32820})
            platform::DeleteMenu(menu, static_cast<UINT>(id), kByCommand);
        // Kept as a blank grayed row, which draws as a separator.
        platform::ModifyMenuA(menu, 32811, kByCommand | MF_STRING | MF_GRAYED, 0, "");
    }
    if (!facts.negative_holder)
        delete_last(menu);
    if (!facts.strip_holder)
        platform::DeleteMenu(menu, 32820, kByCommand);
    if (!facts.transparency_unit || !facts.negative_holder || !facts.strip_holder)
        for (int i = 0; i < 3; ++i)
            delete_last(menu);
    if (facts.panel_exists) {
        const int ids[] = {32810, 32811, 6273,  32812, 32818, 32819, 6280,  32813, 32814, 32815,
                           32816, 32817, 32821, 32822, 32823, 32824, 32825, 32818};
        for (int id : ids) {
            // A missing callback counts as permission. The job can still refuse: a few-colour job
            // grays 32813 even when the scanner allows it.
            const bool allowed = facts.allowed ? facts.allowed(id) : true;
            enable(menu, id, allowed && !(is_negative_original(id) && facts.few_colours));
        }
    }
    check(menu, facts.original, true);
}

void PrepareScanModeMenu(HMENU menu, const ScanModeMenuFacts& facts) {
    for (int id : {32826, 32827, 32830, 32831, 32835, 32832, 32833, 32834, 32828, 32829}) {
        const bool allowed = facts.allowed ? facts.allowed(id) : true;
        // A negative can't be scanned in line art, 256 colours or the mode option, so these are
        // grayed even where the scanner allows them.
        const bool negative_refuses = IsLineArtModeId(id) || id == job_ids::kMode256Colors || id == kModeOption;
        enable(menu, id, allowed && !(facts.negative && negative_refuses));
    }
    check(menu, facts.mode, true);
}

void PrepareDescreenMenu(HMENU menu, const DescreenMenuFacts& facts) {
    for (int id = 32836; id <= 32843; ++id)
        enable(menu, id, !facts.line_art);
    // Line art leaves all eight items grayed and none checked, with the custom texts as loaded.
    if (facts.line_art)
        return;
    for (int slot = 0; slot < 3; ++slot) {
        char text[64];
        std::snprintf(text, sizeof text, "%d %s", facts.custom_lpi[slot], facts.lpi.c_str());
        // Slot 1 with a ruling of 150 renames item 32842 to "150" and the unit. The items were
        // enabled above, and set_text keeps that state.
        set_text(menu, 32841 + slot, text);
    }
    check(menu, facts.descreen, true);
}

void PrepareFilterMenu(HMENU menu, const FilterMenuFacts& facts) {
    for (int id = 32844; id <= 32849; ++id)
        enable(menu, id, !facts.closed);
    if (facts.closed)
        return;
    check(menu, facts.filter, true);
    // These filter ids lie outside the item range enabled above, so item 32849 carries the mark
    // for all four.
    if (facts.filter >= 6490 && facts.filter <= 6493)
        check(menu, 32849, true);
}

// Colour wins over grey, and the scanner's own maximum counts only when the job is neither.
int MoreBitsCount(bool colour, bool grey, int scanner_maximum) {
    if (colour)
        return 42;
    if (grey)
        return 14;
    return scanner_maximum;
}

// The check and the enabling are decided separately: a job with the setting on that can't scan
// more bits now shows a checked but grayed item. Full control admits every colour mode, while
// match mode alone refuses Lab and CMYK, so such a job gets neither.
MoreBitsState MoreBitsItemState(const MoreBitsFacts& facts) {
    const bool mode = facts.full_control || (facts.match && !facts.lab_or_cmyk);
    return {facts.scanner_supports && facts.job_on && mode, facts.scanner_supports && facts.job_can && mode};
}

int PrepareSettingMenu(HMENU menu, const SettingMenuFacts& facts) {
    // Monitor gamma is set elsewhere: its item and the separator before go.
    for (int i = 0; i < platform::GetMenuItemCount(menu); ++i) {
        if (platform::GetMenuItemID(menu, i) != 32778)
            continue;
        platform::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        // Deleting item i doesn't move the ones before it, so i - 1 is still its neighbour. An id
        // of 0 marks a separator; a real command there is kept.
        if (i > 0 && platform::GetMenuItemID(menu, i - 1) == 0)
            platform::DeleteMenu(menu, static_cast<UINT>(i - 1), MF_BYPOSITION);
        break;
    }
    char more_bits[128];
    std::snprintf(more_bits, sizeof more_bits, facts.more_bits_format.c_str(), facts.more_bits_count);
    set_text(menu, 32779, more_bits);
    check(menu, 32779, facts.more_bits_checked);
    enable(menu, 32779, facts.more_bits_enabled);

    if (facts.holder_original) {
        for (int id = 32780; id <= kCustomSize; ++id) {
            enable(menu, id, false);
            check(menu, id, false);
        }
    } else {
        enable(menu, kMaximumArea, true);
        enable(menu, kCustomSize, true);
        // The preferred size stays chosen if it fits. With an area of 10200 by 14040, a preference
        // of 32784 needs a height of 16800, so it is grayed and the custom size is checked
        // instead. The maximum area and the custom size are not in the table and are always kept
        // as chosen.
        int chosen = facts.preview_size;
        for (const Size& size : kPreviewSizes) {
            // Only A3 may be wider than the area: a width of 13631 is enough for its 14031, but
            // its height must fit in full.
            const int tolerance = size.command == kA3 ? kA3WidthTolerance : 0;
            const bool fits = facts.area_width + tolerance >= size.width && facts.area_height >= size.height;
            enable(menu, size.command, fits);
            if (!fits && size.command == facts.preview_size)
                chosen = kCustomSize;
        }
        for (int id = 32780; id <= kCustomSize; ++id)
            check(menu, id, false);
        check(menu, chosen, true);
    }

    // The old mark goes before the new one is set, so an unchanged unit ends up checked.
    if (facts.previous_unit != 0)
        check(menu, facts.previous_unit, false);
    check(menu, facts.unit, true);
    return facts.unit;
}

void PrepareFrameMenu(HMENU menu, const FrameMenuFacts& facts) {
    enable(menu, 32802, facts.scan_to_file);
    enable(menu, 32804, facts.job_count >= 2);
}

void PrepareInfoMenu(HMENU menu, bool show_ruler, const std::string& show_text, const std::string& hide_text) {
    // The text names what the command would do next, so a visible ruler offers the hide text. The
    // check mark shows the present state.
    set_text(menu, 32808, show_ruler ? hide_text : show_text);
    check(menu, 32808, show_ruler);
}

void PrepareWindowsMenu(HMENU menu, const WindowsMenuFacts& facts) {
    // The order must match the commands 32851, 32852 and 32853.
    const int states[] = {facts.panel, facts.job_list, facts.info};
    for (int i = 0; i < 3; ++i)
        if (states[i] != 0)
            check(menu, 32851 + i, states[i] == 2);
}

// All seven units are unchecked first, so exactly one mark remains even if the menu already
// carried one.
void PrepareUnitMenu(HMENU menu, int unit_command) {
    for (int id = 32863; id <= 32869; ++id)
        check(menu, id, false);
    check(menu, unit_command, true);
}
