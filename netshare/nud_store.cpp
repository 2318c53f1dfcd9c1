/*
 * Moves the users, scanners and bookings of SharedState between memory and their files, and turns
 * clear passwords into digests on the way. Reads share one template that decodes without the lock
 * and swaps the result in under it; writes encode under the lock and replace the file after
 * releasing it. LoadAll ties these together: users first, with a fallback for a missing or refused
 * file, then scanners, the merge of local ones, and bookings. The lock is a plain std::mutex, so
 * no method may call another that takes it while still holding it.
 */
#include "netshare/nud_store.h"

#include "interfaces/status.h"
#include "netshare/atomic_file.h"
#include "netshare/local_scanners.h"
#include "netshare/message_log.h"
#include "netshare/nud_codec.h"
#include "netshare/password_entry.h"
#include "netshare/scanner_id.h"

namespace netshare {
namespace {

enum class NudRead { Read, Missing, Refused };

// Reads one file into *records through decode, holding the lock only for
// the swap. A file that is there but cannot be read or is damaged is
// refused and reported.
template <typename Record, typename Decode>
NudRead read_into(const std::string& path, std::mutex& lock, std::vector<Record>& records, Decode decode) {
    // Missing is told apart from Refused because LoadAll answers them differently: the first
    // brings in the default account, the second empties the accounts. In both cases this function
    // leaves records as they were.
    std::vector<uint8_t> bytes;
    const FileRead got = read_file_if_there(path, &bytes);
    if (got == FileRead::Missing)
        return NudRead::Missing;
    if (got == FileRead::Unreadable) {
        log_message("Refused " + path + ": it cannot be read");
        return NudRead::Refused;
    }
    // Decoding fills a local vector, so a slow or failing decode neither holds the lock nor
    // touches the shared array.
    std::vector<Record> decoded;
    const NudDecode result = decode(bytes.data(), bytes.size(), &decoded);
    if (result == NudDecode::NoCount)
        log_message("Refused " + path + ": it is too short to hold its record count");
    if (result == NudDecode::BadCount)
        log_message("Refused " + path + ": its record count does not fit the file");
    if (result != NudDecode::Ok)
        return NudRead::Refused;
    std::lock_guard<std::mutex> guard(lock);
    records = std::move(decoded);
    return NudRead::Read;
}

// Takes the lock itself and returns only a number, so it must be called without the lock held.
size_t clear_entries(SharedState& state) {
    std::lock_guard<std::mutex> guard(state.lock);
    size_t clear = 0;
    for (const UserRecord& user : state.users)
        clear += is_digest_entry(user.password) ? 0 : 1;
    return clear;
}

// The name is appended to the folder, so a slash or a dot name could lead out of it: "../x" fails
// on its slash, ".." on the direct comparison.
bool acceptable_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

CNudStore::CNudStore(std::string folder, std::string default_user, std::string default_password)
    : m_folder(std::move(folder)),
      m_default_user(std::move(default_user)),
      m_default_password(std::move(default_password)) {
    // The path methods join folder and name without a separator. An empty folder stays empty,
    // which makes the paths relative to the working directory.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

UserRecord CNudStore::default_account() const {
    UserRecord account;
    set_field(account.user_name, sizeof account.user_name, m_default_user);
    // When no digest can be made, the account carries the clear password, cut to 31 characters by
    // set_field. Once it is in the array, the next WriteUsers tries the upgrade again.
    if (!make_digest_entry(m_default_password, account.password))
        set_field(reinterpret_cast<char*>(account.password), sizeof account.password, m_default_password);
    account.permissions = kPermissionScan;
    return account;
}

bool CNudStore::LoadAll(SharedState& state) {
    switch (read_into(user_path(), state.lock, state.users, decode_users)) {
    case NudRead::Read:
        store_clear_passwords_as_digests(state);
        break;
    case NudRead::Missing: {
        // The first start: the default account stands in until the
        // accounts are first written.
        const UserRecord account = default_account();
        // The account is made before the lock is taken, because its digest runs many PBKDF2
        // rounds.
        std::lock_guard<std::mutex> guard(state.lock);
        state.users.assign(1, account);
        break;
    }
    case NudRead::Refused: {
        // Standing in the default account here would let anyone who knows
        // it in, whatever the damaged file said.
        {
            std::lock_guard<std::mutex> guard(state.lock);
            state.users.clear();
            state.user_file_refused = true;
        }
        log_message("No account can log in until " + user_path() + " is repaired");
        break;
    }
    }
    (void)ReadScanners(state);
    (void)MergeLocalScanners(state);
    // Only the bookings decide the result: a first start without Booking.nud returns false even
    // when accounts and scanners are in place.
    return ReadBookings(state);
}

void CNudStore::store_clear_passwords_as_digests(SharedState& state) {
    const size_t clear = clear_entries(state);
    if (clear == 0)
        return;
    // The write turns every clear entry into a digest first.
    const bool written = WriteUsers(state);
    // Counted again because WriteUsers can succeed although some entries could not be upgraded.
    const size_t left = clear_entries(state);
    if (written && left == 0) {
        log_message("Stored " + counted(clear, "password") + " of " + user_path() + " as digests");
        return;
    }
    // After a failed write the file still has its old entries, so the first count is reported;
    // after a good write, only what is left. With 5 clear entries and 2 failed upgrades that gives
    // 5 or 2.
    log_message(user_path() + " still holds " + counted(written ? left : clear, "password") +
                " in the clear: they could not be stored as digests");
}

bool CNudStore::ReadUsers(SharedState& state) {
    if (read_into(user_path(), state.lock, state.users, decode_users) != NudRead::Read)
        return false;
    // Read whole again: repaired.
    std::lock_guard<std::mutex> guard(state.lock);
    // Reached only after a full read; a missing or damaged file leaves the mark as it was.
    state.user_file_refused = false;
    return true;
}

bool CNudStore::ReadScanners(SharedState& state) {
    return read_into(scanner_path(), state.lock, state.scanners, decode_scanners) == NudRead::Read;
}

bool CNudStore::ReadBookings(SharedState& state) {
    return read_into(booking_path(), state.lock, state.bookings, decode_bookings) == NudRead::Read;
}

bool CNudStore::WriteUsers(SharedState& state) {
    std::vector<uint8_t> bytes;
    {
        // Upgrade and encoding share one lock, so the bytes match the array. The file is written
        // after the lock is released, so a slow disk does not hold up other threads.
        std::lock_guard<std::mutex> guard(state.lock);
        for (UserRecord& user : state.users)
            (void)upgrade_entry(user.password);  // a failure keeps the clear entry for the next write
        bytes = encode_users(state.users);
    }
    if (!replace_file(user_path(), bytes))
        return false;
    // The file now holds the accounts in use: repaired.
    std::lock_guard<std::mutex> guard(state.lock);
    state.user_file_refused = false;
    return true;
}

bool CNudStore::WriteScanners(SharedState& state) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        bytes = encode_scanners(state.scanners);
    }
    return replace_file(scanner_path(), bytes);
}

bool CNudStore::WriteBookings(SharedState& state) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        bytes = encode_bookings(state.bookings);
    }
    return replace_file(booking_path(), bytes);
}

