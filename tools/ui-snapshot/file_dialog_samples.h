// The job-list and output-file dialogs for ui-snapshot, each shot from
// inside its own loop and then cancelled: the output file with JPEG chosen
// (quality live) and with TIFF (quality greyed), Load Settings and Save
// Settings As with their choices.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

bool save_file_dialog_samples(const std::string& folder, const std::function<bool(HWND, const char*)>& save);
