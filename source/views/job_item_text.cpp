/*
 * Builds a job's output path and the rectangle for a turned thumbnail, both from plain values
 * without touching files or windows.
 */
#include "source/views/job_item_text.h"

namespace views {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string job_path_text(const std::string& folder, const std::string& file_name, bool scan_to_file) {
    if (!scan_to_file)
        return std::string();
    std::string text = folder;
    // The empty test must come first, since back() on an empty string is undefined.
    if (text.empty() || !is_separator(text.back())) {
        const size_t last = text.find_last_of("\\/");
        // Repeats the last separator found, so "D:/scans" and "a.tif" give "D:/scans/a.tif".
        text += last == std::string::npos ? '\\' : text[last];
    }
    return text + file_name;
}

RECT thumbnail_document_rect(const RECT& frame, bool quarter_turn) {
    if (!quarter_turn)
        return frame;
    const LONG width = frame.right - frame.left;
    const LONG height = frame.bottom - frame.top;
    RECT turned;
    // Half the sum of the edges is the centre, and half the new side is taken off it. A 400 x 200
    // frame at the origin becomes 100, -100, 300, 300, so the result can reach outside the
    // original frame and is not clipped.
    turned.left = (frame.left + frame.right - height) / 2;
    turned.top = (frame.top + frame.bottom - width) / 2;
    turned.right = turned.left + height;
    turned.bottom = turned.top + width;
    return turned;
}

}  // namespace views
