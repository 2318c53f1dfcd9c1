/*
 * Copies a menu item by item, submenus included, and checks the entry of the job's printer
 * profile. The constructor builds the copy and the destructor destroys it, so the object must
 * outlive every use of the handle it gives out. A null source leaves that handle null.
 */
#include "source/control/printer_profile_menu.h"

#include "source/jobs/job.h"

namespace {

constexpr int kMaxDepth = 4;
// Profile items are numbered from this command on; the generic devices,
// indexes -1 and -2, have the two commands before it.
constexpr int kFirstProfileCommand = 6523;

HMENU copy_of(HMENU source, int depth) {
    HMENU copy = platform::CreatePopupMenu();
    for (int i = 0; i < platform::GetMenuItemCount(source); ++i) {
        const UINT at = static_cast<UINT>(i);
        const UINT state = platform::GetMenuState(source, at, MF_BYPOSITION);
        HMENU submenu = platform::GetSubMenu(source, i);
        char text[256] = {};
        platform::GetMenuStringA(source, at, text, sizeof text, MF_BYPOSITION);
        if (submenu != nullptr) {
            // The top menu is depth 0, so submenus are copied down to depth 4; an item whose
            // submenu would lie deeper is left out.
            if (depth < kMaxDepth)
                platform::AppendMenuA(copy, MF_POPUP, reinterpret_cast<UINT_PTR>(copy_of(submenu, depth + 1)), text);
        } else if ((state & MF_SEPARATOR) != 0) {
            platform::AppendMenuA(copy, MF_SEPARATOR, 0, nullptr);
        } else {
            // Only the grey and disabled bits carry over, so a check mark in the source is not
            // copied.
            platform::AppendMenuA(copy, MF_STRING | (state & (MF_GRAYED | MF_DISABLED)),
                                  platform::GetMenuItemID(source, i), text);
        }
    }
    return copy;
}

}  // namespace

PrinterProfileMenu::PrinterProfileMenu(HMENU source, const CJob* job) {
    if (source == nullptr)
        return;
    m_menu = copy_of(source, 0);
    // Index 0 is command 6523, -1 is 6522 and -2 is 6521. By command, the item is also found
    // inside the maker submenus.
    if (job != nullptr)
        platform::CheckMenuItem(m_menu, static_cast<UINT>(kFirstProfileCommand + job->GetPrinterProfile().GetIndex()),
                                MF_BYCOMMAND | MF_CHECKED);
}

PrinterProfileMenu::~PrinterProfileMenu() {
    if (m_menu != nullptr)
        platform::DestroyMenu(m_menu);
}
