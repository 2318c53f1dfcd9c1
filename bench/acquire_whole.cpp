// The whole host at work: ventora-acquire scanning an A4 colour page by
// memory transfer into a TIFF file, process start to exit, against a
// yardstick process that reads the same page from the same device module
// with QVdRawRead and writes it out in one write loop. Each resolution runs
// in pairs in one run (the order alternating, so a machine growing busier
// weighs on both), and the median of the pairs' ratios is the figure. The
// peak resident memory of every acquire is taken too, 1200 dpi included.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "bench/page_scan.h"
#include "interfaces/device_module.h"
#include "platform/win/fd_io.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"
#include "platform/win/unique_handle.h"

extern char** environ;

namespace {

constexpr int kPairs = 5;
constexpr uint32_t kLinesPerRead = 64;
constexpr long kAimPeakKb = 64 * 1024;

struct Aim {
    int dpi;
    double ratio;  // 0: memory only
};
constexpr Aim kAims[] = {{150, 3.0}, {300, 0.0}, {600, 2.0}, {1200, 0.0}};

struct Outcome {
    bool ok = false;
    double seconds = 0;
    long peak_kb = 0;
    std::string out;
};

// Runs argv with env, standard output to out_file; wall time and the
// child's peak resident size from wait4.
Outcome run_timed(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  const std::string& out_file) {
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::dup2(fd, 1);
        ::execve(args[0], args.data(), vars.data());
        ::_exit(127);
    }
    if (pid < 0)
        return outcome;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peak_kb = usage.ru_maxrss;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::ifstream in(out_file);
    outcome.out.assign(std::istreambuf_iterator<char>(in), {});
    return outcome;
}

// The environment with VENTORA_HOME set to home.
std::vector<std::string> environment_with_home(const std::string& home) {
    std::vector<std::string> env = {"VENTORA_HOME=" + home};
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "VENTORA_HOME=", 13) != 0)
            env.emplace_back(*e);
    }
    return env;
}

