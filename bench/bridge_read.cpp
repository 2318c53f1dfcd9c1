// A 600 dpi A4 24-bit colour scan through QVBridgeUSB's QVdRawRead over the
// simulated bridge, against the same page through QVFireWire in the same
// run. Both modules are loaded by name from a private system folder and read
// the page in the same 64-line reads; the pages must be equal (both give
// the chart back). The bridge's scanner sends three raw lines for each
// line of a fine scan, which the module averages; a run without the fine
// flag shows the transport's own cost. The resident set is sampled after half and after all of
// the bridge's page, to show that memory stays flat as the page grows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"

namespace {

constexpr uint32_t kWidth = 4961;   // 210 mm at 600 dpi
constexpr uint32_t kHeight = 7016;  // 297 mm
// 4961 * 3 = 14883 bytes, with no padding at the end of a line, so a full read of 64 lines is
// 952512 bytes.
constexpr uint32_t kLine = kWidth * 3;
constexpr uint32_t kLinesPerRead = 64;
constexpr int kRuns = 3;

// The entry points of one device module. Each module gets its own set, so scan_page can drive
// either through the same code.
struct Entries {
    QVdCreateScannerObjectProc create = nullptr;
    QVdReleaseScannerObjectProc release_object = nullptr;
    QVdSetScanFrameParameterProc set_frame = nullptr;
    QVdScanProc scan = nullptr;
    QVdRawReadProc raw_read = nullptr;
};

// Proc is deduced from the field passed in, so the cast always matches the field's type. A missing
// export leaves the field null and returns false.
template <typename Proc>
bool bind(HMODULE module, const char* name, Proc* proc) {
    *proc = reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
    return *proc != nullptr;
}

// A module that did not load is caught first, and the chain stops at the first missing export. The
// set may be used only when this returns true.
bool bind_all(HMODULE module, Entries* e) {
    return module && bind(module, "QVdCreateScannerObject", &e->create) &&
           bind(module, "QVdReleaseScannerObject", &e->release_object) &&
           bind(module, "QVdSetScanFrameParameter", &e->set_frame) && bind(module, "QVdScan", &e->scan) &&
           bind(module, "QVdRawRead", &e->raw_read);
}

// Reads the memory resident now, not the peak, so two samples in one scan show growth between
// them. It gives 0 when the line is missing.
long resident_kb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

struct PageResult {
    double seconds = 0;
    long half_kb = 0;
    long full_kb = 0;
};

// Opens the scanner, reads one whole page and releases it. With page null the lines stay in chunk
// and are overwritten by the next read, which keeps the copy out of the timing. chunk must hold
// kLinesPerRead lines, and page, when given, all kHeight lines. The time covers opening the
// scanner and the memory samples, but not the release.
bool scan_page(const Entries& e, const ScannerListRecord& chosen, std::vector<uint8_t>& chunk,
               std::vector<uint8_t>* page, PageResult* result, uint8_t fine_scan = 1) {
    const auto start = std::chrono::steady_clock::now();
    // create takes a pointer it may write through, so it gets a copy and the caller's record stays
    // the same for the next run.
    ScannerListRecord record = chosen;
    uint32_t handle = 0;
    if (e.create(&handle, &record) != QVD_OK) {
        std::fprintf(stderr, "bench_bridge_read: the scanner does not open\n");
        return false;
    }
    ScanFrameParameters frame{};
    frame.PixelsPerLine = kWidth;
    frame.Lines = kHeight;
    // At 600 dpi one pixel is two units of 1/1200 inch, so 4961 pixels become 9922.
    frame.Width = kWidth * 2;  // 1/1200 inch
    frame.Length = kHeight * 2;
    frame.ResolutionX = frame.ResolutionY = 600;
    frame.ColorMode = 1;
    frame.ImageComposition = 5;
    frame.BitsPerSample = 8;
    frame.PaddingType = 3;
    frame.FineScan = fine_scan;
    bool ok = e.set_frame(handle, &frame) == QVD_OK && e.scan(handle, 0) == QVD_OK;
    // 7016 lines make 109 full reads and a last one of 40 lines. A failed read ends the loop
    // through ok.
    for (uint32_t line = 0; ok && line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        // The length goes in as the room wanted and is read back after the call, so the copy below
        // takes the count the module left there.
        uint32_t length = lines * kLine;
        ok = e.raw_read(handle, chunk.data(), &length, QVD_DATA_IMAGE) == QVD_OK;
        if (ok && page)
            std::memcpy(page->data() + size_t{line} * kLine, chunk.data(), length);
        if (line / kLinesPerRead == kHeight / kLinesPerRead / 2)
            result->half_kb = resident_kb();
    }
    result->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result->full_kb = resident_kb();
    // Reached after a failed frame, scan or read as well, so every handle that was opened is
    // released.
    e.release_object(&handle);
    if (!ok)
        std::fprintf(stderr, "bench_bridge_read: the scan failed\n");
    return ok;
}

}  // namespace