void CNudStore::SetUserPath(const std::string& name) {
    if (acceptable_name(name))
        m_user_name = name;
}

void CNudStore::SetScannerPath(const std::string& name) {
    if (acceptable_name(name))
        m_scanner_name = name;
}

void CNudStore::SetBookingPath(const std::string& name) {
    if (acceptable_name(name))
        m_booking_name = name;
}

int32_t CNudStore::MergeLocalScanners(SharedState& state) {
    std::vector<ScannerListRecord> local;
    const ListingResult listed = list_local_scanners(&local);
    if (listed == ListingResult::NoLibrary || listed == ListingResult::NoEntryPoints)
        return status::kLibraryNotLoaded;
    std::lock_guard<std::mutex> guard(state.lock);
    for (const ScannerListRecord& record : local) {
        const std::string id = scanner_id_text(record);
        // Scanners added by this loop are searched too, so a repeated id that fits the field gives
        // one record.
        if (FindScannerById(state.scanners, id) >= 0)
            continue;
        ScannerRecord added;
        set_field(added.id_text, sizeof added.id_text, id);
        set_field(added.name, sizeof added.name, field_text(record.ProductText, sizeof record.ProductText));
        // A newly found scanner starts out shared with the default account alone. The change is in
        // memory only until WriteScanners runs.
        added.sharing_list.push_back(m_default_user);
        state.scanners.push_back(std::move(added));
    }
    return status::kOk;
}

// Reads the vector without locking; a caller that passes state.scanners must hold the lock, as
// MergeLocalScanners does.
int CNudStore::FindScannerById(const std::vector<ScannerRecord>& scanners, const std::string& id_text) {
    for (size_t i = 0; i < scanners.size(); ++i)
        if (field_text(scanners[i].id_text, sizeof scanners[i].id_text) == id_text)
            return static_cast<int>(i);
    return -1;
}

}  // namespace netshare