// The yardstick's own process: the page from the module, 64 lines a read,
// each read written to the file as it comes.
int yardstick(int dpi, uint32_t pixels, uint32_t lines, const char* out_path) {
    HMODULE module = platform::LoadLibraryA("QVFireWire");
    if (module == nullptr)
        return 1;
    auto create = reinterpret_cast<QVdCreateScannerObjectProc>(platform::GetProcAddress(module, "QVdCreateScannerObject"));
    auto release = reinterpret_cast<QVdReleaseScannerObjectProc>(platform::GetProcAddress(module, "QVdReleaseScannerObject"));
    auto set_frame = reinterpret_cast<QVdSetScanFrameParameterProc>(platform::GetProcAddress(module, "QVdSetScanFrameParameter"));
    auto scan = reinterpret_cast<QVdScanProc>(platform::GetProcAddress(module, "QVdScan"));
    auto read = reinterpret_cast<QVdRawReadProc>(platform::GetProcAddress(module, "QVdRawRead"));
    if (!create || !release || !set_frame || !scan || !read)
        return 1;
    ScannerListRecord record{};
    record.ConnectionType = QV_CONNECTION_IEEE1394;
    record.UniqueId = 0x0C0DE50005100000ull;
    record.VendorId = static_cast<uint32_t>(record.UniqueId >> 40);
    uint32_t handle = 0;
    if (create(&handle, &record) != QVD_OK)
        return 1;
    ScanFrameParameters frame = bench::colour_frame_600(pixels, lines);
    frame.Width = pixels * 1200 / static_cast<uint32_t>(dpi);
    frame.Length = lines * 1200 / static_cast<uint32_t>(dpi);
    frame.ResolutionX = frame.ResolutionY = static_cast<uint16_t>(dpi);
    const uint32_t line = pixels * 3;
    std::vector<uint8_t> chunk(size_t{kLinesPerRead} * line);
    platform::UniqueFd fd(::open(out_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    bool ok = fd.valid() && set_frame(handle, &frame) == QVD_OK && scan(handle, 0) == QVD_OK;
    for (uint32_t y = 0; ok && y < lines; y += kLinesPerRead) {
        uint32_t length = std::min(kLinesPerRead, lines - y) * line;
        ok = read(handle, chunk.data(), &length, QVD_DATA_IMAGE) == QVD_OK &&
             platform::write_fully(fd.get(), chunk.data(), length).error == 0;
    }
    release(&handle);
    return ok ? 0 : 1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--yardstick") == 0)
        return yardstick(std::atoi(argv[2]), static_cast<uint32_t>(std::atoi(argv[3])),
                         static_cast<uint32_t>(std::atoi(argv[4])), argv[5]);

    // The yardstick's device alone, in a private system folder; the host
    // runs from the build's, with a private user folder.
    platform::TempSystemFolder folder;
    if (!bench::copy_system_files(folder, {"libQVFireWire.so", "libSTI.so", "libSimScanner.so"},
                                  "bench_acquire_whole"))
        return 1;
    folder.write_file("SimScanner.ini",
                      "[Service]\nBackend=Simulated\n"
                      "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                      "UnitAttentionAfterReset=0\n");
    char self[4096] = {};
    const ssize_t self_length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (self_length <= 0)
        return 1;
    const std::string work = folder.user_path();
    // --host FOLDER: the system folder of another build, for a before and
    // after in one run.
    const std::string host_folder = argc == 3 && std::strcmp(argv[1], "--host") == 0 ? std::string(argv[2]) + "/"
                                                                                      : VENTORA_SYSTEM_DIR;
    const std::string host = host_folder + "ventora-acquire";
    const std::vector<std::string> host_env = environment_with_home(host_folder);
    const std::vector<std::string> yard_env = environment_with_home(folder.path());

    double load[3] = {};
    ::getloadavg(load, 3);
    std::printf("bench_acquire_whole: ventora-acquire --transfer memory, A4 colour, TIFF, whole process, against "
                "QVdRawRead and one write loop in a process of its own; %d pairs, median of pair ratios; "
                "load %.1f %.1f %.1f\n",
                kPairs, load[0], load[1], load[2]);
    bool all_met = true;
    for (const Aim& aim : kAims) {
        const std::string dpi = std::to_string(aim.dpi);
        const std::vector<std::string> acquire_argv = {host, "--transfer", "memory", "--mode", "color", "--resolution",
                                                       dpi, "--size", "a4", "--out", work + "page.tiff"};
        // The first run settles the page's size and the user's settings.
        const Outcome first = run_timed(acquire_argv, host_env, work + "acquire.out");
        std::smatch size;
        if (!first.ok || !std::regex_search(first.out, size, std::regex("([0-9]+) x ([0-9]+) pixels"))) {
            std::fprintf(stderr, "bench_acquire_whole: ventora-acquire failed at %s dpi\n", dpi.c_str());
            return 1;
        }
        const std::vector<std::string> yard_argv = {self, "--yardstick", dpi, size[1], size[2], work + "page.raw"};
        std::vector<double> ratios, host_s, yard_s;
        long peak = first.peak_kb;
        const int pairs = aim.ratio > 0 ? kPairs : 1;
        for (int pair = 0; pair < pairs; ++pair) {
            Outcome h, y;
            if (pair % 2 == 0) {
                h = run_timed(acquire_argv, host_env, work + "acquire.out");
                y = run_timed(yard_argv, yard_env, work + "yard.out");
            } else {
                y = run_timed(yard_argv, yard_env, work + "yard.out");
                h = run_timed(acquire_argv, host_env, work + "acquire.out");
            }
            if (!h.ok || !y.ok) {
                std::fprintf(stderr, "bench_acquire_whole: a run failed at %s dpi\n", dpi.c_str());
                return 1;
            }
            ratios.push_back(h.seconds / y.seconds);
            host_s.push_back(h.seconds);
            yard_s.push_back(y.seconds);
            peak = std::max(peak, h.peak_kb);
        }
        const bool memory_met = peak < kAimPeakKb;
        const double ratio = median(ratios);
        const bool ratio_met = aim.ratio <= 0 || ratio <= aim.ratio;
        all_met = all_met && memory_met && ratio_met;
        std::printf("  %4d dpi %s x %s: acquire %.3f s, yardstick %.3f s, ratio %.2f", aim.dpi, size[1].str().c_str(),
                    size[2].str().c_str(), median(host_s), median(yard_s), ratio);
        if (aim.ratio > 0)
            std::printf(" (aim <= %.1f, %s)", aim.ratio, ratio_met ? "met" : "missed");
        std::printf("; acquire peak %ld KB (aim < %ld KB, %s)\n", peak, kAimPeakKb, memory_met ? "met" : "missed");
    }
    std::printf("  %s\n", all_met ? "every aim met" : "an aim was missed");
    return 0;
}
