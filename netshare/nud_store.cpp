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

// Reads one file into *records through decode, holding the lock only for
// the swap. A file that exists but is damaged is reported.
template <typename Record, typename Decode>
bool read_into(const std::string& path, std::mutex& lock, std::vector<Record>& records, Decode decode) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, &bytes))
        return false;
    std::vector<Record> decoded;
    const NudDecode result = decode(bytes.data(), bytes.size(), &decoded);
    if (result == NudDecode::BadCount)
        log_message("Refused " + path + ": its record count does not fit the file; the data in use are kept");
    if (result != NudDecode::Ok)
        return false;
    std::lock_guard<std::mutex> guard(lock);
    records = std::move(decoded);
    return true;
}

bool acceptable_name(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

CNudStore::CNudStore(std::string folder, std::string default_user, std::string default_password)
    : m_folder(std::move(folder)),
      m_default_user(std::move(default_user)),
      m_default_password(std::move(default_password)) {
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

UserRecord CNudStore::default_account() const {
    UserRecord account;
    set_field(account.user_name, sizeof account.user_name, m_default_user);
    if (!make_digest_entry(m_default_password, account.password))
        set_field(reinterpret_cast<char*>(account.password), sizeof account.password, m_default_password);
    account.permissions = kPermissionScan;
    return account;
}

bool CNudStore::LoadAll(SharedState& state) {
    if (!ReadUsers(state)) {
        const UserRecord account = default_account();
        std::lock_guard<std::mutex> guard(state.lock);
        state.users.assign(1, account);
    }
    (void)ReadScanners(state);
    (void)MergeLocalScanners(state);
    return ReadBookings(state);
}

bool CNudStore::ReadUsers(SharedState& state) {
    return read_into(user_path(), state.lock, state.users, decode_users);
}

bool CNudStore::ReadScanners(SharedState& state) {
    return read_into(scanner_path(), state.lock, state.scanners, decode_scanners);
}

bool CNudStore::ReadBookings(SharedState& state) {
    return read_into(booking_path(), state.lock, state.bookings, decode_bookings);
}

bool CNudStore::WriteUsers(SharedState& state) {
    std::vector<uint8_t> bytes;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        for (UserRecord& user : state.users)
            (void)upgrade_entry(user.password);  // a failure keeps the clear entry for the next write
        bytes = encode_users(state.users);
    }
    return replace_file(user_path(), bytes);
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
        if (FindScannerById(state.scanners, id) >= 0)
            continue;
        ScannerRecord added;
        set_field(added.id_text, sizeof added.id_text, id);
        set_field(added.name, sizeof added.name, field_text(record.ProductText, sizeof record.ProductText));
        added.sharing_list.push_back(m_default_user);
        state.scanners.push_back(std::move(added));
    }
    return status::kOk;
}

int CNudStore::FindScannerById(const std::vector<ScannerRecord>& scanners, const std::string& id_text) {
    for (size_t i = 0; i < scanners.size(); ++i)
        if (field_text(scanners[i].id_text, sizeof scanners[i].id_text) == id_text)
            return static_cast<int>(i);
    return -1;
}

}  // namespace netshare
