// The background both preview-frame windows erase to: the system's button
// face over the whole client, before the default erase runs.
#pragma once

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"

namespace views {

inline void fill_button_face(const platform::CWnd& window, WPARAM dc) {
    platform::CRect client;
    window.GetClientRect(&client);
    platform::FillRect(reinterpret_cast<HDC>(dc), &client, platform::GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace views
