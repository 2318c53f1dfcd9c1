// A 600 dpi A4 24-bit colour scan of the simulated scanner, done locally
// through libQVFireWire.so and through libQVNetScan.so over loopback to a
// sharing server that drives the same module, in the same run. Both read
// the page in the same 64-line reads; the images must be equal.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/page_scan.h"
#include "interfaces/device_module.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/devices/netclient/test_share_server.h"

namespace {

constexpr uint32_t kWidth = 4961;   // 210 mm at 600 dpi
constexpr uint32_t kHeight = 7016;  // 297 mm
constexpr uint32_t kLine = kWidth * 3;
constexpr uint32_t kLinesPerRead = 64;
constexpr int kRuns = 3;

template <typename Proc>
bool bind(HMODULE module, const char* name, Proc* proc) {
    *proc = reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
    return *proc != nullptr;
}

bool bind_all(HMODULE module, net_test::DeviceProcs* p) {
    return module && bind(module, "QVdCreateScannerObject", &p->create) &&
           bind(module, "QVdReleaseScannerObject", &p->release_object) &&
           bind(module, "QVdReserveScanner", &p->reserve) && bind(module, "QVdReleaseScanner", &p->release) &&
           bind(module, "QVdSetScanFrameParameter", &p->set_frame) && bind(module, "QVdScan", &p->scan) &&
           bind(module, "QVdRawRead", &p->raw_read) && bind(module, "QVdRawReadAsync", &p->raw_read_async) &&
           bind(module, "QVdGetScannerCapabilities", &p->capabilities) &&
           bind(module, "QVdSetStatus", &p->set_status) && bind(module, "QVdGetStatus", &p->get_status) &&
           bind(module, "QVdRawWrite", &p->raw_write) && bind(module, "QVdSendCommand", &p->send_command) &&
           bind(module, "QVdStopIO", &p->stop_io);
}

// One page through a module's entries; the image goes to page when given.
// *seconds: from the open to the last line read (the release is not timed:
// the network module pauses after it so the server can close its end).
bool scan_page(const net_test::DeviceProcs& e, std::vector<uint8_t>& chunk, std::vector<uint8_t>* page,
               double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    CredentialBlock credentials{};
    std::strcpy(credentials.UserName, "Scan");
    std::strcpy(credentials.Password, "pw");
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_IEEE1394;
    record.UniqueId = 0x0C0DE50005100000ull;
    record.VendorId = static_cast<uint32_t>(record.UniqueId >> 40);
    std::strcpy(record.ServerAddress, "127.0.0.1");
    record.Credentials = &credentials;
    uint32_t handle = 0;
    if (e.create(&handle, &record) != QVD_OK) {
        std::fprintf(stderr, "bench_net_scan: the scanner does not open\n");
        return false;
    }
    ScanFrameParameters frame = bench::colour_frame_600(kWidth, kHeight);
    bool ok = e.set_frame(handle, &frame) == QVD_OK && e.scan(handle, 0) == QVD_OK;
    for (uint32_t line = 0; ok && line < kHeight; line += kLinesPerRead) {
        const uint32_t lines = std::min(kLinesPerRead, kHeight - line);
        uint32_t length = lines * kLine;
        ok = e.raw_read(handle, chunk.data(), &length, QVD_DATA_IMAGE) == QVD_OK && length == lines * kLine;
        if (ok && page)
            std::memcpy(page->data() + size_t{line} * kLine, chunk.data(), length);
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    e.release_object(&handle);
    if (!ok)
        std::fprintf(stderr, "bench_net_scan: the scan failed\n");
    return ok;
}

}  // namespace

int main() {
    // A private system folder with both modules, the still-image service,
    // one scanner and the client's settings pointing at the server below.
    platform::TempSystemFolder folder;
    if (!bench::copy_system_files(folder, {"libQVFireWire.so", "libSTI.so", "libQVNetScan.so", "libSimScanner.so"}, "bench_net_scan"))
        return 1;
    folder.write_file("SimScanner.ini",
                      "[Service]\nBackend=Simulated\n"
                      "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                      "UnitAttentionAfterReset=0\n");
    net_test::DeviceProcs local;
    net_test::DeviceProcs network;
    HMODULE local_module = platform::LoadLibraryA("QVFireWire");
    HMODULE network_module = platform::LoadLibraryA("QVNetScan");
    if (!bind_all(local_module, &local) || !bind_all(network_module, &network)) {
        std::fprintf(stderr, "bench_net_scan: the modules do not load\n");
        return 1;
    }
    net_test::TestShareServer server(local);
    if (!server.start()) {
        std::fprintf(stderr, "bench_net_scan: the server does not listen\n");
        return 1;
    }
    folder.write_file("NetScan.ini", server.settings());

    std::vector<uint8_t> chunk(size_t{kLinesPerRead} * kLine);
    std::vector<uint8_t> local_page(size_t{kHeight} * kLine);
    std::vector<uint8_t> network_page(local_page.size());
    double local_s = 0;
    double network_s = 0;
    bool ok = scan_page(local, chunk, &local_page, &local_s) && scan_page(network, chunk, &network_page, &network_s);
    const bool equal = ok && local_page == network_page;
    for (int run = 0; ok && run < kRuns; ++run) {
        double s = 0;
        ok = scan_page(local, chunk, nullptr, &s);
        local_s = std::min(local_s, s);
        ok = ok && scan_page(network, chunk, nullptr, &s);
        network_s = std::min(network_s, s);
    }
    server.stop();
    platform::FreeLibrary(network_module);
    platform::FreeLibrary(local_module);
    if (!ok)
        return 1;

    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_net_scan: A4 at 600 dpi, 24-bit colour, %u x %u, %.1f MB in %u-line reads; best of %d\n",
                kWidth, kHeight, mb, kLinesPerRead, kRuns + 1);
    std::printf("  local, QVFireWire        %8.1f ms  %7.0f MB/s\n", local_s * 1e3, mb / local_s);
    std::printf("  network, QVNetScan       %8.1f ms  %7.0f MB/s  (%.2f x local; aim 1.5 at most)\n",
                network_s * 1e3, mb / network_s, network_s / local_s);
    std::printf("  (timed from the open to the last line; the release is not timed)\n");
    std::printf("  images equal: %s\n", equal ? "yes" : "NO");
    return equal ? 0 : 1;
}
