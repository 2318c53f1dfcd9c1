// A 600 dpi A4 24-bit colour scan of the simulated scanner through
// libQVFireWire.so's QVdRawRead, with the colour-delay line reassembly of its
// first model variant (the simulator's drawing included), against memcpy of
// the same bytes in the same chunks (from a cached chunk, and streamed from
// a page in memory); the reassembly alone over raw lines drawn beforehand;
// and the resident memory as the page goes by, which must stay flat.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/page_scan.h"
#include "devices/core/colour_reassembly.h"
#include "interfaces/device_module.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"

namespace {

constexpr uint32_t kWidth = 4961;   // 210 mm at 600 dpi
constexpr uint32_t kHeight = 7016;  // 297 mm
constexpr uint32_t kLine = kWidth * 3;
constexpr uint32_t kLinesPerRead = 64;
constexpr int kRuns = 3;

struct Entries {
    QVdCreateScannerObjectProc create = nullptr;
    QVdReleaseScannerObjectProc release = nullptr;
    QVdSetScanFrameParameterProc set_frame = nullptr;
    QVdScanProc scan = nullptr;
    QVdRawReadProc read = nullptr;
};

long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
    }
    return -1;
}

// The resident size after a quarter, half and the whole of the page.
struct Residency {
    long quarter = 0, half = 0, whole = 0;
};

bool scan_page(const Entries& e, std::vector<uint8_t>& chunk, Residency* residency) {
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_IEEE1394;
    record.UniqueId = 0x0C0DE50005100000ull;
    record.VendorId = static_cast<uint32_t>(record.UniqueId >> 40);
    uint32_t handle = 0;
    if (e.create(&handle, &record) != QVD_OK) {
        std::fprintf(stderr, "bench_device_read: the scanner does not open\n");
        return false;
    }
    ScanFrameParameters frame = bench::colour_frame_600(kWidth, kHeight);
    bool ok = e.set_frame(handle, &frame) == QVD_OK && e.scan(handle, 0) == QVD_OK;
    for (uint32_t line = 0; ok && line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        uint32_t length = lines * kLine;
        ok = e.read(handle, chunk.data(), &length, QVD_DATA_IMAGE) == QVD_OK;
        if (residency && line / kLinesPerRead == kHeight / kLinesPerRead / 4)
            residency->quarter = resident_kb();
        if (residency && line / kLinesPerRead == kHeight / kLinesPerRead / 2)
            residency->half = resident_kb();
    }
    if (residency)
        residency->whole = resident_kb();
    e.release(&handle);
    if (!ok)
        std::fprintf(stderr, "bench_device_read: the scan failed\n");
    return ok;
}

void copy_page(const std::vector<uint8_t>& source, std::vector<uint8_t>& chunk) {
    for (uint32_t line = 0; line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        std::memcpy(chunk.data(), source.data(), size_t{lines} * kLine);
    }
}

void stream_page(const std::vector<uint8_t>& page, std::vector<uint8_t>& chunk) {
    for (uint32_t line = 0; line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        std::memcpy(chunk.data(), page.data() + size_t{line} * kLine, size_t{lines} * kLine);
    }
}

// The module's reassembly with the scanner's part reduced to a copy of raw
// lines already drawn (a band that repeats).
void reassemble_page(const std::vector<uint8_t>& raw_band, std::vector<uint8_t>& chunk) {
    devcore::ColourReassembly reassembly;
    ScanFrameParameters frame{};
    frame.PixelsPerLine = kWidth;
    frame.Lines = kHeight;
    frame.ResolutionX = frame.ResolutionY = 600;
    frame.ColorMode = 1;
    frame.BitsPerSample = 8;
    reassembly.setup(frame);
    size_t at = 0;
    const devcore::RawReader copy_raw = [&](uint8_t* into, uint32_t length) {
        for (uint32_t done = 0; done < length;) {
            const size_t n = std::min<size_t>(length - done, raw_band.size() - at);
            std::memcpy(into + done, raw_band.data() + at, n);
            done += static_cast<uint32_t>(n);
            at = (at + n) % raw_band.size();
        }
        return int32_t{QVD_OK};
    };
    for (uint32_t line = 0; line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        (void)reassembly.read(chunk.data(), lines * kLine, copy_raw);
    }
}

}  // namespace

