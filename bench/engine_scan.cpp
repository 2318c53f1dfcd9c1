// A 600 dpi A4 24-bit colour scan of the simulated scanner to a TIFF file
// through libQVEngine.so's QVeScanAsync (device reads, strip processing in
// the image library, the file writer), against the same bytes read from
// libQVFireWire.so alone and written with one write loop, in the same run;
// and the resident memory as the page goes by, which must stay flat.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/device_module.h"
#include "bench/page_scan.h"
#include "interfaces/engine.h"
#include "interfaces/gamma.h"
#include "interfaces/scanner_capabilities.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"

namespace {

// 210 x 297 mm in 1/1200 inch; at 600 dpi the engine scans 4960 x 7016.
constexpr int32_t kPageWidth = 9921;
constexpr int32_t kPageLength = 14031;
constexpr uint32_t kPixels = 4960;
constexpr uint32_t kLines = 7016;
constexpr uint32_t kLine = kPixels * 3;
// The engine's chunk: the image library's strip of at most 409600 bytes.
constexpr uint32_t kChunkLines = 409600 / kLine;
constexpr int kRuns = 3;

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == field) {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

struct Run {
    std::chrono::steady_clock::time_point started, ended_at;
    std::mutex mutex;
    std::condition_variable done;
    bool ended = false;
    int32_t end_code = 0;
    uint64_t strip_bytes = 0;
    long rss_quarter = 0, rss_half = 0, rss_whole = 0;
};
Run* g_run = nullptr;

void notify(void*, int32_t length, int32_t code) {
    Run& r = *g_run;
    std::lock_guard<std::mutex> lock(r.mutex);
    if (code == NOTIFY_SCAN_DATA) {
        const uint64_t total = uint64_t{kLine} * kLines;
        const uint64_t before = r.strip_bytes;
        r.strip_bytes += static_cast<uint64_t>(length);
        if (before < total / 4 && r.strip_bytes >= total / 4)
            r.rss_quarter = status_kb("VmRSS:");
        if (before < total / 2 && r.strip_bytes >= total / 2)
            r.rss_half = status_kb("VmRSS:");
        return;
    }
    if (code == NOTIFY_SCAN_START)
        return;
    r.ended = true;
    r.ended_at = std::chrono::steady_clock::now();
    r.end_code = code;
    r.rss_whole = status_kb("VmRSS:");
    r.done.notify_all();
}

template <typename T>
T entry(HMODULE module, const char* name) {
    return reinterpret_cast<T>(platform::GetProcAddress(module, name));
}

ScannerListRecord record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_IEEE1394;
    r.UniqueId = 0x0C0DE50005100000ull;
    r.VendorId = static_cast<uint32_t>(r.UniqueId >> 40);
    return r;
}

// The job both paths scan: the image library's defaults for a colour frame
// of the whole page at 600 dpi.
void prepare_job(QVeProcessImageProc process, ScanJob& job) {
    (void)process(1, &job);
    job.ImageKind = 1;
    job.OutputColor = 1;
    job.GreySource = 2;
    job.BitsPerSample = 8;
    job.ScaleX = job.ScaleY = 100;
    job.OutputDpiX = job.OutputDpiY = 600;
    job.RectDpi = 1200;
}

// The gamma block the engine sends for job, so that the scanner applies the
// same tables on both paths.
std::vector<uint8_t> gamma_block(const ScanJob& job, const ScannerCapabilities& caps) {
    std::vector<uint8_t> block(QV_GAMMA_BUFFER_SIZE, 0);
    HMODULE library = platform::LoadLibraryA("QVGammaCalibration.dll");
    auto generate = library ? entry<GenerateGammaCurveProc>(library, "GenerateGammaCurve") : nullptr;
    int32_t length = 0;
    ScanJob copy = job;
    if (generate != nullptr)
        (void)generate(&copy, &caps, reinterpret_cast<GammaTableBlock*>(block.data()), &length);
    if (library != nullptr)
        platform::FreeLibrary(library);
    block.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return block;
}

