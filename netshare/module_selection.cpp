/*
 * Maps a scanner record to a module file through the ini file and loads it. USB records go through
 * two lookups, from the vendor and product section to a chip section and from there to the file
 * name; the other buses have one fixed section each. The ModuleSelection carries the current
 * candidate between calls: select_and_load_module leaves the position at the file it settled on,
 * and read_calibration_entries and the callers' retries go on from there.
 */
#include "netshare/module_selection.h"

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/library.h"
#include "platform/win/profile.h"
#include "platform/win/system_folder.h"

namespace netshare {
namespace {

constexpr char kModuleKey[] = "LLMODULE ";  // the key ends in a blank
constexpr size_t kTextSize = 260;

std::string ini_path() {
    std::string path = platform::GetWindowsDirectory();
    if (!platform::has_trailing_separator(path))
        path += '/';
    return path + kModuleIniName;
}

// A missing section or key gives "", and a longer value is cut to 259 characters.
std::string read_text(const std::string& section, const char* key) {
    char value[kTextSize] = {};
    platform::GetPrivateProfileStringA(section.c_str(), key, "", value, sizeof value, ini_path().c_str());
    return value;
}

// A missing key reads as 0, which select_usb takes as no candidates.
int read_int(const std::string& section, const char* key) {
    return static_cast<int>(platform::GetPrivateProfileIntA(section.c_str(), key, 0, ini_path().c_str()));
}

// Candidate 2 is looked up under the key "ChipV2"; the value found is itself the name of the
// section that describes that chip.
std::string chip_section(const ScannerListRecord& record, uint16_t position) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", "ChipV", position);
    return read_text(usb_section_name(record), key);
}

HMODULE load_file(const std::string& file, std::string* path) {
    HMODULE module = platform::LoadLibraryA(file.c_str());
    if (module && path)
        *path = module_path(file);
    return module;
}

HMODULE select_usb(const ScannerListRecord& record, ModuleSelection* s, std::string* path) {
    const int entries = read_int(usb_section_name(record), "Entries");
    // A negative entry count is treated as none.
    s->candidate_count = static_cast<uint16_t>(entries < 0 ? 0 : entries);
    if (s->candidate_position == 0)
        s->candidate_position = 1;
    // A lone candidate is looked up without a search, and the position stays where it is; with no
    // candidates nothing is loaded.
    if (s->candidate_count < 2) {
        if (s->candidate_count != 1)
            return nullptr;
        const std::string file = candidate_module_file(record, s->candidate_position);
        return module_file_exists(file) ? load_file(file, path) : nullptr;
    }
    // The number of tries ends the search, not the position. With 3 candidates, a start at 1 and
    // no file for the first, the position stops at 2, and a caller whose creation fails goes on
    // with 3.
    for (int tries = 0; tries < s->candidate_count; ++tries) {
        const std::string file = candidate_module_file(record, s->candidate_position);
        // The first file that exists decides: if it then fails to load, null is returned and later
        // candidates are not tried here.
        if (module_file_exists(file))
            return load_file(file, path);
        ++s->candidate_position;
    }
    return nullptr;
}

}  // namespace

bool handled_as_usb(const ScannerListRecord& record, const UsbAs1394Ids& ids) {
    if (record.ConnectionType == QV_CONNECTION_USB)
        return true;
    // Both ids must match; other IEEE-1394 scanners take the bus section instead.
    return record.ConnectionType == QV_CONNECTION_IEEE1394 && record.VendorId == ids.vendor_id &&
           record.ProductId == ids.product_id;
}

std::string usb_section_name(const ScannerListRecord& record) {
    char name[64];
    // The numbers are not padded: vendor 0x0123 and product 0x0045 give "USB_VID123_PID45", so the
    // ini sections must leave out leading zeros too.
    std::snprintf(name, sizeof name, "%s%x%s%x", "USB_VID", record.VendorId, "_PID", record.ProductId);
    return name;
}

std::string candidate_module_file(const ScannerListRecord& record, uint16_t position) {
    const std::string chip = chip_section(record, position);
    // Without a chip section there is nothing to look the file up in, so the result is empty,
    // which module_file_exists then refuses.
    return chip.empty() ? std::string() : read_text(chip, kModuleKey);
}

bool module_file_exists(const std::string& file) {
    const std::string stem = platform::normalize_module_name(file);
    if (stem.empty())
        return false;
    const std::string wanted = "lib" + stem + ".so";
    const std::string folder = platform::GetWindowsDirectory();
    // The folder is read entry by entry because the match ignores case, which a plain lookup by
    // name would not do on a case-sensitive file system. A folder that cannot be opened counts as
    // file not found.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string module_path(const std::string& file) {
    std::string path = platform::GetWindowsDirectory();
    if (!platform::has_trailing_separator(path))
        path += '/';
    return path + file;
}

HMODULE select_and_load_module(const ScannerListRecord& record, const UsbAs1394Ids& ids,
                               ModuleSelection* selection, std::string* path) {
    // Tested before the bus type, so that the IEEE-1394 scanner with the special ids is not sent
    // to the FIREWIRE section.
    if (handled_as_usb(record, ids))
        return select_usb(record, selection, path);
    if (record.ConnectionType != QV_CONNECTION_IEEE1394 && record.ConnectionType != QV_CONNECTION_SCSI)
        return nullptr;
    const std::string file =
        read_text(record.ConnectionType == QV_CONNECTION_IEEE1394 ? "FIREWIRE" : "SCSI", kModuleKey);
    return module_file_exists(file) ? load_file(file, path) : nullptr;
}

// Call it after the selection: a position still at 0 would look up "ChipV0", while candidates
// count from 1.
void read_calibration_entries(const ScannerListRecord& record, ModuleSelection* selection) {
    if (record.ConnectionType != QV_CONNECTION_USB)
        return;
    const std::string chip = chip_section(record, selection->candidate_position);
    const std::string name = read_text(chip, "CALIBMODULE");
    // Zeroing the whole field first keeps the name terminated and leaves nothing of a longer,
    // earlier name behind it.
    std::memset(selection->calibration_module, 0, sizeof selection->calibration_module);
    std::memcpy(selection->calibration_module, name.data(),
                std::min(name.size(), sizeof selection->calibration_module - 1));
    selection->chip_vendor = static_cast<int16_t>(read_int(chip, "CHIPVENDOR"));
}

}  // namespace netshare
