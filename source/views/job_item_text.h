// Texts and rectangles the job list window and its items derive from a job:
// the output path shown for the selected job and the document rectangle a
// thumbnail is cut from.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace views {

// Where a scan-to-file job writes: its folder, one separator (the kind the
// folder already uses, a backslash when it has none), then its file name.
// A job that goes to the host shows no path.
std::string job_path_text(const std::string& folder, const std::string& file_name, bool scan_to_file);

// The frame (1/1200 inch) a thumbnail shows: turned a quarter, its width
// and height trade places about the same centre.
RECT thumbnail_document_rect(const RECT& frame, bool quarter_turn);

}  // namespace views