// The best of kRuns scans through the engine, each from QVeScanAsync to
// the frame's end: window, start, reads, processing, writing, the file's end.
bool engine_scan(const std::string& out_path, Run& run, ScanJob& scanned_job, double* best) {
    HMODULE engine = platform::LoadLibraryA("QVEngine.DLL");
    if (engine == nullptr)
        return false;
    auto init = entry<QVeInitEngineProc>(engine, "QVeInitEngine");
    auto release_engine = entry<QVeReleaseEngineProc>(engine, "QVeReleaseEngine");
    auto choose = entry<QVeChooseScannerProc>(engine, "QVeChooseScanner");
    auto release_scanner = entry<QVeReleaseScannerProc>(engine, "QVeReleaseScanner");
    auto scan_async = entry<QVeScanAsyncProc>(engine, "QVeScanAsync");
    auto process = entry<QVeProcessImageProc>(engine, "QVeProcessImage");
    ScannerListRecord r = record();
    bool ok = init() == 0 && choose(&r) == 0;
    *best = 0;
    for (int i = 0; ok && i < kRuns; ++i) {
        auto batch = std::make_unique<ScanBatchEntry>();
        std::memset(batch.get(), 0, sizeof *batch);
        ScanJob& job = batch->Job;
        prepare_job(process, job);
        scanned_job = job;
        batch->FrameRect[2] = kPageWidth;
        batch->FrameRect[3] = kPageLength;
        batch->FileType = QV_FILE_TIFF;
        std::snprintf(batch->OutputPath, sizeof batch->OutputPath, "%s", out_path.c_str());
        ScanBatchHeader header{};
        header.FirstEntry = batch.get();
        header.Source = QV_SOURCE_FLATBED;
        header.Mode = QV_BATCH_FRAME_BY_FRAME;
        header.EntryCount = 1;
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            run.ended = false;
            run.strip_bytes = 0;
        }
        g_run = &run;
        run.started = std::chrono::steady_clock::now();
        ok = scan_async(&header, &notify, 0) == 0;
        if (ok) {
            std::unique_lock<std::mutex> lock(run.mutex);
            ok = run.done.wait_for(lock, std::chrono::minutes(5), [&] { return run.ended; }) &&
                 run.end_code == NOTIFY_SCAN_DONE;
        }
        const double s = std::chrono::duration<double>(run.ended_at - run.started).count();
        if (ok && (*best == 0 || s < *best))
            *best = s;
        // The batch thread ends right behind its last notice.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    release_scanner();
    release_engine();
    platform::FreeLibrary(engine);
    return ok;
}

bool bare_scan(const std::string& out_path, const ScanJob& job, double* seconds) {
    HMODULE module = platform::LoadLibraryA("QVFireWire");
    if (module == nullptr)
        return false;
    auto create = entry<QVdCreateScannerObjectProc>(module, "QVdCreateScannerObject");
    auto release = entry<QVdReleaseScannerObjectProc>(module, "QVdReleaseScannerObject");
    auto set_frame = entry<QVdSetScanFrameParameterProc>(module, "QVdSetScanFrameParameter");
    auto scan = entry<QVdScanProc>(module, "QVdScan");
    auto read = entry<QVdRawReadProc>(module, "QVdRawRead");
    ScannerListRecord r = record();
    uint32_t handle = 0;
    bool ok = create(&handle, &r) == QVD_OK;
    ScanFrameParameters frame = bench::colour_frame_600(kPixels, kLines);
    auto caps_of = entry<QVdGetScannerCapabilitiesProc>(module, "QVdGetScannerCapabilities");
    auto raw_write = entry<QVdRawWriteProc>(module, "QVdRawWrite");
    ScannerCapabilities caps{};
    ok = ok && caps_of(handle, &caps) == QVD_OK;
    // The three one-table blocks, as the engine sends a colour block.
    std::vector<uint8_t> block = gamma_block(job, caps);
    if (ok && block.size() > 6) {
        const uint32_t k = static_cast<uint32_t>((block.size() - 6) / 3 + 6);
        uint8_t header[6];
        std::memcpy(header, block.data(), 6);
        const uint8_t markers[3] = {0x25, 0x29, 0x2D};
        for (int i = 0; ok && i < 3; ++i) {
            uint8_t* at = block.data() + size_t{k - 6} * i;
            std::memcpy(at, header, 6);
            at[0] = markers[i];
            uint32_t length = k;
            ok = raw_write(handle, at, &length, QVD_DATA_GAMMA) == QVD_OK;
        }
    }
    const auto started = std::chrono::steady_clock::now();
    ok = ok && set_frame(handle, &frame) == QVD_OK && scan(handle, 0) == QVD_OK;
    const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ok = ok && fd >= 0;
    std::vector<uint8_t> chunk(size_t{kChunkLines} * kLine);
    for (uint32_t line = 0; ok && line < kLines; line += kChunkLines) {
        uint32_t length = std::min(kChunkLines, kLines - line) * kLine;
        ok = read(handle, chunk.data(), &length, QVD_DATA_IMAGE) == QVD_OK;
        for (uint32_t done = 0; ok && done < length;) {
            const ssize_t n = ::write(fd, chunk.data() + done, length - done);
            ok = n > 0;
            done += ok ? static_cast<uint32_t>(n) : 0;
        }
    }
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    release(&handle);
    platform::FreeLibrary(module);
    return ok;
}

}  // namespace

