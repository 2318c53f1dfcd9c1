// The engine tests' system folder and notification recorder.
#include "tests/engine/engine_fixture.h"

#include <atomic>
#include <cstring>

#include "engine/library_bindings.h"
#include "engine/module_binding.h"

extern "C" {
int32_t QVeInitEngine(void);
int32_t QVeReleaseEngine(void);
int32_t QVeChooseScanner(ScannerListRecord*);
int32_t QVeReleaseScanner(void);
int32_t QVeGetScannerCapabilities(ScannerCapabilities*);
}

namespace engine_test {

namespace {

// The engine's callback carries no context pointer, so the static callback finds its recorder
// here. It is atomic because the engine's threads read it while the test's thread sets it.
std::atomic<NoticeRecorder*> g_current{nullptr};

const char* const kLibraries[] = {"libQVScsi.so",  "libQVFireWire.so",   "libSTI.so",
                                  "libQVDSP.so",   "libQVFileFormat.so", "libQVGammaCalibration.so",
                                  "libSimScanner.so"};

// End codes are defined by exclusion, so any failure code counts as an end without being listed. A
// new progress code has to be added here or waits would finish early.
bool is_end_code(int32_t code) {
    return code != NOTIFY_PREVIEW_START && code != NOTIFY_PREVIEW_DATA && code != NOTIFY_SCAN_START &&
           code != NOTIFY_SCAN_DATA && code != NOTIFY_SCAN_DONE;
}

}  // namespace

NoticeRecorder::NoticeRecorder() { g_current = this; }
// The pointer is cleared without a check of whose it is, so the lives of two recorders must not
// overlap.
NoticeRecorder::~NoticeRecorder() { g_current = nullptr; }

void NoticeRecorder::callback(void* data, int32_t length, int32_t code) {
    NoticeRecorder* r = g_current;
    if (r == nullptr)
        return;
    void (*hook)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(r->m_mutex);
        // Each notice is logged whatever its data; bytes are collected only from a non-null
        // pointer with a positive length.
        r->m_notices.push_back({code, length});
        auto* bytes = static_cast<const uint8_t*>(data);
        if (code == NOTIFY_PREVIEW_DATA && bytes != nullptr && length > 0)
            r->m_preview.insert(r->m_preview.end(), bytes, bytes + length);
        if (code == NOTIFY_SCAN_DATA && bytes != nullptr && length > 0)
            r->m_scan.insert(r->m_scan.end(), bytes, bytes + length);
        if (code == r->hold_code && r->on_hold != nullptr) {
            // The hook is taken out under the lock, so it fires once, and called after the lock is
            // gone. It may therefore use the recorder's own methods, which take the same mutex.
            hook = r->on_hold;
            r->on_hold = nullptr;
        }
        // Under the lock: a waiter that sees the notice may end the
        // recorder's life as soon as it has the lock again.
        r->m_changed.notify_all();
    }
    if (hook != nullptr)
        hook();
}

bool NoticeRecorder::wait_for_end(std::chrono::milliseconds limit, int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count covers the recorder's whole life, not just the time since this call: after one
    // finished scan, waiting for a second needs count 2. A timeout returns false.
    return m_changed.wait_for(lock, limit, [&] {
        int ends = 0;
        for (const Notice& n : m_notices)
            ends += is_end_code(n.code) ? 1 : 0;
        return ends >= count;
    });
}

bool NoticeRecorder::wait_for_code(int32_t code, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A notice that came before the call satisfies the wait at once.
    return m_changed.wait_for(lock, limit, [&] {
        for (const Notice& n : m_notices)
            if (n.code == code)
                return true;
        return false;
    });
}

std::vector<Notice> NoticeRecorder::notices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_notices;
}

// Any code other than NOTIFY_PREVIEW_DATA gets the scan bytes. The copy is made under the lock, so
// the caller can read it while more data arrives.
std::vector<uint8_t> NoticeRecorder::data(int32_t code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return code == NOTIFY_PREVIEW_DATA ? m_preview : m_scan;
}

std::vector<int32_t> NoticeRecorder::folded_codes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int32_t> codes;
    for (const Notice& n : m_notices) {
        const bool data = n.code == NOTIFY_PREVIEW_DATA || n.code == NOTIFY_SCAN_DATA;
        // Only neighbouring data notices fold: start, data, data, done becomes start, data, done.
        // Data on both sides of another code stays two entries, and repeats of other codes are
        // kept.
        if (data && !codes.empty() && codes.back() == n.code)
            continue;
        codes.push_back(n.code);
    }
    return codes;
}

void RealSystem::SetUp() {
    ASSERT_TRUE(m_folder.copy_platform_libraries(VENTORA_SYSTEM_DIR));
    for (const char* name : kLibraries)
        ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "NeloModules.ini", "NeloModules.ini"));
    ASSERT_TRUE(m_folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + "NeloFilmType.ini", "NeloFilmType.ini"));
    engine::reset_binding_for_tests();
}

void RealSystem::TearDown() {
    // The scanner is released before the engine that holds it. The results are ignored, since a
    // test may never have opened either.
    QVeReleaseScanner();
    QVeReleaseEngine();
    engine::reset_binding_for_tests();
    (void)engine::FreeFileFormatLibrary();
}

void RealSystem::write_simulator(const std::string& faults, const std::string& model) {
    // The fault lines come last and so land in the [Device 0] section; a fault placed anywhere
    // else would not belong to the scanner.
    ASSERT_TRUE(m_folder.write_file("SimScanner.ini", "[Service]\nBackend=Simulated\n"
                                                      "[Device 0]\nModel=" + model +
                                                          "\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
                                                          "CalibrationPending=1\nCalibrationReportedOnce=1\n" + faults));
}

ScannerListRecord RealSystem::scsi_record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_SCSI;
    // UniqueId 4 and ScsiPathId 1 have to agree with Target=4 and Path=1 in write_simulator.
    r.UniqueId = 4;
    r.ScsiPathId = 1;
    std::strcpy(r.VendorText, "NELO");
    std::strcpy(r.ProductText, "Lumora 900");
    return r;
}

void RealSystem::open_scanner() {
    m_folder.seal();
    // The order matters: without an engine the choice answers QVE_NO_ENGINE, and without a scanner
    // the capabilities call answers QVE_NO_SCANNER.
    ASSERT_EQ(QVeInitEngine(), 0);
    ScannerListRecord record = scsi_record();
    ASSERT_EQ(QVeChooseScanner(&record), 0);
    ASSERT_EQ(QVeGetScannerCapabilities(&m_caps), 0);
}

}  // namespace engine_test