int main() {
    // A private system folder with the module, the still-image service and
    // one scanner that opens.
    platform::TempSystemFolder folder;
    if (!bench::copy_system_files(folder, {"libQVFireWire.so", "libSTI.so", "libSimScanner.so"}, "bench_device_read"))
        return 1;
    folder.write_file("SimScanner.ini",
                      "[Service]\nBackend=Simulated\n"
                      "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                      "UnitAttentionAfterReset=0\n");
    HMODULE module = platform::LoadLibraryA("QVFireWire");
    Entries e;
    if (module) {
        e.create = reinterpret_cast<QVdCreateScannerObjectProc>(platform::GetProcAddress(module, "QVdCreateScannerObject"));
        e.release = reinterpret_cast<QVdReleaseScannerObjectProc>(platform::GetProcAddress(module, "QVdReleaseScannerObject"));
        e.set_frame = reinterpret_cast<QVdSetScanFrameParameterProc>(platform::GetProcAddress(module, "QVdSetScanFrameParameter"));
        e.scan = reinterpret_cast<QVdScanProc>(platform::GetProcAddress(module, "QVdScan"));
        e.read = reinterpret_cast<QVdRawReadProc>(platform::GetProcAddress(module, "QVdRawRead"));
    }
    if (!e.create || !e.release || !e.set_frame || !e.scan || !e.read) {
        std::fprintf(stderr, "bench_device_read: libQVFireWire.so does not load\n");
        return 1;
    }

    std::vector<uint8_t> chunk(size_t{kLinesPerRead} * kLine);
    std::vector<uint8_t> source(chunk.size());
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i * 31 + i / kLine);

    Residency residency;
    const long before = resident_kb();
    bool ok = scan_page(e, chunk, &residency);
    const double memcpy_s = bench::best_seconds(kRuns, [&] { copy_page(source, chunk); });
    const double read_s = bench::best_seconds(kRuns, [&] { ok = scan_page(e, chunk, nullptr) && ok; });
    platform::FreeLibrary(module);
    if (!ok)
        return 1;
    double stream_s = 0;
    {
        std::vector<uint8_t> page(size_t{kHeight} * kLine);
        for (size_t i = 0; i < page.size(); i += 4096)
            page[i] = static_cast<uint8_t>(i >> 12);
        stream_s = bench::best_seconds(kRuns, [&] { stream_page(page, chunk); });
    }
    const double reassembly_s = bench::best_seconds(kRuns, [&] { reassemble_page(source, chunk); });

    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_device_read: A4 at 600 dpi, 24-bit colour, %u x %u, %.1f MB in %u-line reads; best of %d\n",
                kWidth, kHeight, mb, kLinesPerRead, kRuns);
    std::printf("  memcpy, cached chunk    %8.1f ms  %7.0f MB/s\n", memcpy_s * 1e3, mb / memcpy_s);
    std::printf("  memcpy, page streamed   %8.1f ms  %7.0f MB/s\n", stream_s * 1e3, mb / stream_s);
    std::printf("  QVdRawRead (variant 1)  %8.1f ms  %7.0f MB/s  (%.3f x cached memcpy, %.3f x streamed)\n",
                read_s * 1e3, mb / read_s, memcpy_s / read_s, stream_s / read_s);
    std::printf("  reassembly alone        %8.1f ms  %7.0f MB/s  (%.2f x cached memcpy, %.2f x streamed)\n",
                reassembly_s * 1e3, mb / reassembly_s, memcpy_s / reassembly_s, stream_s / reassembly_s);
    std::printf("  resident memory: %ld KB before, %ld / %ld / %ld KB after 1/4, 1/2 and the whole page\n", before,
                residency.quarter, residency.half, residency.whole);
    return 0;
}
