// The erase the job list window, its item list and its items share: the
// whole client area in the button face, so nothing of a moved item stays.
#pragma once

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"

namespace views {

inline LRESULT erase_with_button_face(const platform::CWnd& window, WPARAM dc) {
    platform::CRect client;
    window.GetClientRect(&client);
    platform::FillRect(reinterpret_cast<HDC>(dc), &client, platform::GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

}  // namespace views
