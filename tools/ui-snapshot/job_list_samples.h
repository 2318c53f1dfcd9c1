// The job list window's sample for ui-snapshot: five jobs cut from the
// simulator's chart, one turned a quarter and one mirrored, scrolled to the
// end with the last one selected and its output path shown.
#pragma once

#include <functional>

#include "platform/win/types.h"

// save writes one window's PNG under the given name and reports it.
bool save_job_list_samples(const std::function<bool(HWND, const char*)>& save);
