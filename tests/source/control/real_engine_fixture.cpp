/*
 * Places a rewriting front before the engine library and opens a data source on a private folder
 * filled from the system one. install stores the engine's scan function and the rewrite in
 * process-wide atomics, which rewritten_scan reads on a later call. SetUpWith fills the folder and
 * registers modules before it loads the source, and Preview then pumps messages until the
 * preview's end has been handled.
 */
#include "real_engine_fixture.h"

#include <dirent.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "source/control/preview_notify.h"
#include "test_files.h"

namespace twain_test {

const char kScsiSimulator[] =
    "[Service]\nBackend=Simulated\n"
    "[Device 0]\nModel=Lumora 900\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
    "CalibrationPending=1\nCalibrationReportedOnce=1\n";

namespace {

// install fails if one of these is missing. QVeScanAsync must stay listed, since its turn in the
// loop is what sets g_engine_scan.
const char* const kEngineEntries[] = {
    "QVeInitEngine", "QVeReleaseEngine", "QVeChooseScanner", "QVeReleaseScanner", "QVeScan",
    "QVeScanAsync", "QVePreview", "QVePreviewAsync", "QVeStopScan", "QVeGetStatus", "QVeSetStatus",
    "QVeGetScannerCapabilities", "QVeGetEngineInfo", "QVeProcessImage", "QVeGenerateScanFrameList",
    "QVeScanProof", "QVeRegisterNotification"};

using ScanAsync = int32_t (*)(ScanBatchHeader*, EngineNotifyProc, int32_t);
// The loader calls the front by plain address: one front per process.
std::atomic<ScanAsync> g_engine_scan{nullptr};
// Null passes batches on unchanged.
std::atomic<EngineFront::Rewrite> g_rewrite{nullptr};

}  // namespace

bool EngineFront::install(const std::string& folder, Rewrite rewrite) {
    // The name is appended directly, so folder must end in a separator.
    m_engine.reset(::dlopen((folder + "libQVEngine.so").c_str(), RTLD_NOW | RTLD_LOCAL));
    if (m_engine.get() == nullptr)
        return false;
    std::vector<platform::FakeEntry> entries;
    for (const char* name : kEngineEntries) {
        void* address = ::dlsym(m_engine.get(), name);
        if (address == nullptr)
            return false;
        entries.push_back({name, address});
        if (std::strcmp(name, "QVeScanAsync") == 0) {
            g_engine_scan = reinterpret_cast<ScanAsync>(address);
            // Only this entry is swapped; QVeScan and both previews go straight to the engine.
            entries.back().address = reinterpret_cast<void*>(&EngineFront::rewritten_scan);
        }
    }
    g_rewrite = rewrite;
    platform::register_fake_module("QVEngine", entries);
    return true;
}

int32_t EngineFront::rewritten_scan(ScanBatchHeader* header, EngineNotifyProc notify, int32_t user) {
    const Rewrite rewrite = g_rewrite.load();
    // Entries are changed in place, in the caller's own batch. A null header skips the loop and is
    // still forwarded.
    for (ScanBatchEntry* e = header != nullptr ? header->FirstEntry : nullptr; e != nullptr; e = e->Next)
        if (rewrite != nullptr)
            rewrite(*e);
    return g_engine_scan.load()(header, notify, user);
}

void RealEngineSource::SetUpWith(const std::string& simulator, const std::function<bool()>& before_load) {
    DIR* folder = ::opendir(VENTORA_SYSTEM_DIR);
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        // The length test keeps size() - 3 from wrapping on short names: "a.so" passes, ".so" and
        // "a.so.1" do not.
        const bool library = name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
        if (library || name == "NeloModules.ini" || name == "NeloFilmType.ini") {
            // A failed copy is recorded without returning, so the loop still reaches closedir.
            EXPECT_TRUE(m_folder->copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
        }
    }
    ::closedir(folder);
    ASSERT_TRUE(m_folder->write_file("SimScanner.ini", simulator));
    // The source manager is the test's; engine and chooser are real.
    RegisterFakes(true, false);
    // Must come before before_load, or it would remove a front registered there under the same
    // name.
    platform::unregister_fake_module("QVEngine");
    if (before_load)
        ASSERT_TRUE(before_load());
    Load();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    ASSERT_TRUE(Control().IsScannerOpen());
}

bool RealEngineSource::Preview(const RECT& area, int dpi) {
    Control().SetPreviewRect(area);
    Control().SetPreviewDpi(dpi);
    if (Control().StartPreview() != 1)
        return false;
    // 60 seconds on the platform's clock, which a manual clock moves only when advanced.
    const uint64_t deadline = platform::Clock::now_ms() + 60000;
    // Done once its end was handled: the file written, the flag cleared.
    return platform::run_until(
        [&] { return !control::IsPreviewActive() && !Control().IsPreviewRunning() && file_exists(PreviewFile()); },
        deadline);
}

}  // namespace twain_test
