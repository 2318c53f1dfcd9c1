// What the printer-profile button shows: a copy of the control window's
// output-profile menu for the current job's scan mode, with the job's
// printer profile checked. The button makes each item owner-drawn with texts
// it keeps itself, so it never touches the control window's own menus.
#pragma once

#include "platform/ui/menu.h"

class CJob;

class PrinterProfileMenu {
public:
    // A copy of source (null: none), the job's profile item checked.
    PrinterProfileMenu(HMENU source, const CJob* job);
    ~PrinterProfileMenu();
    PrinterProfileMenu(const PrinterProfileMenu&) = delete;
    PrinterProfileMenu& operator=(const PrinterProfileMenu&) = delete;

    HMENU menu() const { return m_menu; }

private:
    HMENU m_menu = nullptr;
};
