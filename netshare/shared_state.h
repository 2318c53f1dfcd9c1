// What the sharing program's user interface and its scan server share: the
// three data arrays, the share-all flag, the session-scanner and
// selected-scanner id texts and the capabilities cache, all under one lock.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/scanner_capabilities.h"
#include "netshare/nud_records.h"

namespace netshare {

struct SharedState {
    std::mutex lock;
    std::vector<UserRecord> users;
    std::vector<ScannerRecord> scanners;
    std::vector<BookingRecord> bookings;
    // Shares every scanner with every account; the login still checks the
    // account, its password and its Scan right.
    bool share_all = false;
    // User.nud was there at start but damaged: no account may log in.
    bool user_file_refused = false;
    // Before the first session a text that matches no scanner id.
    std::string session_scanner_id = std::string(1, '\xFF');
    std::string selected_scanner_id;
    ScannerCapabilities capabilities{};
    // Set when the program exits: the server then skips its end-of-session
    // clean-up.
    std::atomic<bool> exiting{false};
};

}  // namespace netshare
