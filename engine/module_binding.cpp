// Module selection through NeloModules.ini, the built-in table as fallback,
// the network client for a scanner on another computer, and the wrappers.
#include "engine/module_binding.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "engine/library_loader.h"
#include "interfaces/status.h"
#include "platform/win/library.h"
#include "platform/win/little_endian.h"
#include "platform/win/profile.h"

namespace engine {

namespace {

// Picks a device module for a scanner record, opens a scanner object in it, and forwards later
// calls to its entry points. BindScannerModule copies the record into one process-wide state, then
// goes through the network client or the ini file, and on success leaves a library, a scanner
// handle and a module description there. The LL wrappers read the library and handle from that
// state; if nothing is bound, their look-up falls back on the built-in table, which loads a
// library but creates no scanner object. There is no locking around the state.
constexpr char kModuleIni[] = "NeloModules.ini";
constexpr char kModuleKey[] = "LLMODULE ";  // the key ends in a blank
constexpr size_t kTextSize = 260;

typedef int32_t (*GetCalibrationModuleProc)(uint32_t handle, uint8_t* reply);
typedef int32_t (*RegisterNotificationProc)(uint32_t* handle, DeviceNotifyProc callback);

// The one binding of the process. A non-null module does not by itself mean bound: the library is
// loaded before its scanner object is created, and that creation can fail.
struct BindingState {
    ScannerListRecord record{};
    HMODULE module = nullptr;
    bool bound = false;
    uint32_t scanner_handle = 0;
    const ModuleEntry* entry = nullptr;
    // True when entry came from new and must be deleted; false for a row of the static table.
    bool entry_owned = false;
    // Number of the chip section in use, counted from 1; 0 means that the search has not begun.
    uint16_t chip_index = 0;
    uint16_t chip_count = 0;
    FILE* replay = nullptr;
};

BindingState& state() {
    static BindingState s;
    return s;
}

std::string ini_path() { return system_folder() + kModuleIni; }

std::string read_text(const std::string& section, const std::string& key) {
    char buffer[kTextSize] = {};
    platform::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                       ini_path().c_str());
    return buffer;
}

int read_int(const std::string& section, const std::string& key) {
    return static_cast<int>(platform::GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, ini_path().c_str()));
}

// Both ids are written in lower-case hex without padding: vendor 0x12AB and product 0x1130 give
// "USB_VID12ab_PID1130". The ini section must be spelled to match.
std::string usb_section(const ScannerListRecord& record) {
    char name[64];
    std::snprintf(name, sizeof name, "%s%x%s%x", "USB_VID", record.VendorId, "_PID", record.ProductId);
    return name;
}

// Two-step look-up: the scanner's own section holds keys ChipV1, ChipV2 and so on, and the value
// of such a key is the name of a further section with the module and calibration settings.
std::string chip_section(uint16_t index) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", "ChipV", index);
    return read_text(usb_section(state().record), key);
}

// The module file that chip section number index names.
std::string ReadChipVModule(uint16_t index) { return read_text(chip_section(index), kModuleKey); }

std::string FindBusModuleInIni(uint32_t connection) {
    return read_text(connection == QV_CONNECTION_IEEE1394 ? "FIREWIRE" : "SCSI", kModuleKey);
}

// Clears bound together with the library, so a caller that loads a replacement has to set bound
// again afterwards. The scanner handle and the module description are left as they are.
void free_module() {
    BindingState& s = state();
    if (s.module != nullptr)
        platform::FreeLibrary(s.module);
    s.module = nullptr;
    s.bound = false;
}

// The new library is loaded before the old one is freed: when both are the
// same module, it stays loaded with the scanner object it holds.
bool load_module(const std::string& name) {
    // A failed load still frees the old module, after which the state holds no library.
    HMODULE loaded = load_system_library(name);
    free_module();
    state().module = loaded;
    return loaded != nullptr;
}

bool is_bridge(const ScannerListRecord& record) {
    return record.VendorId == QV_MAKER_USB_VENDOR_ID && record.ProductId == 0x1130u;
}

