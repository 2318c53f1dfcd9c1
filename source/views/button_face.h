// The background the preview frame, its output-size panel, the job list
// window, its item list and its items erase to: the system's button face
// over the whole client, so nothing of a moved child stays behind.
#pragma once

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"

namespace views {

inline void fill_button_face(const platform::CWnd& window, WPARAM dc) {
    platform::CRect client;
    window.GetClientRect(&client);
    platform::FillRect(reinterpret_cast<HDC>(dc), &client, platform::GetSysColorBrush(COLOR_BTNFACE));
}

// A WM_ERASEBKGND answer: erased.
inline LRESULT erase_with_button_face(const platform::CWnd& window, WPARAM dc) {
    fill_button_face(window, dc);
    return 1;
}

}  // namespace views
