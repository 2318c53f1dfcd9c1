// A 600 dpi A4 24-bit colour scan of the simulated scanner, done locally
// through libQVFireWire.so and through libQVNetScan.so over loopback, to the
// test's sharing server and to the sharing program qvnetworkui, each driving
// the same module, in the same run. All read the page in the same 64-line
// reads; the images must be equal.
//
// Each read is a request, its reply and a 2-byte acknowledgement, and the
// server takes the next request only after the acknowledgement: nothing of
// two reads can overlap, so the network's cost is the round trip and the
// bytes' passage through both ends.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/page_scan.h"
#include "bench/sharing_program.h"
#include "interfaces/device_module.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "tests/devices/netclient/test_share_server.h"

namespace {

constexpr uint32_t kWidth = 4961;   // 210 mm at 600 dpi
constexpr uint32_t kHeight = 7016;  // 297 mm
constexpr uint32_t kLine = kWidth * 3;
constexpr uint32_t kLinesPerRead = 64;
constexpr int kRuns = 5;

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
struct Account {
    const char* user;
    const char* password;
};
// The test server's account, and the sharing program's default one.
constexpr Account kTestAccount{"Scan", "pw"};
constexpr Account kDefaultAccount{"Hoven", "Hoven"};

bool scan_page(const net_test::DeviceProcs& e, const Account& account, std::vector<uint8_t>& chunk,
               std::vector<uint8_t>* page, double* seconds) {
    const auto start = std::chrono::steady_clock::now();
    CredentialBlock credentials{};
    std::strcpy(credentials.UserName, account.user);
    std::strcpy(credentials.Password, account.password);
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

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    std::vector<uint8_t> program_page(local_page.size());
    std::vector<double> local_s(kRuns), test_s(kRuns), program_s(kRuns);
    double seconds = 0;
    bool ok = scan_page(local, kTestAccount, chunk, &local_page, &seconds) &&
              scan_page(network, kTestAccount, chunk, &network_page, &seconds);
    bool equal = ok && local_page == network_page;
    for (int run = 0; ok && run < kRuns; ++run) {
        ok = scan_page(local, kTestAccount, chunk, nullptr, &local_s[run]) &&
             scan_page(network, kTestAccount, chunk, nullptr, &test_s[run]);
    }
    server.stop();

    // The same reads against the sharing program, which opens the scanner
    // through its own copy of the local module in its own process.
    bench::SharingProgram program;
    ok = ok && program.start(folder.path());
    ok = ok && scan_page(network, kDefaultAccount, chunk, &program_page, &seconds);
    equal = equal && ok && local_page == program_page;
    for (int run = 0; ok && run < kRuns; ++run)
        ok = scan_page(network, kDefaultAccount, chunk, nullptr, &program_s[run]);
    program.stop();
    platform::FreeLibrary(network_module);
    platform::FreeLibrary(local_module);
    if (!ok)
        return 1;

    const double local_m = median(local_s);
    const double test_m = median(test_s);
    const double program_m = median(program_s);
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_net_scan: A4 at 600 dpi, 24-bit colour, %u x %u, %.1f MB in %u-line reads; median of %d\n",
                kWidth, kHeight, mb, kLinesPerRead, kRuns);
    std::printf("  local, QVFireWire            %8.1f ms  %7.0f MB/s\n", local_m * 1e3, mb / local_m);
    std::printf("  QVNetScan to the test server %8.1f ms  %7.0f MB/s  (%.2f x local)\n", test_m * 1e3,
                mb / test_m, test_m / local_m);
    std::printf("  QVNetScan to qvnetworkui     %8.1f ms  %7.0f MB/s  (%.2f x local; aim 1.5 at most)\n",
                program_m * 1e3, mb / program_m, program_m / local_m);
    std::printf("  (timed from the open to the last line; the release is not timed)\n");
    std::printf("  images equal: %s\n", equal ? "yes" : "NO");
    return equal ? 0 : 1;
}
