#include "tests/support/fileformat/writer_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/win/disk.h"
#include "platform/win/memory.h"
#include "support/fileformat/band_check.h"
#include "support/fileformat/file_io.h"
#include "support/fileformat/session_table.h"

namespace fileformat::fixture {
namespace {

constexpr int kCommandSeconds = 60;

uint8_t value8(uint32_t x, uint32_t y, uint32_t c) {
    return static_cast<uint8_t>(x * 7 + y * 29 + c * 83 + (x * y) % 11 * 5);
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

uint32_t TestImage::sample(uint32_t x, uint32_t y, uint32_t c) const {
    const uint8_t* line = data.data() + size_t{y} * line_length;
    if (bits_per_sample == 1)
        return (line[x / 8] >> (7 - x % 8)) & 1;
    const uint32_t n = samples();
    if (bits_per_sample == 16)
        return line[2 * (x * n + c)] | (line[2 * (x * n + c) + 1] << 8);
    return line[x * n + c];
}

TestImage make_image(uint16_t mode, uint16_t bits_per_pixel, uint16_t bits_per_sample,
                     uint32_t width, uint32_t height) {
    TestImage image;
    image.width = width;
    image.height = height;
    image.mode = mode;
    image.bits_per_pixel = bits_per_pixel;
    image.bits_per_sample = bits_per_sample;
    image.line_length = line_length_of(width, bits_per_pixel, bits_per_sample);
    image.data.assign(image.line_length * height, 0);
    const uint32_t n = image.samples();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = image.data.data() + size_t{y} * image.line_length;
        for (uint32_t x = 0; x < width; ++x) {
            if (bits_per_sample == 1) {
                if ((x * 3 + y * 5 + x * y) % 7 < 3)
                    line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                continue;
            }
            for (uint32_t c = 0; c < n; ++c) {
                uint32_t v = value8(x, y, c);
                if (mode == FILEFORMAT_PALETTE)
                    v = (x * 5 + y * 11) % 197;
                if (bits_per_sample == 16) {
                    const uint32_t v16 = v << 8 | ((x * 13 + y * 3 + c * 41) & 0xFF);
                    line[2 * (x * n + c)] = static_cast<uint8_t>(v16);
                    line[2 * (x * n + c) + 1] = static_cast<uint8_t>(v16 >> 8);
                } else {
                    line[x * n + c] = static_cast<uint8_t>(v);
                }
            }
        }
    }
    return image;
}

TestImage make_gradient(uint16_t mode, uint32_t width, uint32_t height) {
    const bool colour = mode == FILEFORMAT_RGB;
    TestImage image;
    image.width = width;
    image.height = height;
    image.mode = mode;
    image.bits_per_pixel = colour ? 24 : 8;
    image.bits_per_sample = 8;
    image.line_length = size_t{width} * (colour ? 3 : 1);
    image.data.resize(image.line_length * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = image.data.data() + size_t{y} * image.line_length + x * (colour ? 3 : 1);
            const uint32_t r = x * 255 / (width - 1);
            const uint32_t g = y * 255 / (height - 1);
            const uint32_t b = (x + y) * 255 / (width + height - 2);
            if (colour) {
                p[0] = static_cast<uint8_t>(r);
                p[1] = static_cast<uint8_t>(40 + g * 3 / 4);
                p[2] = static_cast<uint8_t>(255 - b);
            } else {
                p[0] = static_cast<uint8_t>((r + g) / 2);
            }
        }
    return image;
}

PaletteMemory::PaletteMemory(const std::vector<PaletteEntry>& entries)
    : m_entries(static_cast<uint16_t>(entries.size())) {
    m_handle = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 * entries.size());
    auto* p = static_cast<uint8_t*>(platform::GlobalLock(m_handle));
    for (size_t i = 0; i < entries.size(); ++i) {
        p[4 * i] = entries[i].blue;
        p[4 * i + 1] = entries[i].green;
        p[4 * i + 2] = entries[i].red;
        p[4 * i + 3] = 0;
    }
    platform::GlobalUnlock(m_handle);
}

PaletteMemory::~PaletteMemory() {
    platform::GlobalFree(m_handle);
}

std::vector<PaletteEntry> distinct_palette(size_t entries) {
    std::vector<PaletteEntry> palette(entries);
    for (size_t i = 0; i < entries; ++i)
        palette[i] = PaletteEntry{static_cast<uint8_t>(i * 3 + 1), static_cast<uint8_t>(255 - i),
                                  static_cast<uint8_t>(i * 7 + 50)};
    return palette;
}

FileFormatRecord make_record(uint16_t format, const TestImage& image, uint32_t reorder,
                             const PaletteMemory* palette, uint16_t quality) {
    FileFormatRecord record{};
    std::snprintf(record.path, sizeof record.path, "C:\\scan.out");
    record.format = format;
    record.width = image.width;
    record.height = image.height;
    record.color_mode = image.mode;
    record.bits_per_pixel = image.bits_per_pixel;
    record.bits_per_sample = image.bits_per_sample;
    record.x_resolution = 300;
    record.y_resolution = 150;
    record.jpeg_quality = quality;
    record.palette_entries = palette ? palette->entries() : 0;
    record.palette = palette ? palette->handle() : nullptr;
    record.reorder = reorder;
    return record;
}

const char* plan_name(BandPlan plan) {
    switch (plan) {
    case BandPlan::Straight:
        return "straight bands";
    case BandPlan::StagedAtLine:
        return "staged, bands at their line, bottom up";
    default:
        return "staged, two stripes";
    }
}

int32_t write_bands(int fd, const TestImage& image, BandPlan plan) {
    auto send = [fd](int32_t left, int32_t first, int32_t mode, size_t row_bytes,
                     std::vector<uint8_t> data) {
        FileFormatBand band{};
        band.left = left;
        band.first_line = first;
        band.bytes = static_cast<uint32_t>(data.size());
        band.bytes_per_line = static_cast<uint32_t>(row_bytes);
        band.mode = mode;
        band.data = data.data();
        return file_format_command(FILEFORMAT_WRITE_BAND, fd, &band);
    };
    const size_t ll = image.line_length;
    if (plan == BandPlan::Straight) {
        const uint32_t sizes[] = {5, 7, 11};
        for (uint32_t line = 0, i = 0; line < image.height; ++i) {
            const uint32_t n = std::min(sizes[i % 3], image.height - line);
            std::vector<uint8_t> data(image.data.begin() + line * ll,
                                      image.data.begin() + (line + n) * ll);
            if (int32_t rc = send(0, static_cast<int32_t>(line), FILEFORMAT_BAND_APPEND, ll,
                                  std::move(data)))
                return rc;
            line += n;
        }
        return 0;
    }
    if (plan == BandPlan::StagedAtLine) {
        for (int32_t end = static_cast<int32_t>(image.height); end > 0; end -= 6) {
            const int32_t first = std::max(0, end - 6);
            std::vector<uint8_t> data(image.data.begin() + first * ll,
                                      image.data.begin() + end * ll);
            if (int32_t rc = send(0, first, FILEFORMAT_BAND_AT_LINE, ll, std::move(data)))
                return rc;
        }
        return 0;
    }
    // Two stripes; the split falls on a byte for 1-bit images.
    const uint32_t split = image.bits_per_sample == 1 ? 16 : 13;
    ImageSpec spec;
    spec.bits_per_pixel = image.bits_per_pixel;
    spec.bits_per_sample = image.bits_per_sample;
    const size_t split_bytes = stripe_left_bytes(spec, static_cast<int32_t>(split));
    const size_t widths[2] = {split_bytes, ll - split_bytes};
    const size_t lefts[2] = {0, split_bytes};
    const int32_t modes[2] = {FILEFORMAT_BAND_STRIPE, 3};
    for (int s = 1; s >= 0; --s) {
        std::vector<uint8_t> data;
        for (uint32_t y = 0; y < image.height; ++y) {
            const auto* row = image.data.data() + y * ll + lefts[s];
            data.insert(data.end(), row, row + widths[s]);
        }
        if (int32_t rc = send(s == 0 ? 0 : static_cast<int32_t>(split), 0, modes[s], widths[s],
                              std::move(data)))
            return rc;
    }
    return 0;
}

WriteResult write_file(const std::string& path, const FileFormatRecord& record,
                       const TestImage& image, BandPlan plan) {
    WriteResult result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        result.status = -1000;
        return result;
    }
    FileFormatRecord copy = record;
    if ((result.status = file_format_command(FILEFORMAT_BEGIN, fd, &copy)) != 0)
        result.failed_command = FILEFORMAT_BEGIN;
    else if ((result.status = write_bands(fd, image, plan)) != 0)
        result.failed_command = FILEFORMAT_WRITE_BAND;
    else if ((result.status = file_format_command(FILEFORMAT_END, fd, &copy)) != 0)
        result.failed_command = FILEFORMAT_END;
    if (result.failed_command == FILEFORMAT_BEGIN || result.failed_command == FILEFORMAT_WRITE_BAND)
        static_cast<void>(file_format_command(FILEFORMAT_END, fd, &copy));
    ::close(fd);
    return result;
}

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}
uint16_t be16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b.at(at) << 8 | b.at(at + 1));
}
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(be16(b, at)) << 16 | be16(b, at + 2);
}