// Success does not always mean a module was loaded.
bool FindModuleInIni() {
    BindingState& s = state();
    const ScannerListRecord& record = s.record;
    // The bridge reports an IEEE-1394 connection but is looked up by its USB ids, like a USB
    // scanner; other IEEE-1394 scanners use the shared bus section below.
    const bool usb_section_lookup =
        record.ConnectionType == QV_CONNECTION_USB ||
        (record.ConnectionType == QV_CONNECTION_IEEE1394 && is_bridge(record));
    if (usb_section_lookup) {
        const int entries = read_int(usb_section(record), "Entries");
        // A negative count from the ini is taken as 0, which ends the look-up as a failure.
        s.chip_count = static_cast<uint16_t>(entries < 0 ? 0 : entries);
        if (s.chip_index == 0)
            s.chip_index = 1;
        if (s.chip_count == 0)
            return false;
        // With a single section, a missing file is a failure at once, and BindScannerModule
        // answers kLibraryNotLoaded.
        if (s.chip_count == 1) {
            const std::string name = ReadChipVModule(s.chip_index);
            return system_library_exists(name) && load_module(name);
        }
        // Stops at the first section whose file exists and leaves chip_index there, because
        // ReadCalibrationEntries later reads the same section. With three sections and only the
        // second file present, the index goes from 1 to 2 and that module is loaded.
        for (int tries = 0; tries < s.chip_count; ++tries) {
            const std::string name = ReadChipVModule(s.chip_index);
            if (system_library_exists(name))
                return load_module(name);
            ++s.chip_index;
        }
        return true;
    }
    if (record.ConnectionType == QV_CONNECTION_IEEE1394 || record.ConnectionType == QV_CONNECTION_SCSI) {
        const std::string name = FindBusModuleInIni(record.ConnectionType);
        // The look-up itself counts as done although the file is absent. With no module loaded,
        // create_object then answers kDeviceFailure, not kLibraryNotLoaded.
        if (!system_library_exists(name))
            return true;
        return load_module(name);
    }
    return true;
}

// Takes over the description and deletes the previous one if it was owned. A pointer obtained from
// GetModuleEntry to an owned description is therefore dead after the next call here.
void set_entry(const ModuleEntry* entry, bool owned) {
    BindingState& s = state();
    if (s.entry_owned)
        delete s.entry;
    s.entry = entry;
    s.entry_owned = owned;
}

// Builds the description of a module chosen through the ini. Only a USB connection has calibration
// settings read; for IEEE-1394 and SCSI just the connection type is filled in and the rest stays
// zero.
void ReadCalibrationEntries() {
    BindingState& s = state();
    auto* entry = new ModuleEntry{};
    if (s.record.ConnectionType == QV_CONNECTION_USB) {
        entry->ConnectionType = QV_CONNECTION_USB;
        const std::string section = chip_section(s.chip_index);
        const std::string calibration = read_text(section, "CALIBMODULE");
        // At most 259 characters are copied into the zeroed 260-byte field, so the name stays
        // terminated even when it is cut.
        std::strncpy(entry->CalibrationModule, calibration.c_str(), sizeof entry->CalibrationModule - 1);
        entry->ChipVendorCode = static_cast<uint16_t>(read_int(section, "CHIPVENDOR"));
    } else if (s.record.ConnectionType == QV_CONNECTION_IEEE1394 ||
               s.record.ConnectionType == QV_CONNECTION_SCSI) {
        entry->ConnectionType = s.record.ConnectionType;
    }
    set_entry(entry, true);
}

// The module writes its handle straight into the shared state, where the wrappers pick it up, and
// its own status is passed on unchanged.
int32_t create_object(HMODULE module) {
    if (module == nullptr)
        return status::kDeviceFailure;
    auto create = reinterpret_cast<QVdCreateScannerObjectProc>(
        platform::GetProcAddress(module, "QVdCreateScannerObject"));
    if (create == nullptr)
        return status::kDeviceFailure;
    return create(&state().scanner_handle, &state().record);
}

int32_t bind_network_module(const ScannerListRecord* caller_record) {
    BindingState& s = state();
    if (!load_module("QVNetScan.dll"))
        return status::kLibraryNotLoaded;
    auto create = reinterpret_cast<QVdCreateScannerObjectProc>(
        platform::GetProcAddress(s.module, "QVdCreateScannerObject"));
    if (create == nullptr)
        return status::kDeviceFailure;
    // The network client gets the caller's record itself, not the stored copy, so the record must
    // be valid during this call.
    if (int32_t rc = create(&s.scanner_handle, const_cast<ScannerListRecord*>(caller_record)); rc != status::kOk)
        return rc;
    auto calibration = reinterpret_cast<GetCalibrationModuleProc>(
        platform::GetProcAddress(s.module, "QVnGetCalibrationModule"));
    if (calibration == nullptr)
        return status::kDeviceFailure;
    // A 16-bit chip vendor code, then the calibration module's name.
    uint8_t reply[262] = {};
    // The description comes from the network client here, not from the ini. Until this query
    // succeeds, bound stays false even though the scanner object already exists.
    const int32_t rc = calibration(s.scanner_handle, reply);
    if (rc == status::kOk) {
        auto* entry = new ModuleEntry{};
        entry->ConnectionType = s.record.ConnectionType;
        // Low byte first: reply bytes 0x0C 0x00 give code 12.
        entry->ChipVendorCode = platform::le_u16(reply);
        // The name starts after the two code bytes. Copying 259 bytes leaves the last byte of the
        // zeroed field as terminator.
        std::memcpy(entry->CalibrationModule, reply + 2, sizeof entry->CalibrationModule - 1);
        set_entry(entry, true);
        s.bound = true;
    }
    return rc;
}

