// The menu snapshots: a frame with the data source's main menu as its bar,
// and an owner-drawn popup menu drawn in the data source's look.
#pragma once

#include <string>

#include "platform/win/types.h"

// Saves a window as folder/name and reports it; false when it cannot.
using SaveWindow = bool (*)(HWND hwnd, const std::string& folder, const char* name);

// Writes menu_bar.png and popup_menu.png; false when either fails.
bool write_menu_snapshots(const std::string& folder, SaveWindow save);