CommandResult run_command(const std::vector<std::string>& argv) {
    CommandResult result;
    char out_name[] = "/tmp/fileformat-out-XXXXXX";
    char err_name[] = "/tmp/fileformat-err-XXXXXX";
    const int out_fd = ::mkstemp(out_name);
    const int err_fd = ::mkstemp(err_name);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out_fd, 1);
        ::dup2(err_fd, 2);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kCommandSeconds);
    while (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(out_fd);
    ::close(err_fd);
    result.output = read_text(out_name);
    result.errors = read_text(err_name);
    ::unlink(out_name);
    ::unlink(err_name);
    result.exit_code = pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool tool_exists(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

bool pillow_available() {
    static const bool available =
        tool_exists("/usr/bin/python3") &&
        run_command({"/usr/bin/python3", "-c", "import PIL.Image"}).exit_code == 0;
    return available;
}

PillowImage pillow_read(const std::string& path) {
    static const char* kScript =
        "import sys, warnings\n"
        "warnings.simplefilter('error')\n"
        "warnings.simplefilter('ignore', ResourceWarning)\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1]); im.load()\n"
        "open(sys.argv[2], 'wb').write(im.tobytes())\n"
        "pal = im.getpalette() if im.mode == 'P' else None\n"
        "open(sys.argv[2] + '.pal', 'wb').write(bytes(pal or []))\n"
        "print(im.mode, im.size[0], im.size[1])\n";
    PillowImage image;
    const std::string raw = path + ".pillow";
    CommandResult r = run_command({"/usr/bin/python3", "-c", kScript, path, raw});
    if (r.exit_code != 0) {
        image.error = r.errors;
        return image;
    }
    std::istringstream line(r.output);
    line >> image.mode >> image.width >> image.height;
    image.bytes = read_file(raw);
    image.palette = read_file(raw + ".pal");
    ::unlink(raw.c_str());
    ::unlink((raw + ".pal").c_str());
    image.ok = true;
    return image;
}

std::string unexpected_libtiff_warnings(const std::string& errors) {
    static const char* kExpected[] = {
        "Unknown field with tag 317 (0x13d)",    "Unknown field with tag 37458 (0x9252)",
        "Unknown field with tag 37459 (0x9253)", "Unknown field with tag 37460 (0x9254)",
        "Unknown field with tag 37461 (0x9255)", "contains null byte in value",
    };
    std::istringstream in(errors);
    std::string line, rest;
    while (std::getline(in, line)) {
        bool expected = false;
        for (const char* e : kExpected)
            expected = expected || line.find(e) != std::string::npos;
        if (!expected && !line.empty())
            rest += line + "\n";
    }
    return rest;
}

bool imagemagick_available() {
    return tool_exists("/usr/bin/convert");
}

MagickRaw imagemagick_raw(const std::string& path, const std::string& map, int depth) {
    MagickRaw raw;
    const std::string out = path + ".magick";
    CommandResult r = run_command({"/usr/bin/convert", path, "-depth", std::to_string(depth),
                                   "-endian", "LSB", map + ":" + out});
    raw.errors = r.errors;
    raw.ok = r.exit_code == 0;
    raw.bytes = read_file(out);
    ::unlink(out.c_str());
    return raw;
}

Pnm parse_pnm(const std::string& bytes) {
    Pnm pnm;
    std::istringstream in(bytes);
    std::string magic;
    uint32_t max_value = 0;
    in >> magic >> pnm.width >> pnm.height >> max_value;
    if ((magic != "P5" && magic != "P6") || max_value != 255)
        return pnm;
    in.get();
    pnm.channels = magic == "P6" ? 3 : 1;
    const size_t size = size_t{pnm.width} * pnm.height * pnm.channels;
    pnm.pixels.resize(size);
    in.read(reinterpret_cast<char*>(pnm.pixels.data()), static_cast<std::streamsize>(size));
    pnm.ok = static_cast<size_t>(in.gcount()) == size;
    return pnm;
}

WriterTest::WriterTest() {
    m_system.seal();
    reset_writer_state();
    set_write_function(nullptr);
    platform::set_free_space_provider(nullptr);
}

WriterTest::~WriterTest() {
    reset_writer_state();
    set_write_function(nullptr);
    platform::set_free_space_provider(nullptr);
}

std::vector<std::string> WriterTest::leftovers(const std::vector<std::string>& outputs) const {
    std::vector<std::string> names;
    // Outputs land in the scratch folder the tests name; staging folders
    // would be left in the user folder.
    for (const std::string& folder : {m_system.scratch_path(), m_system.user_path()}) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        while (dirent* e = ::readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || std::find(outputs.begin(), outputs.end(), name) != outputs.end())
                continue;
            names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

}  // namespace fileformat::fixture
