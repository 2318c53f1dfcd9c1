// CNudStore: reads and writes the sharing program's three data files in its
// data folder, adds the local scanners the scanner file does not know yet,
// and makes the default account when there is no user file yet. A user file
// that is there but damaged is refused, and then no account logs in until
// it is repaired. Every change of the arrays holds the shared lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netshare/nud_records.h"
#include "netshare/shared_state.h"

namespace netshare {

class CNudStore {
public:
    // folder: where the files live, with a trailing '/'.
    CNudStore(std::string folder, std::string default_user, std::string default_password);

    // Users (the default account when there is no user file yet; none,
    // and the user file marked refused, when it is damaged; passwords
    // still in the clear rewritten as digests), scanners with the local
    // ones merged in, bookings. True when Booking.nud was read.
    bool LoadAll(SharedState& state);

    // True when the count was read and the records taken (a user file so
    // read is no longer refused); otherwise the array keeps what it held,
    // and a damaged file is reported.
    bool ReadUsers(SharedState& state);
    bool ReadScanners(SharedState& state);
    bool ReadBookings(SharedState& state);

    // Replace one file atomically; false when it cannot be written, and the
    // file keeps its previous contents. Accounts still holding a password in
    // the clear are stored as digests from now on; a user file written is
    // no longer refused.
    bool WriteUsers(SharedState& state);
    bool WriteScanners(SharedState& state);
    bool WriteBookings(SharedState& state);

    // Bare file names inside the folder; an empty name leaves the path.
    void SetUserPath(const std::string& name);
    void SetScannerPath(const std::string& name);
    void SetBookingPath(const std::string& name);

    // 0, or -22 when the local chooser library cannot be loaded or lacks
    // its entry points.
    int32_t MergeLocalScanners(SharedState& state);

    // The index of the first record with exactly this id text, or -1.
    static int FindScannerById(const std::vector<ScannerRecord>& scanners, const std::string& id_text);

    // The default account, its password as a digest.
    UserRecord default_account() const;

    std::string user_path() const { return m_folder + m_user_name; }
    std::string scanner_path() const { return m_folder + m_scanner_name; }
    std::string booking_path() const { return m_folder + m_booking_name; }

private:
    // Stores the accounts whose passwords are still in the clear as
    // digests, in memory and on disk, and says so in the log.
    void store_clear_passwords_as_digests(SharedState& state);

    std::string m_folder;
    std::string m_default_user;
    std::string m_default_password;
    std::string m_user_name = "User.nud";
    std::string m_scanner_name = "Scanner.nud";
    std::string m_booking_name = "Booking.nud";
};

}  // namespace netshare
