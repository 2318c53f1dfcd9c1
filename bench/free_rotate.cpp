// A 7 degree rotation of a 600 dpi A4 RGB raw file, file to file in bands,
// against a plain copy of the same file in the same run.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/rotation_core.h"
#include "interfaces/status.h"

namespace {

constexpr int kWidth = 4960;   // 210 mm at 600 dpi
constexpr int kHeight = 7016;  // 297 mm
constexpr size_t kLine = size_t{kWidth} * 3;

bool copy_file(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(1 << 20);
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = ::write(out, buffer.data(), static_cast<size_t>(n)) == n;
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    return ok;
}

}  // namespace

int main() {
    bench::ScratchFolder folder;
    const std::string master = folder.file("master.raw");
    const std::string source = folder.file("scan.raw");
    {
        const int fd = ::open(master.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<uint8_t> line(kLine);
        bool ok = fd >= 0;
        for (int y = 0; y < kHeight && ok; ++y) {
            for (size_t x = 0; x < kLine; ++x)
                line[x] = static_cast<uint8_t>(x * 7 + y * 3 + (x / 3) / 64);
            ok = ::write(fd, line.data(), kLine) == static_cast<ssize_t>(kLine);
        }
        if (fd >= 0)
            ::close(fd);
        if (!ok) {
            std::fprintf(stderr, "bench_free_rotate: cannot write the source\n");
            return 1;
        }
    }
    const double copy_s = bench::best_seconds(3, [&] { copy_file(master, source); });
    // Each rotation replaces its source, so every run starts from a fresh
    // copy, which is not timed.
    auto best_rotation = [&](double& best) {
        best = 1e30;
        for (int run = 0; run < 3; ++run) {
            if (!copy_file(master, source))
                return false;
            std::atomic<bool> stop{false};
            int32_t result = 0;
            const double s = bench::best_seconds(1, [&] {
                result = imaging::RotateFileBanded(source, source + "1a", {kWidth, kHeight}, {kWidth, kHeight},
                                                   7, imaging::PixelLayout{3, 8}, stop);
            });
            if (result != status::kOk) {
                std::fprintf(stderr, "bench_free_rotate: rotation failed with %d\n", result);
                return false;
            }
            best = std::min(best, s);
        }
        return true;
    };
    double rotate_s = 0;
    double baseline_s = 0;
    if (!best_rotation(rotate_s))
        return 1;
    // The same on the kernels every x86-64 processor runs.
    imaging::allow_wide_rotation_kernels_for_tests(false);
    const bool baseline_ok = best_rotation(baseline_s);
    imaging::allow_wide_rotation_kernels_for_tests(true);
    if (!baseline_ok)
        return 1;
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_free_rotate: A4 at 600 dpi RGB, %d x %d, %.1f MB; best of 3\n", kWidth, kHeight, mb);
    std::printf("  plain copy      %8.1f ms  %7.0f MB/s\n", copy_s * 1e3, mb / copy_s);
    std::printf("  rotate by 7 deg %8.1f ms  %7.0f MB/s  (%.2f x the copy; aim 6 or less)\n", rotate_s * 1e3,
                mb / rotate_s, rotate_s / copy_s);
    std::printf("  baseline kernel %8.1f ms  %7.0f MB/s  (%.2f x the copy)\n", baseline_s * 1e3, mb / baseline_s,
                baseline_s / copy_s);
    return 0;
}
