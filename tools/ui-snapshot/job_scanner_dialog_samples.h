// The job information, special scan mode, scanner information, warning and
// rename dialogs for ui-snapshot, each shot from inside its own modal loop
// as a user would find it, then cancelled.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_job_scanner_dialog_samples(const std::function<bool(HWND, const char*)>& save);