// True when a module library is loaded, loading the built-in table's module
// for the record when nothing is bound yet.
bool EnsureLLModuleLoaded() {
    BindingState& s = state();
    if (s.bound)
        return s.module != nullptr;
    const ModuleEntry* row = nullptr;
    const char* name = find_built_in_module(s.record, &row);
    if (name == nullptr)
        return false;
    if (!load_module(name))
        return false;
    // The row belongs to the static table, so it is stored as not owned; deleting it would be an
    // error.
    set_entry(row, false);
    // Has to follow load_module, which clears bound through free_module.
    s.bound = true;
    return true;
}

// Common first step of the wrappers. It separates two failures: no library at all gives
// kLibraryNotLoaded, a library without the named entry gives kDeviceFailure. *missing is written
// only when the result is null.
template <typename Proc>
Proc entry_point(const char* name, int32_t* missing) {
    if (!EnsureLLModuleLoaded()) {
        *missing = status::kLibraryNotLoaded;
        return nullptr;
    }
    auto proc = reinterpret_cast<Proc>(platform::GetProcAddress(state().module, name));
    if (proc == nullptr)
        *missing = status::kDeviceFailure;
    return proc;
}

}  // namespace

int32_t BindScannerModule(const ScannerListRecord* record) {
    BindingState& s = state();
    // Stored before anything else because the ini look-up, the object creation and the table
    // search all read the record from the state.
    s.record = *record;
    if (record->ServerAddress[0] != '\0')
        return bind_network_module(record);
    if (!FindModuleInIni())
        return status::kLibraryNotLoaded;
    int32_t rc = create_object(s.module);
    // Further chip sections are tried only for a USB scanner with several.
    if (rc != status::kOk && s.chip_count != 1 && s.chip_index != s.chip_count) {
        ++s.chip_index;
        for (; s.chip_index < s.chip_count; ++s.chip_index) {
            if (s.record.ConnectionType != QV_CONNECTION_USB)
                continue;
            const std::string name = ReadChipVModule(s.chip_index);
            // Loading also frees the module whose creation just failed. If this file does not
            // load, rc keeps the status of the last creation attempt.
            if (!load_module(name))
                continue;
            rc = create_object(s.module);
            if (rc == status::kOk)
                break;
        }
    }
    if (rc != status::kOk)
        return rc;
    s.bound = true;
    // Must run before chip_index is reset, since the calibration settings are read from the
    // section it points to.
    ReadCalibrationEntries();
    // Back to 0 so that the next binding begins again with section 1.
    s.chip_index = 0;
    s.chip_count = 0;
    return status::kOk;
}

const ModuleEntry* GetModuleEntry() { return state().entry; }

uint32_t bound_connection_type() {
    const ModuleEntry* entry = state().entry;
    return entry != nullptr ? entry->ConnectionType : 0;
}

HMODULE bound_module_library() { return state().module; }

uint32_t bound_scanner_handle() { return state().scanner_handle; }

int32_t FreeLLModule() {
    if (state().module == nullptr)
        return status::kDeviceFailure;
    // The next wrapper call finds nothing bound and goes to the built-in table for the stored
    // record.
    free_module();
    return status::kOk;
}

int32_t LLReleaseScannerObject() {
    // With a module bound, bound_connection_type answers 0 from here on, while the library itself
    // stays loaded until FreeLLModule.
    set_entry(nullptr, false);
    int32_t missing = 0;
    auto proc = entry_point<QVdReleaseScannerObjectProc>("QVdReleaseScannerObject", &missing);
    return proc != nullptr ? proc(&state().scanner_handle) : missing;
}

// As in most wrappers here, the module's own status is returned as it is, and missing stands in
// only when there was no procedure to call.
int32_t LLReserveScanner() {
    int32_t missing = 0;
    auto proc = entry_point<QVdReserveScannerProc>("QVdReserveScanner", &missing);
    return proc != nullptr ? proc(state().scanner_handle) : missing;
}