int main() {
    platform::TempSystemFolder folder;
    if (!bench::copy_system_files(folder, {"libQVEngine.so", "libQVDSP.so", "libQVGammaCalibration.so", "libQVFileFormat.so",
                             "libQVFireWire.so", "libSTI.so", "NeloModules.ini", "NeloFilmType.ini",
                             "libSimScanner.so"}, "bench_engine_scan"))
        return 1;
    // A plain IEEE-1394 flatbed that asks for its calibration line once.
    folder.write_file("SimScanner.ini",
                      "[Service]\nBackend=Simulated\n"
                      "[Model Bench 700]\nVendor=NELO\nProduct=Lumora 700\nRevision=1.00\nLayout=Plain\n"
                      "OpticalX=12\nOpticalY=24\nFlatbedWidth=850\nFlatbedLength=1170\n"
                      "[Device 0]\nModel=Bench 700\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                      "UnitAttentionAfterReset=0\nCalibrationPending=1\nCalibrationReportedOnce=1\n");
    const long before_kb = status_kb("VmRSS:");
    Run run;
    ScanJob job{};
    double engine_s = 0;
    if (!engine_scan(folder.path() + "page.tif", run, job, &engine_s)) {
        std::fprintf(stderr, "bench_engine_scan: the engine's scan failed (%d)\n", run.end_code);
        return 1;
    }
    const long peak_kb = status_kb("VmHWM:");
    double bare_s = 0;
    for (int i = 0; i < kRuns; ++i) {
        double s = 0;
        if (!bare_scan(folder.path() + "page.raw", job, &s)) {
            std::fprintf(stderr, "bench_engine_scan: the module's scan failed\n");
            return 1;
        }
        if (bare_s == 0 || s < bare_s)
            bare_s = s;
    }
    struct stat tiff {};
    ::stat((folder.path() + "page.tif").c_str(), &tiff);

    const double mb = double(kLine) * kLines / 1e6;
    std::printf("bench_engine_scan: A4 at 600 dpi, 24-bit colour, %u x %u, %.1f MB, %u-line chunks; best of %d\n",
                kPixels, kLines, mb, kChunkLines, kRuns);
    std::printf("  QVeScanAsync to TIFF      %8.1f ms  %7.0f MB/s  (%zu bytes written)\n", engine_s * 1e3,
                mb / engine_s, static_cast<size_t>(tiff.st_size));
    std::printf("  QVdRawRead + write loop   %8.1f ms  %7.0f MB/s\n", bare_s * 1e3, mb / bare_s);
    std::printf("  engine / bare             %8.2f x  (aim: at most 1.5)\n", engine_s / bare_s);
    std::printf("  resident memory: %ld KB before, %ld / %ld / %ld KB after 1/4, 1/2 and the whole page; "
                "peak %ld KB (aim: under 65536)\n",
                before_kb, run.rss_quarter, run.rss_half, run.rss_whole, peak_kb);
    return 0;
}
