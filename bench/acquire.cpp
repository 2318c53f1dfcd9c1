// The whole road at 600 dpi: an A4 colour page acquired through the data
// source by memory transfer into a host's strip buffer, against the engine
// writing the same scan straight to a file, in one run. Prints both times,
// their ratio and the peak memory of each pass.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/twain/twain.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"

namespace {

// Used both as the job's resolution and as the figure printed in the result line.
constexpr int kDpi = 600;
// The best of a few runs, so a busy machine does not decide the ratio.
constexpr int kRuns = 3;
// This aim and the peak aim below are only printed beside the results; a missed aim does not
// change the exit code.
constexpr double kAimRatio = 1.3;
constexpr long kAimPeakKb = 96 * 1024;

// The process's peak resident size since the last reset, in KB.
long peak_kb() {
    // atol skips the blanks after the "VmHWM:" label and stops at the unit. If no such line is
    // found the result is -1, which cannot be taken for a real size.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void reset_peak() {
    // Writing 5 here makes Linux lower the peak to what is resident now. Memory still held from an
    // earlier pass therefore counts in the next one's peak.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

TW_IDENTITY g_host{};

TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return GetScannerSource()->Dispatch(&g_host, dg, dat, msg, data);
}

void prepare_job(bool to_file, const std::string& folder) {
    CJob& job = *GetControlWindow()->GetCurrentJob();
    job.SetScanMode(job_ids::kModeRgb);
    // The rectangle is A4 in 1/1200 inch whatever kDpi is: 210 / 25.4 * 1200 gives 9921, and 297 /
    // 25.4 * 1200 gives 14031.
    job.SetScanRect(0, 0, 9921, 14031);
    job.SetCustomResolution(kDpi);
    job.SetScanToFile(to_file ? 1 : 0);
    job.SetJobPath(folder);
    job.SetJobName("engine-only");
    job.SetFileFormat(0, 0);
    job.BuildScanJob(0);
}

bool engine_to_file(const std::string& folder) {
    prepare_job(true, folder);
    QVgVentoraControl& control = *GetControlWindow();
    if (control.StartScan() != 1)
        return false;
    return control.WaitForBatchEnd(600000) != 0;
}

bool memory_transfer(uint64_t* bytes) {
    prepare_job(false, "");
    TW_USERINTERFACE ui{};
    ui.ShowUI = 0;
    if (call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
        return false;
    TW_IMAGEINFO info{};
    if (call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        return false;
    // One buffer serves every transfer. Each strip overwrites the one before, since only the byte
    // count is kept.
    std::vector<uint8_t> strip(65535);
    TW_UINT16 rc = TWRC_SUCCESS;
    *bytes = 0;
    // TWRC_SUCCESS means more strips follow, and any other code ends the loop. The bytes are added
    // before the code is tested, so the strip that arrives with TWRC_XFERDONE is counted too.
    while (rc == TWRC_SUCCESS) {
        TW_IMAGEMEMXFER transfer{};
        // The host owns the memory and TheMem is a plain pointer. The structure is filled afresh
        // for each call because the source writes its results into it.
        transfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        transfer.Memory.Length = static_cast<TW_UINT32>(strip.size());
        transfer.Memory.TheMem = strip.data();
        rc = call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &transfer);
        *bytes += transfer.BytesWritten;
    }
    // The transfer is ended before the source is disabled, as TWAIN's states require, and
    // whichever code ended the loop. The next timed run can then enable the source again.
    TW_PENDINGXFERS pending{};
    call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    GetControlWindow()->WaitForBatchEnd(600000);
    return rc == TWRC_XFERDONE;
}

}  // namespace

int main() {
    bench::ScratchFolder scratch;
    const std::string system = scratch.file("system/");
    std::filesystem::copy(VENTORA_SYSTEM_DIR, system, std::filesystem::copy_options::recursive);
    for (const char* stale : {"Tessaro50.ini", "registry.ini", "win.ini"})
        std::filesystem::remove(system + stale);
    // Set before the module loads, so that it finds the private copy and not the build's own
    // folder.
    setenv("VENTORA_HOME", system.c_str(), 1);
    if (!ventora_module_load(nullptr)) {
        std::fprintf(stderr, "bench_acquire: the data source did not load\n");
        return 1;
    }
    g_host.Id = 1;
    std::strcpy(g_host.ProductName, "bench_acquire");
    TW_IDENTITY source{};
    if (call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) {
        std::fprintf(stderr, "bench_acquire: the data source did not open\n");
        ventora_module_unload();
        return 1;
    }
    GetControlWindow()->SetOperatorType(QPreferences::kOperatorFullControl);

    bool ok = true;
    reset_peak();
    // The pass stands to the left of &&, so it runs even after an earlier failure, and one failure
    // keeps ok false.
    const double engine_seconds = bench::best_seconds(kRuns, [&] { ok = engine_to_file(scratch.file("")) && ok; });
    const long engine_peak = peak_kb();
    uint64_t bytes = 0;
    reset_peak();
    const double memory_seconds = bench::best_seconds(kRuns, [&] { ok = memory_transfer(&bytes) && ok; });
    const long memory_peak = peak_kb();
    TW_IDENTITY closing = source;
    call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &closing);
    ventora_module_unload();
    // Tested only after the source is closed and the module unloaded, so a failed pass still shuts
    // down in order.
    if (!ok) {
        std::fprintf(stderr, "bench_acquire: a pass failed\n");
        return 1;
    }
    // Above 1 the memory transfer is the slower: 2.6 s against 2.0 s gives 1.30.
    const double ratio = memory_seconds / engine_seconds;
    std::printf("acquire A4 colour %d dpi: engine to file %.2f s (peak %ld KB); memory transfer %.2f s, %llu bytes "
                "(peak %ld KB); ratio %.2f (aim <= %.1f), peak aim %ld KB\n",
                kDpi, engine_seconds, engine_peak, memory_seconds, static_cast<unsigned long long>(bytes),
                memory_peak, ratio, kAimRatio, kAimPeakKb);
    return 0;
}