int32_t LLReleaseScanner() {
    int32_t missing = 0;
    auto proc = entry_point<QVdReleaseScannerProc>("QVdReleaseScanner", &missing);
    return proc != nullptr ? proc(state().scanner_handle) : missing;
}

int32_t LLSetScanFrameParameter(ScanFrameParameters* frame) {
    int32_t missing = 0;
    auto proc = entry_point<QVdSetScanFrameParameterProc>("QVdSetScanFrameParameter", &missing);
    if (proc == nullptr)
        return status::kDeviceFailure;  // also when no module loads
    return proc(state().scanner_handle, frame);
}

int32_t LLScan(uint32_t flags) {
    int32_t missing = 0;
    auto proc = entry_point<QVdScanProc>("QVdScan", &missing);
    return proc != nullptr ? proc(state().scanner_handle, flags) : missing;
}

int32_t LLRawRead(uint8_t* buffer, uint32_t* length, uint32_t type, const char* replay_path) {
    if (replay_path != nullptr) {
        BindingState& s = state();
        // The file is opened once and stays open, so successive calls read on from where the last
        // one stopped: lengths 512 and 100 take bytes 0 to 511 and then 512 to 611. While it is
        // open a different path has no effect; close_replay_file must come first.
        if (s.replay == nullptr)
            s.replay = std::fopen(replay_path, "r+b");
        if (s.replay == nullptr)
            return status::kDeviceFailure;
        const size_t got = std::fread(buffer, 1, *length, s.replay);
        // A short read counts as a failure, and *length is not changed to the number of bytes
        // read.
        return got == *length ? status::kOk : status::kDeviceFailure;
    }
    int32_t missing = 0;
    auto proc = entry_point<QVdRawReadProc>("QVdRawRead", &missing);
    return proc != nullptr ? proc(state().scanner_handle, buffer, length, type) : missing;
}

int32_t LLGetScannerCapabilities(ScannerCapabilities* capabilities) {
    int32_t missing = 0;
    auto proc = entry_point<QVdGetScannerCapabilitiesProc>("QVdGetScannerCapabilities", &missing);
    return proc != nullptr ? proc(state().scanner_handle, capabilities) : missing;
}

int32_t LLSetStatus(uint32_t code, void* data, uint32_t size) {
    int32_t missing = 0;
    auto proc = entry_point<QVdSetStatusProc>("QVdSetStatus", &missing);
    return proc != nullptr ? proc(state().scanner_handle, code, data, size) : missing;
}

int32_t LLGetStatus(uint32_t query, uint8_t* out, uint32_t* length) {
    int32_t missing = 0;
    auto proc = entry_point<QVdGetStatusProc>("QVdGetStatus", &missing);
    return proc != nullptr ? proc(state().scanner_handle, query, out, length) : missing;
}

int32_t LLRawWrite(void* data, uint32_t* length, uint32_t type) {
    int32_t missing = 0;
    auto proc = entry_point<QVdRawWriteProc>("QVdRawWrite", &missing);
    return proc != nullptr ? proc(state().scanner_handle, data, length, type) : missing;
}

int32_t LLSendCommand(uint32_t code, DriverCommandRecord* record) {
    int32_t missing = 0;
    auto proc = entry_point<QVdSendCommandProc>("QVdSendCommand", &missing);
    return proc != nullptr ? proc(state().scanner_handle, code, record) : missing;
}

int32_t LLStopIO() {
    int32_t missing = 0;
    auto proc = entry_point<QVdStopIOProc>("QVdStopIO", &missing);
    return proc != nullptr ? proc(state().scanner_handle) : missing;
}

// Passes the address of the handle, unlike most wrappers, which pass its value.
int32_t LLRegisterNotification(DeviceNotifyProc callback) {
    int32_t missing = 0;
    auto proc = entry_point<RegisterNotificationProc>("QVdRegisterNotification", &missing);
    return proc != nullptr ? proc(&state().scanner_handle, callback) : missing;
}

void close_replay_file() {
    BindingState& s = state();
    if (s.replay != nullptr)
        std::fclose(s.replay);
    s.replay = nullptr;
}

// The replay file, the owned description and the library are released before the state is
// overwritten; the assignment alone would lose their pointers and leak them.
void reset_binding_for_tests() {
    close_replay_file();
    set_entry(nullptr, false);
    free_module();
    state() = BindingState{};
}

}  // namespace engine
