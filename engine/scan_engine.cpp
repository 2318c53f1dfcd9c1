// ScanEngine: choosing and releasing the scanner, the pass-throughs to the
// device, and the model id the image library is told.
#include "engine/scan_engine.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "engine/calibrating_device.h"
#include "engine/engine_state.h"
#include "engine/generic_scanner_device.h"
#include "engine/library_bindings.h"
#include "engine/library_loader.h"
#include "engine/module_binding.h"
#include "engine/sync_mode.h"
#include "interfaces/status.h"
#include "platform/win/clock.h"
#include "platform/win/event.h"

namespace engine {

namespace {

bool is_bridge(const ScannerListRecord& record) {
    return record.VendorId == QV_MAKER_USB_VENDOR_ID && record.ProductId == 0x1130u;
}

// A rule applies when the connection is equal and the text occurs anywhere in the product id;
// ChooseScanner takes the first that fits.
struct ModelRule {
    uint32_t connection;
    const char* text;
    int32_t model_id;
};

// The trailing spaces are part of the match: "Lumora 520 " does not fit a product id in which
// another character follows 520 directly.
constexpr ModelRule kModelRules[] = {
    {QV_CONNECTION_IEEE1394, "Lumora 520 ", 1},
    {QV_CONNECTION_IEEE1394, "Lumora 510 ", 6},
    {QV_CONNECTION_IEEE1394, "Lumora 525 ", 7},
    {QV_CONNECTION_SCSI, "Lumora C", 4},
    {QV_CONNECTION_SCSI, "Lumora 810X", 5},
};

}  // namespace

ScanEngine::ScanEngine() = default;

// The worker goes first because it uses the files, the heap and the palette released after it.
ScanEngine::~ScanEngine() {
    // A worker still running is asked to stop and given time to end; the
    // platform thread detaches it rather than hang here.
    if (ScanThreadControl* control = thread_control())
        control->request_stop();
    (void)m_worker.join_for(30000);
    close_work_files();
    // An output file still open here was never completed, so it is closed without being kept.
    if (m_output_handle != nullptr)
        (void)close_output_file(false);
    destroy_chunk_heap();
    release_palette();
    // Empty when no private folder could be made. The test matters because work_folder() then
    // hands out the system folder, which must not be removed.
    if (!m_work_folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_work_folder, ignored);
    }
}

bool ScanEngine::join_worker(uint64_t timeout_ms) { return m_worker.join_for(timeout_ms); }

// The shared state is armed before start(), since SyncModeCallback ignores whatever arrives while
// nothing is armed. If start() fails there is no worker to wait for, and its code is returned.
int32_t ScanEngine::run_synchronously(const std::function<int32_t()>& start) {
    begin_sync_call();
    const int32_t rc = start();
    if (rc != status::kOk) {
        end_sync_call();
        return rc;
    }
    // The worker's own waits are bounded, so waiting for its end is too.
    wait_sync_done([](void* self) { return static_cast<ScanEngine*>(self)->worker_running(); }, this);
    (void)join_worker(platform::kNoTimeout);
    const int32_t result = sync_result();
    end_sync_call();
    return result;
}

// Made on first use and then kept for the engine's life; after a failure the next call tries
// again. The private path ends in a slash, so callers append a file name directly.
std::string ScanEngine::work_folder() {
    if (m_work_folder.empty()) {
        // Private to this process: RotPre and the image library's RotPre1a
        // never collide with another scan's.
        std::string pattern = system_folder() + "QVEngine.XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr)
            m_work_folder = pattern + "/";
    }
    return m_work_folder.empty() ? system_folder() : m_work_folder;
}

// With a device already chosen, the record is not looked at: only the capabilities are read again
// and the model id set. To change scanners, call ReleaseScanner first.
int32_t ScanEngine::ChooseScanner(const ScannerListRecord* record) {
    if (!device) {
        switch (record->ConnectionType) {
        case QV_CONNECTION_IEEE1394:
        case QV_CONNECTION_SCSI:
            device = std::make_unique<GenericScannerDevice>();
            break;
        case QV_CONNECTION_USB:
            // Every USB scanner but the bridge one has an analogue front end
            // that is calibrated for each frame.
            if (is_bridge(*record))
                device = std::make_unique<GenericScannerDevice>();
            else
                device = std::make_unique<AfeUsbScannerDevice>();
            break;
        default:
            return status::kDeviceWrongType;
        }
        // Releasing resets device, so after a failed bind the next call starts afresh instead of
        // taking the scanner as chosen.
        if (int32_t rc = BindScannerModule(record); rc != status::kOk) {
            (void)ReleaseScanner();
            return rc;
        }
    }
    // Zeroed because GetScannerCapabilities copies it into the capabilities member even when the
    // device reports a failure.
    ScannerCapabilities caps{};
    (void)GetScannerCapabilities(&caps);
    // The 16-byte id may fill its field without a terminator; the seventeenth byte supplies one.
    char product[17] = {};
    std::memcpy(product, capabilities.ProductId, 16);
    const std::string text(product);
    const uint32_t connection = GetModuleEntry() != nullptr ? GetModuleEntry()->ConnectionType : 0;
    if (connection == QV_CONNECTION_IEEE1394 || connection == QV_CONNECTION_SCSI) {
        for (const ModelRule& rule : kModelRules)
            if (rule.connection == connection && text.find(rule.text) != std::string::npos)
                return DspSetScannerID(rule.model_id);
        // An IEEE 1394 or SCSI scanner that fits no rule is accepted, and the image library is
        // told no id.
        return status::kOk;
    }
    return DspSetScannerID(0);
}

// The worker is stopped before the device, the control and the frame go, as it uses them. If
// releasing the scanner object fails, that code is returned and FreeLLModule is not reached.
int32_t ScanEngine::ReleaseScanner() {
    if (ScanThreadControl* control = thread_control())
        control->request_stop();
    (void)m_worker.join_for(30000);
    device.reset();
    delete_thread_control();
    frame.reset();
    (void)FreeFileFormatLibrary();
    if (int32_t rc = LLReleaseScannerObject(); rc != status::kOk)
        return rc;
    const int32_t rc = FreeLLModule();
    platform::Sleep(100);
    return rc;
}

int32_t ScanEngine::GetScannerCapabilities(ScannerCapabilities* caps) {
    if (!device)
        return QVE_NO_SCANNER;
    const int32_t rc = device->GetCapabilities(caps);
    capabilities = *caps;
    return rc;
}

int32_t ScanEngine::GetStatus(int32_t query, uint8_t* out, uint32_t* length) {
    if (!device)
        return QVE_NO_SCANNER;
    return LLGetStatus(static_cast<uint32_t>(query), out, length);
}

int32_t ScanEngine::SetStatus(int32_t code, void* data, int32_t size) {
    if (!device)
        return QVE_NO_SCANNER;
    return LLSetStatus(static_cast<uint32_t>(code), data, static_cast<uint32_t>(size));
}

int32_t ScanEngine::RegisterNotification(DeviceNotifyProc callback) {
    if (!device)
        return QVE_NO_SCANNER;
    return LLRegisterNotification(callback);
}

// Gives back the reservation PreviewAsync took with LLReserveScanner, but only once the device has
// ended its scan without error.
int32_t ScanEngine::EndScan() {
    if (!device)
        return QVE_NO_SCANNER;
    if (int32_t rc = device->EndScan(); rc != status::kOk)
        return rc;
    return LLReleaseScanner();
}

}  // namespace engine
