// The status window the chooser command shows while the scanners are
// looked for: "searching" without an Abort button, gone again before the
// chooser opens, so the chooser's own list is what the user sees next.
#pragma once

#include <functional>

#include "platform/ui/afx.h"

class CDlgStatu;

class ChooserSearchStatus {
public:
    // Shows the window over parent, and removes it again at once.
    static void show_and_remove(platform::CWnd* parent);
    // Tests see the window while it stands; null removes the observer.
    static void set_observer(std::function<void(const CDlgStatu&)> observer);
};
