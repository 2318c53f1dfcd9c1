// A quarter turn of a 600 dpi A4 RGB raw image file within a 64 MB memory
// budget, against a plain read and write of the same file in the same run;
// then nearest sampling, turns that keep rows rows, and turns by a free
// angle, which sample every pixel through the transform, the same way.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/rotate_raw_file.h"

namespace {

constexpr int kWidth = 4961;   // 210 mm at 600 dpi
constexpr int kHeight = 7016;  // 297 mm
constexpr size_t kLine = size_t{kWidth} * 3;
constexpr uint64_t kBudget = 64ull << 20;

void write_source(const std::string& path) {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = static_cast<int32_t>(kLine);
    header.lines = kHeight;
    header.x_dpi = header.y_dpi = 600;
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(header, raw);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = ::write(fd, raw, sizeof raw) == static_cast<ssize_t>(sizeof raw);
    std::vector<uint8_t> line(kLine);
    for (int y = 0; y < kHeight && ok; ++y) {
        for (size_t i = 0; i < kLine; ++i)
            line[i] = static_cast<uint8_t>(i * 7 + y * 3);
        ok = ::write(fd, line.data(), kLine) == static_cast<ssize_t>(kLine);
    }
    ::close(fd);
    if (!ok)
        std::fprintf(stderr, "could not write the source\n");
}

void copy_plain(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<uint8_t> buffer(8 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0)
            break;
        if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) {
            std::fprintf(stderr, "plain copy failed\n");
            break;
        }
    }
    ::close(in);
    ::close(out);
}

}  // namespace

int main() {
    bench::ScratchFolder scratch;
    const std::string source = scratch.file("page.raw");
    const std::string turned = scratch.file("turned.raw");
    const std::string copied = scratch.file("copied.raw");
    write_source(source);
    rotate_file::set_memory_limit_override(kBudget);
    struct Turn {
        const char* what;
        float angle;
        int orientation;
        BOOL bilinear;
    };
    // The first is the measure that counts; the others show the paths
    // beside it: nearest sampling, and orientations that keep rows rows.
    const Turn turns[] = {
        {"quarter turn, bilinear", 0.0f, 6874, TRUE},
        {"quarter turn, nearest", 0.0f, 6874, FALSE},
        {"half turn, bilinear", 0.0f, 6873, TRUE},
        {"no turn, nearest", 0.0f, 6871, FALSE},
        {"3 degrees, bilinear", 3.0f, 6871, TRUE},
        {"3 degrees, nearest", 3.0f, 6871, FALSE},
    };
    const double mib = double(kLine) * kHeight / (1 << 20);
    std::printf("bench_rotate_file: A4 at 600 dpi RGB, %d x %d, %.1f MiB, in a %llu MiB budget; best of 3\n", kWidth,
                kHeight, mib, static_cast<unsigned long long>(kBudget >> 20));
    bool ok = true;
    for (const Turn& turn : turns) {
        // The plain copy runs beside each turn, so that both see the same
        // state of the machine.
        const double turn_s = bench::best_seconds(3, [&] {
            ok = RotateRawFile(source, turned, kWidth, kHeight, turn.angle, turn.orientation, 0, nullptr, turn.bilinear) !=
                     FALSE &&
                 ok;
        });
        const double copy_s = bench::best_seconds(3, [&] { copy_plain(source, copied); });
        std::printf("  %-24s %7.1f ms (%4.0f MiB/s), plain read and write %6.1f ms (%4.0f MiB/s), ratio %.2f\n",
                    turn.what, turn_s * 1e3, mib / turn_s, copy_s * 1e3, mib / copy_s, turn_s / copy_s);
    }
    if (!ok)
        std::printf("  a turn FAILED\n");
    return ok ? 0 : 1;
}
