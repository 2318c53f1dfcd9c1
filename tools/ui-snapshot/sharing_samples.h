// The sharing program's settings pages and user dialogs for ui-snapshot:
// the General, Sharing and Manage pages, the sharing users dialog, and Add
// User and Modify User with passwords typed (drawn as masks).
#pragma once

#include <functional>

#include "platform/win/types.h"

// Runs after the data source's samples: it loads the sharing program's
// texts into the process's text table.
bool save_sharing_samples(const std::function<bool(HWND, const char*)>& save);