int main() {
    platform::TempSystemFolder folder;
    for (const char* name : {"libQVFireWire.so", "libSTI.so", "libQVBridgeUSB.so", "libSimScanner.so"}) {
        if (!folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) {
            std::fprintf(stderr, "bench_bridge_read: %s is not built\n", name);
            return 1;
        }
    }
    // One simulated scanner for each module. The UniqueId and UsbProductId here are the values put
    // in the two records below and must be changed together with them.
    folder.write_file("SimScanner.ini",
                      "[Service]\nBackend=Simulated\n"
                      "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                      "UnitAttentionAfterReset=0\n"
                      "[Device 1]\nModel=Lumora 530U\nConnection=USB\nUsbVendorId=1A5E\nUsbProductId=1130\n"
                      "Serial=BRIDGE1\n");
    Entries firewire, bridge;
    HMODULE firewire_module = platform::LoadLibraryA("QVFireWire");
    HMODULE bridge_module = platform::LoadLibraryA("QVBridgeUSB");
    if (!bind_all(firewire_module, &firewire) || !bind_all(bridge_module, &bridge)) {
        std::fprintf(stderr, "bench_bridge_read: the modules do not load\n");
        return 1;
    }
    ScannerListRecord firewire_record{};
    firewire_record.ConnectionType = QV_CONNECTION_IEEE1394;
    firewire_record.UniqueId = 0x0C0DE50005100000ull;
    // The top 24 bits of the 64-bit id are the maker's number: 0x0C0DE50005100000 >> 40 is
    // 0x0C0DE5.
    firewire_record.VendorId = static_cast<uint32_t>(firewire_record.UniqueId >> 40);
    ScannerListRecord bridge_record{};
    bridge_record.ConnectionType = QV_CONNECTION_USB;
    bridge_record.VendorId = QV_MAKER_USB_VENDOR_ID;
    bridge_record.ProductId = 0x1130;

    std::vector<uint8_t> chunk(size_t{kLinesPerRead} * kLine);
    std::vector<uint8_t> firewire_page(size_t{kHeight} * kLine);
    std::vector<uint8_t> bridge_page(firewire_page.size());
    PageResult fw, br, plain;
    // This first pair of scans fills both pages for the comparison. Its times include the copying
    // and stand as the first candidates for the best.
    bool ok = scan_page(firewire, firewire_record, chunk, &firewire_page, &fw) &&
              scan_page(bridge, bridge_record, chunk, &bridge_page, &br);
    // The runs below pass no page, so these two buffers do not change after the comparison.
    const bool equal = ok && firewire_page == bridge_page;
    for (int run = 0; ok && run < kRuns; ++run) {
        PageResult r;
        ok = scan_page(firewire, firewire_record, chunk, nullptr, &r);
        // After a failed scan r may hold no real time, but ok is then false and main returns
        // before anything is printed.
        fw.seconds = std::min(fw.seconds, r.seconds);
        ok = ok && scan_page(bridge, bridge_record, chunk, nullptr, &r);
        br.seconds = std::min(br.seconds, r.seconds);
        // Overwritten on each run, so the printed sizes are the last run's, with both page buffers
        // already resident.
        br.half_kb = r.half_kb;
        br.full_kb = r.full_kb;
        ok = ok && scan_page(bridge, bridge_record, chunk, nullptr, &r, 0);
        // plain has no earlier scan to start from; its initial 0 would win every min, so run 0
        // sets it.
        plain.seconds = run == 0 ? r.seconds : std::min(plain.seconds, r.seconds);
    }
    // The modules stay loaded until here because the pointers in both sets of entries lead into
    // them.
    platform::FreeLibrary(bridge_module);
    platform::FreeLibrary(firewire_module);
    if (!ok)
        return 1;
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_bridge_read: A4 at 600 dpi, 24-bit colour, %u x %u, %.1f MB in %u-line reads; best of %d\n",
                kWidth, kHeight, mb, kLinesPerRead, kRuns + 1);
    std::printf("  QVFireWire               %8.1f ms  %7.0f MB/s\n", fw.seconds * 1e3, mb / fw.seconds);
    // The speed ratio is the inverse of the times: 100 ms for QVFireWire and 200 ms for the bridge
    // print 0.50.
    std::printf("  QVBridgeUSB              %8.1f ms  %7.0f MB/s  (%.2f of QVFireWire's speed; aim 0.5 at least)\n",
                br.seconds * 1e3, mb / br.seconds, fw.seconds / br.seconds);
    std::printf("  QVBridgeUSB, no averaging %7.1f ms  %7.0f MB/s  (the fine scan's three raw lines a line\n"
                "                                                 left out: the transport alone)\n",
                plain.seconds * 1e3, mb / plain.seconds);
    std::printf("  bridge resident set: %ld KB at half the page, %ld KB at its end\n", br.half_kb, br.full_kb);
    std::printf("  pages equal: %s\n", equal ? "yes" : "NO");
    // Only the comparison of the pages decides the exit code here; the speed aim is just printed.
    return equal ? 0 : 1;
}
