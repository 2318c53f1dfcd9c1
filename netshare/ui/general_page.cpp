/*
 * Shows one scanner's details on a page. When the page opens it looks up the scanner's device
 * module, loads it, creates a scanner object, waits until that is ready and reads its
 * capabilities, then releases the object and unloads the module. If the module cannot be used, the
 * capabilities kept in the shared state are shown along with a message. The setters must run
 * before the page opens, because the listing, the state and the wait bound are read at that point.
 * Shared data is copied out under the lock, which is not held while controls are filled or the
 * device is used.
 */
#include "netshare/ui/general_page.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "interfaces/device_module.h"
#include "interfaces/status.h"
#include "netshare/module_loader.h"
#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"

namespace netshare {

namespace {

// Status query 3 answers a non-zero byte once the scanner is ready.
constexpr uint32_t kReadyQuery = 3;
constexpr uint32_t kReadyPollMs = 100;

// A fixed-width text field of the capabilities record: up to its width, or
// to a zero byte inside it.
std::string fixed_text(const char* field, size_t width) {
    // A field filled to its full width has no zero byte, so the length search must stop at the
    // width.
    return std::string(field, strnlen(field, width));
}

std::string pair_text(unsigned first, unsigned second) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u/%u", first, second);
    return buffer;
}

// The file name of a module path: the loader takes names, not paths.
std::string file_name_of(const std::string& path) {
    // Either slash ends the folder part: "a/b\c.dll" gives "c.dll", and a bare name comes back
    // whole.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The four entries the page needs, bound by name.
struct PageEntries {
    QVdCreateScannerObjectProc create = nullptr;
    QVdReleaseScannerObjectProc release = nullptr;
    QVdGetScannerCapabilitiesProc capabilities = nullptr;
    QVdGetStatusProc status = nullptr;

    // The result is true only if all four entries were found, so the query can call them without
    // further tests. The pointers are valid only while the module stays loaded.
    bool bind(HMODULE module) {
        if (module == nullptr)
            return false;
        create = reinterpret_cast<QVdCreateScannerObjectProc>(platform::GetProcAddress(module, "QVdCreateScannerObject"));
        release = reinterpret_cast<QVdReleaseScannerObjectProc>(platform::GetProcAddress(module, "QVdReleaseScannerObject"));
        capabilities = reinterpret_cast<QVdGetScannerCapabilitiesProc>(
            platform::GetProcAddress(module, "QVdGetScannerCapabilities"));
        status = reinterpret_cast<QVdGetStatusProc>(platform::GetProcAddress(module, "QVdGetStatus"));
        return create != nullptr && release != nullptr && capabilities != nullptr && status != nullptr;
    }
};

// Frees the module on every path out of the query.
struct LoadedModule {
    HMODULE module = nullptr;
    // An empty name leaves the handle null, which bind() then refuses, so a scanner with no module
    // takes the same path as a failed load.
    explicit LoadedModule(const std::string& file) : module(file.empty() ? nullptr : platform::LoadLibraryA(file.c_str())) {}
    ~LoadedModule() {
        if (module != nullptr)
            platform::FreeLibrary(module);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
};

}  // namespace

CGeneralPage::CGeneralPage() : CDialog(kGeneralPageTemplate, nullptr) {}

void CGeneralPage::SetListingRecord(ScannerListRecord record) {
    m_listing = record;
}
// The index is checked when it is used, not here, because the scanner array may have changed by
// then.
void CGeneralPage::SetScannerRecord(int index) {
    m_scanner = index;
}
// This setter and the next two store the same pointer, so the last call decides for all of them.
// The page does not own the state, which must outlive its use here.
void CGeneralPage::SetIdTexts(SharedState& state) {
    m_state = &state;
}
void CGeneralPage::SetCapabilitiesCache(SharedState& state) {
    m_state = &state;
}
void CGeneralPage::SetScanners(SharedState& state) {
    m_state = &state;
}
void CGeneralPage::SetModuleIds(UsbAs1394Ids ids) {
    m_ids = ids;
}
void CGeneralPage::SetReadyBound(uint32_t ms) {
    m_ready_bound_ms = ms;
}

// Takes the state's lock itself, so a caller must not already hold it: the mutex is not recursive.
// False means there is no state or the index is outside the array, and *out is then untouched.
bool CGeneralPage::copy_scanner(ScannerRecord* out) const {
    if (m_state == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_state->lock);
    if (m_scanner < 0 || static_cast<size_t>(m_scanner) >= m_state->scanners.size())
        return false;
    *out = m_state->scanners[static_cast<size_t>(m_scanner)];
    return true;
}

int CGeneralPage::QueryCapabilities(const ScannerListRecord& record, ScannerCapabilities* out) {
    *out = ScannerCapabilities{};
    if (m_state != nullptr) {
        // The lock covers only the comparison. The wait for the scanner further down can last the
        // whole ready bound, and the server needs the same lock.
        std::lock_guard<std::mutex> lock(m_state->lock);
        // In use by a client session: the scanner is not opened a second time.
        if (m_state->session_scanner_id == m_state->selected_scanner_id)
            return 0;
    }
    const std::string file = file_name_of(CModuleLoader(m_ids).ProbeModulePath(record));
    // Declared before the entries and alive until the function returns, so the module is still
    // loaded when the scanner object is released.
    LoadedModule loaded(file);
    PageEntries entries;
    if (!entries.bind(loaded.module)) {
        // The capabilities a client asked for last, copied under the lock
        // the server writes them under.
        if (m_state != nullptr) {
            std::lock_guard<std::mutex> lock(m_state->lock);
            *out = m_state->capabilities;
        }
        // Still a failure although *out may hold the cached record: the caller shows its message
        // and then these values.
        return -1;
    }
    uint32_t handle = 0;
    // The entry takes a pointer it may write through, and the caller's record is const, so it gets
    // a copy.
    ScannerListRecord listed = record;
    int result = entries.create(&handle, &listed) == status::kOk ? 0 : -1;
    if (result == 0) {
        const uint64_t deadline = platform::Clock::now_ms() + m_ready_bound_ms;
        bool ready = false;
        // The scanner is asked before the time is checked, so a bound of 0 still asks once. With a
        // bound of 250 and quick answers it is asked at about 0, 100, 200 and 300 ms, then given
        // up.
        for (;;) {
            // Zeroed for each round, so a query that fails without writing an answer counts as not
            // ready.
            uint8_t state = 0;
            uint32_t length = 1;
            (void)entries.status(handle, kReadyQuery, &state, &length);
            ready = state != 0;
            if (ready || platform::Clock::now_ms() >= deadline)
                break;
            platform::Clock::sleep_ms(kReadyPollMs);
        }
        // Capabilities are requested only from a scanner that reported ready; running out of time
        // and a refused request give the same -1.
        if (!ready || entries.capabilities(handle, out) != status::kOk)
            result = -1;
    }
    // Also after a refused creation, which may hold the device's lock.
    (void)entries.release(&handle);
    return result;
}

BOOL CGeneralPage::OnInitDialog() {
    CDialog::OnInitDialog();
    ScannerCapabilities caps{};
    set_item_texts(*this, m_text,
                   {{1020, kTextGeneralModel},
                    {1021, kTextGeneralDriver},
                    {1022, kTextGeneralManufacturer},
                    {1023, kTextGeneralScannerId},
                    {1024, kTextGeneralScanArea},
                    {1025, kTextGeneralResolution},
                    {1013, kTextGeneralFeatures}});
    // A listing with connection type 0 is not queried: no module is loaded, no message appears and
    // the fields show the zeroed record.
    if (m_listing.ConnectionType != 0 && QueryCapabilities(m_listing, &caps) != 0)
        show_message(*this, m_text.text(kTextScannerBusy), m_text.text(kTextTitle));
    // Runs after a failed query as well, so the fields are filled in every case.
    ShowCapabilities(caps);
    ScannerRecord scanner;
    if (copy_scanner(&scanner))
        platform::SetDlgItemTextA(GetSafeHwnd(), 1018, field_text(scanner.name, kScannerNameSize).c_str());
    return TRUE;
}

void CGeneralPage::ShowCapabilities(const ScannerCapabilities& caps) {
    m_shown = caps;
    const HWND self = GetSafeHwnd();
    platform::SetDlgItemTextA(self, 1011, fixed_text(caps.ProductId, sizeof caps.ProductId).c_str());
    platform::SetDlgItemTextA(self, 1014, fixed_text(caps.VendorId, sizeof caps.VendorId).c_str());
    platform::SetDlgItemTextA(self, 1016, pair_text(caps.FlatbedWidth, caps.FlatbedLength).c_str());
    // The record holds the resolution in hundreds: 6 and 12 are shown as "600/1200".
    platform::SetDlgItemTextA(self, 1017,
                              pair_text(caps.MaxOpticalResX * 100u, caps.MaxOpticalResY * 100u).c_str());
    ScannerRecord scanner;
    if (copy_scanner(&scanner))
        platform::SetDlgItemTextA(self, 1015, field_text(scanner.id_text, kScannerIdSize).c_str());
}

LRESULT CGeneralPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CDialog::WindowProc(msg, wParam, lParam);
    // The picture is drawn after the dialog's own painting, which would otherwise cover it.
    if (msg == WM_PAINT)
        draw_page_picture(*this, 1079);
    return result;
}

BOOL CGeneralPage::PreTranslateMessage(MSG* msg) {
    // Reporting the key as handled keeps it from the base dialog, where Escape means cancel and
    // would close the page on its own.
    if (is_escape_key(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace netshare
