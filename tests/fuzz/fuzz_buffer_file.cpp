// Fuzzes the raw image file loader: the header parser on the bytes as
// they come, and the image buffer's own load from a file of those bytes.
// Whatever is accepted must describe exactly the input, and the loaded
// image must hold exactly the file's pixel lines.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"

namespace {

char g_scratch[] = "/tmp/fuzz_buffer_file_XXXXXX";

void remove_scratch() { ::unlink(g_scratch); }

// One file per run of the fuzzer, removed when it ends.
std::string scratch_file() {
    static const bool made = [] {
        const int fd = ::mkstemp(g_scratch);
        if (fd < 0)
            return false;
        ::close(fd);
        std::atexit(remove_scratch);
        return true;
    }();
    return made ? std::string(g_scratch) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so reading a byte past the end trips ASan.
    const std::vector<uint8_t> bytes(data, data + size);
    BufferFileHeader header{};
    const bool parsed = buffer_file::parse(bytes.data(), bytes.size(), bytes.size(), &header);
    if (parsed) {
        uint64_t pixels = 0;
        if (!buffer_file::pixel_bytes(header, &pixels) || pixels != bytes.size() - buffer_file::kHeaderSize)
            std::abort();
    }

    const std::string path = scratch_file();
    if (path.empty())
        return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    CImageBuffer image;
    const bool loaded = image.LoadFile(path.c_str(), nullptr);
    // The loader takes exactly the files the parser accepts that hold
    // pixels: a header of no pixels describes no image.
    if (loaded != (parsed && bytes.size() > buffer_file::kHeaderSize))
        std::abort();
    if (loaded) {
        std::vector<uint8_t> line(static_cast<size_t>(image.GetBytesPerLine()));
        for (int y = 0; y < image.GetLines(); ++y) {
            if (!image.ReadLine(y, line.data(), image.GetBytesPerLine()))
                std::abort();
            const size_t at = buffer_file::kHeaderSize + static_cast<size_t>(y) * line.size();
            if (std::memcmp(line.data(), bytes.data() + at, line.size()) != 0)
                std::abort();
        }
    }
    return 0;
}
