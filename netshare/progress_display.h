// The transfer display of the sharing program's main window, computed from
// the transfer figures: who scans, how large the image is, how far the
// transfer has come and how long it will still take. The server computes
// the values and posts them to whoever shows them; with no window there
// is no sink and nothing is computed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace netshare {

struct TransferFigures {
    uint32_t total_bytes = 0;
    uint32_t remaining_seconds = 0;
    uint32_t delivered_bytes = 0;
    int32_t start_time = 0;       // seconds of the system clock; 0 not started
    int32_t last_chunk_time = 0;
};

struct ProgressTexts {
    std::string user;
    std::string image_size;
    std::string remaining;  // empty: left as it is
    int percent = 0;
};

struct DisplayTexts {
    std::string no_user;    // MainWindowNoUser
    std::string bytes;      // MainWindowBytes
    std::string time_unit;  // MainWindowTimeUnit
    std::string unknown;    // MainWindowUnknown
};

// shown: the session scanner is the one selected, the show flag and the
// transfer-shown flag are set. Updates figures->remaining_seconds.
ProgressTexts compute_progress(bool shown, const std::string& user, TransferFigures* figures,
                               const DisplayTexts& texts);

// Receives the display updates of the server's threads; the window that
// shows them applies them on its own thread.
struct DisplaySink {
    std::function<void(const ProgressTexts&)> progress;
    // The list row of the scanner index: busy or free.
    std::function<void(int scanner_index, bool busy)> list_status;
};

}  // namespace netshare
