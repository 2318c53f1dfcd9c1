#include "source/jobs/rotate_raw_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/win/files.h"
#include "platform/win/memory.h"
#include "platform/win/paths.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/rotate_transform.h"
#include "source/jobs/tone/q_memory.h"
#include "source/control/ventora_control.h"
#include "source/twain/app_startup.h"
#include "source/twain/common_helpers.h"
#include "source/twain/message_boxes.h"
#include "source/twain/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr uint64_t kMegabyte = 1024 * 1024;
// From this many kilobytes on, reserving the target takes long enough to
// say so in the progress window.
constexpr uint64_t kSlowReservationKb = 10240;
// The widest tile the loop works on. A turned tile reads one pixel from
// each of as many source rows as it is wide; kept this narrow, those rows'
// cache lines and pages stay cached from one target row to the next. The
// row window is still sized for the budget's tiles, which hold these.
constexpr int kCacheTileWidth = 64;

uint64_t g_memory_limit = 0;

struct FileHandleTraits {
    using Handle = HANDLE;
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static void close(HANDLE file) { platform::CloseHandle(file); }
};
using UniqueFile = platform::UniqueHandle<FileHandleTraits>;

uint64_t half_available_memory() {
    if (g_memory_limit != 0)
        return g_memory_limit;
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) / 2;
}

bool is_quarter_turn(int id) {
    return id == orientation_ids::kRotate90Cw || id == orientation_ids::kRotate90Ccw ||
           id == orientation_ids::kFlipHorizontalRotate90Cw || id == orientation_ids::kFlipHorizontalRotate90Ccw;
}

bool write_all(int fd, const uint8_t* data, size_t bytes) {
    while (bytes > 0) {
        const ssize_t done = ::write(fd, data, bytes);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        bytes -= static_cast<size_t>(done);
    }
    return true;
}

// The target as it is written: a hidden file beside the user's name,
// renamed over it only when it is complete and removed on every other
// outcome, so a failed or aborted turn never leaves a partial image under
// that name (nor destroys a file that was there before).
class PendingTarget {
public:
    ~PendingTarget() { discard(); }

    bool create(const std::string& target) {
        m_final = platform::normalize_path(target);
        const size_t slash = m_final.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : m_final.substr(0, slash);
        const std::string name = slash == std::string::npos ? m_final : m_final.substr(slash + 1);
        std::string pattern = folder + "/." + name + ".XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        m_fd.reset(fd);
        m_path = buffer.data();
        ::fchmod(fd, 0644);
        return true;
    }
    // Holds the space, so that the disk cannot fill up under the turn.
    bool reserve(uint64_t bytes) {
        return bytes <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
               ::posix_fallocate(m_fd.get(), 0, static_cast<off_t>(bytes)) == 0;
    }
    int fd() const { return m_fd.get(); }
    // The reservation beyond the image goes; then the image takes its name.
    bool commit(uint64_t size) {
        if (::ftruncate(m_fd.get(), static_cast<off_t>(size)) != 0)
            return false;
        m_fd.reset();
        if (::rename(m_path.c_str(), m_final.c_str()) != 0)
            return false;
        m_path.clear();
        return true;
    }
    void discard() {
        m_fd.reset();
        if (!m_path.empty())
            ::unlink(m_path.c_str());
        m_path.clear();
    }

private:
    platform::UniqueFd m_fd;
    std::string m_path;
    std::string m_final;
};

// One call of RotateRawFileScaled: its files, blocks and progress window.
class FileRotation {
public:
    FileRotation(int width, int height, float angle, int orientation, int bytes_per_pixel, int* abortable,
                 BOOL bilinear, float scale, float x_divisor, float y_divisor)
        : m_width(width), m_height(height), m_angle(angle), m_orientation(orientation),
          m_bytes_per_pixel(bytes_per_pixel), m_abortable(abortable), m_bilinear(bilinear != FALSE),
          m_scale(scale), m_x_divisor(x_divisor), m_y_divisor(y_divisor), m_status(GetControlWindow()) {}

    bool run(const std::string& source, const std::string& target);

private:
    bool fail(int text_id) {
        if (m_status_shown)
            m_status.Show(FALSE);
        ShowWarning(text_id);
        return false;
    }
    bool read_source_header(const std::string& source);
    bool reserve_target(const std::string& target);
    bool choose_budget();
    bool rotate_bands(HANDLE source);
    void plan_tile(int x0, int x1, int y0, int y1, int* first, int* last) const;
    const uint8_t* source_row(HANDLE source, int row) {
        const int slot = row - m_window_first;
        if (slot >= 0 && slot < m_window_count && m_slot_table[slot].row == row)
            return m_slot_table[slot].data;
        return read_spare_row(source, row);
    }
    const uint8_t* read_spare_row(HANDLE source, int row);

    // Where a target pixel samples the source: through the transform, or,
    // for turns by whole quarters and mirrors, from the axis tables.
    struct NearestCell {
        int sx;
        int sy;
    };
    struct BilinearCell {
        int ix;
        int iy;
        float fx;
        float fy;
    };
    template <bool Aligned>
    NearestCell nearest_cell(int x, int y) const;
    template <bool Aligned>
    BilinearCell bilinear_cell(int x, int y) const;
    void build_axis_tables();

    // The kernels are chosen once per file: Pixel bytes (0: as the file
    // has), Bytes per sample and Samples per pixel (0: as the file has).
    template <int Pixel, bool Aligned>
    void sample_nearest(int x0, int x1, int y, uint8_t* out, HANDLE source);
    template <int Bytes, int Samples, bool Aligned>
    void sample_bilinear(int x0, int x1, int y, uint8_t* out, HANDLE source);
    template <bool Aligned>
    void sample_row(int x0, int x1, int y, uint8_t* out, HANDLE source);

    const int m_width;
    const int m_height;
    const float m_angle;
    const int m_orientation;
    int m_bytes_per_pixel;
    int* const m_abortable;
    const bool m_bilinear;
    const float m_scale;
    float m_x_divisor;
    float m_y_divisor;

    BufferFileHeader m_header{};
    int m_sample_bytes = 1;
    int m_source_width = 0;
    int m_source_height = 0;
    int m_row_bytes = 0;
    int m_target_row_bytes = 0;
    uint64_t m_target_size = 0;

    uint64_t m_budget = 0;
    int m_band = 0;
    int m_tile_width = 0;
    int m_slots = 0;

    std::vector<int> m_sample_x;  // source sample column of each target column
    std::vector<int> m_sample_y;  // source sample row of each target row
    RowSlot* m_slot_table = nullptr;
    uint8_t* m_band_buffer = nullptr;
    std::vector<uint8_t> m_spare_row;
    int m_window_first = 0;
    int m_window_count = 0;

    CRotateTransform m_transform{1, 1, 0.0f, orientation_ids::kNormal};
    // With the turn by whole quarters (cos or sin exactly 0) the source
    // column depends on one target coordinate only and the source row on
    // the other; swapped: the column on the target row.
    struct AxisEntry {
        int nearest;
        int cell;
        float fraction;
    };
    bool m_aligned = false;
    bool m_swapped = false;
    std::vector<AxisEntry> m_column_axis;  // per target column
    std::vector<AxisEntry> m_row_axis;     // per target row
    CDlgStatu m_status;
    bool m_status_shown = false;
    PendingTarget m_target;
};

bool FileRotation::read_source_header(const std::string& source) {
    UniqueFile file(platform::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return fail(text::kTextMsgErrorOpenFile);
    uint8_t raw[buffer_file::kHeaderSize];
    DWORD done = 0;
    if (!platform::ReadFile(file.get(), raw, sizeof raw, &done, nullptr) || done != sizeof raw)
        return fail(text::kTextMsgErrorReadFile);
    m_header = buffer_file::decode(raw);
    if (m_header.bits_per_sample == 1 || m_header.pixel_type == buffer_file::kLineArt)
        return fail(text::kTextMsgErrorReadFile);
    m_sample_bytes = m_header.bits_per_sample > 8 ? 2 : 1;
    if (m_bytes_per_pixel == 0) {
        if (m_header.pixel_type == buffer_file::kRgb)
            m_bytes_per_pixel = 3 * m_sample_bytes;
        else if (m_header.pixel_type == buffer_file::kGrey)
            m_bytes_per_pixel = m_sample_bytes;
        else
            return fail(text::kTextMsgErrorReadFile);
    }
    // Every size the header gives is checked against the file and the
    // arithmetic before rows are read or blocks sized by it.
    DWORD high = 0;
    const DWORD low = platform::GetFileSize(file.get(), &high);
    const uint64_t file_size = (uint64_t{high} << 32) | low;
    uint64_t pixel_bytes = 0;
    if (m_bytes_per_pixel < 1 || m_bytes_per_pixel > 8 || m_bytes_per_pixel % m_sample_bytes != 0 ||
        !buffer_file::pixel_bytes(m_header, &pixel_bytes) || m_header.lines < 1 ||
        m_header.bytes_per_line < m_bytes_per_pixel || file_size < buffer_file::kHeaderSize ||
        file_size - buffer_file::kHeaderSize < pixel_bytes)
        return fail(text::kTextMsgErrorReadFile);
    m_source_width = m_header.bytes_per_line / m_bytes_per_pixel;
    m_source_height = m_header.lines;
    m_transform = CRotateTransform(m_source_width, m_source_height, m_angle, m_orientation);
    m_row_bytes = m_header.bytes_per_line;
    if (m_width < 1 || m_height < 1 || m_width > std::numeric_limits<int>::max() / m_bytes_per_pixel)
        return fail(text::kTextMsgErrorReadFile);
    m_target_row_bytes = m_width * m_bytes_per_pixel;
    m_target_size = buffer_file::kHeaderSize + uint64_t{static_cast<uint32_t>(m_target_row_bytes)} *
                                                   static_cast<uint32_t>(m_height);
    return true;
}

bool FileRotation::reserve_target(const std::string& target) {
    const auto need_kb = static_cast<uint64_t>(
        (static_cast<double>(m_height) * m_bytes_per_pixel * m_width + 44.0) * 1.1 / 1024.0);
    if (GetPathFreeKB(target.c_str()) < need_kb)
        return fail(text::kTextDiskLow);
    if (need_kb >= kSlowReservationKb && m_status_shown)
        m_status.SetMessageId(text::kTextDlgCheckSpace);
    if (!m_target.create(target) || !m_target.reserve(std::max(need_kb * 1024, m_target_size))) {
        m_target.discard();
        return fail(text::kTextDiskLow);
    }
    if (m_status_shown)
        m_status.SetMessageId(text::kTextDlgJobInfoRotate);
    return true;
}

bool FileRotation::choose_budget() {
    const double whole = static_cast<double>(m_row_bytes) * m_source_height * 1.4;
    m_budget = std::min<uint64_t>(half_available_memory(), static_cast<uint64_t>(whole));
    // The memory layer sizes blocks in 32 bits.
    m_budget = std::min<uint64_t>(m_budget, std::numeric_limits<uint32_t>::max());
    while (m_budget > 0) {
        HGLOBAL trial = platform::GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(m_budget));
        if (trial != nullptr) {
            platform::GlobalFree(trial);
            break;
        }
        m_budget = m_budget > kMegabyte ? m_budget - kMegabyte : 0;
    }
    if (m_budget == 0)
        return fail(text::kTextMemoryLow);
    const double per_row =
        static_cast<double>(m_row_bytes) * 1.6 * m_y_divisor / m_scale + static_cast<double>(m_target_row_bytes);
    const double band = static_cast<double>(m_budget) / per_row;
    if (!(band >= 2.0))
        return fail(text::kTextMemoryLow);
    m_band = band > m_height ? m_height + 1 : static_cast<int>(band);
    if (m_height < m_band) {
        m_band = m_height;
        m_tile_width = m_width;
    } else {
        m_tile_width = std::min(m_band, m_width);
    }
    const double m = std::max(static_cast<double>(m_scale) * m_band / m_x_divisor,
                              static_cast<double>(m_scale) * m_tile_width / m_y_divisor);
    const double wanted = std::ceil(m * 1.5 + (m_bilinear ? 2.0 : 0.0));
    int slots = wanted >= m_source_height ? m_source_height : static_cast<int>(wanted);
    // The rows a tile needs must fit the window whatever the angle: the
    // widest span over all tiles sets the floor.
    for (int y0 = 0; y0 < m_height; y0 += m_band) {
        const int y1 = std::min(y0 + m_band, m_height);
        for (int x0 = 0; x0 < m_width; x0 += m_tile_width) {
            int first = 0;
            int last = 0;
            plan_tile(x0, std::min(x0 + m_tile_width, m_width), y0, y1, &first, &last);
            first = std::max(first, 0);
            last = std::min(last, m_source_height - 1);
            if (last >= first)
                slots = std::max(slots, last - first + 1);
        }
    }
    m_slots = std::clamp(slots, 1, m_source_height);
    m_tile_width = std::min(m_tile_width, kCacheTileWidth);
    return true;
}

// The smallest and largest source row the tile's corners sample, with a
// row to spare on each side (two for bilinear sampling, which also reads
// the row below).
void FileRotation::plan_tile(int x0, int x1, int y0, int y1, int* first, int* last) const {
    const CRotateTransform& transform = m_transform;
    const int xs[2] = {m_sample_x[static_cast<size_t>(x0)], m_sample_x[static_cast<size_t>(x1 - 1)]};
    const int ys[2] = {m_sample_y[static_cast<size_t>(y0)], m_sample_y[static_cast<size_t>(y1 - 1)]};
    int low = std::numeric_limits<int>::max();
    int high = std::numeric_limits<int>::min();
    for (int px : xs) {
        for (int py : ys) {
            int sx = 0;
            int sy = 0;
            transform.MapNearest(px, py, &sx, &sy);
            low = std::min(low, sy);
            high = std::max(high, sy);
        }
    }
    const int margin = m_bilinear ? 2 : 1;
    *first = low - margin;
    *last = high + margin;
}

// A row outside the window (the tile plan rounds differently from a pixel)
// is read on its own rather than taken from a wrong slot.
const uint8_t* FileRotation::read_spare_row(HANDLE source, int row) {
    if (!ReadRawFileRow(source, row, m_spare_row.data(), m_row_bytes))
        std::memset(m_spare_row.data(), 255, m_spare_row.size());
    return m_spare_row.data();
}

template <bool Aligned>
FileRotation::NearestCell FileRotation::nearest_cell(int x, int y) const {
    if constexpr (Aligned) {
        const AxisEntry& column = m_column_axis[static_cast<size_t>(x)];
        const AxisEntry& row = m_row_axis[static_cast<size_t>(y)];
        return m_swapped ? NearestCell{row.nearest, column.nearest} : NearestCell{column.nearest, row.nearest};
    }
    NearestCell cell{};
    m_transform.MapNearest(m_sample_x[static_cast<size_t>(x)], m_sample_y[static_cast<size_t>(y)], &cell.sx,
                           &cell.sy);
    return cell;
}

template <bool Aligned>
FileRotation::BilinearCell FileRotation::bilinear_cell(int x, int y) const {
    if constexpr (Aligned) {
        const AxisEntry& column = m_column_axis[static_cast<size_t>(x)];
        const AxisEntry& row = m_row_axis[static_cast<size_t>(y)];
        return m_swapped ? BilinearCell{row.cell, column.cell, row.fraction, column.fraction}
                         : BilinearCell{column.cell, row.cell, column.fraction, row.fraction};
    }
    BilinearCell cell{};
    m_transform.MapBilinear(m_sample_x[static_cast<size_t>(x)], m_sample_y[static_cast<size_t>(y)], &cell.ix,
                            &cell.iy, &cell.fx, &cell.fy);
    return cell;
}

// With cos or sin exactly 0 the products that mix the axes are exactly 0,
// so the tables give the very values the transform gives per pixel.
void FileRotation::build_axis_tables() {
    m_aligned = m_transform.cos_angle() == 0.0f || m_transform.sin_angle() == 0.0f;
    m_swapped = m_transform.cos_angle() == 0.0f;
    if (!m_aligned)
        return;
    auto entries = [&](int px, int py, bool source_column) {
        int sx = 0;
        int sy = 0;
        int ix = 0;
        int iy = 0;
        float fx = 0.0f;
        float fy = 0.0f;
        m_transform.MapNearest(px, py, &sx, &sy);
        m_transform.MapBilinear(px, py, &ix, &iy, &fx, &fy);
        return source_column ? AxisEntry{sx, ix, fx} : AxisEntry{sy, iy, fy};
    };
    m_column_axis.resize(static_cast<size_t>(m_width));
    m_row_axis.resize(static_cast<size_t>(m_height));
    for (int x = 0; x < m_width; ++x)
        m_column_axis[static_cast<size_t>(x)] = entries(m_sample_x[static_cast<size_t>(x)], m_sample_y[0], !m_swapped);
    for (int y = 0; y < m_height; ++y)
        m_row_axis[static_cast<size_t>(y)] = entries(m_sample_x[0], m_sample_y[static_cast<size_t>(y)], m_swapped);
}

template <int Pixel, bool Aligned>
void FileRotation::sample_nearest(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    const size_t bpp = Pixel != 0 ? static_cast<size_t>(Pixel) : static_cast<size_t>(m_bytes_per_pixel);
    for (int x = x0; x < x1; ++x, out += bpp) {
        NearestCell c = nearest_cell<Aligned>(x, y);
        if (c.sx < -1 || c.sx > m_source_width || c.sy < -1 || c.sy > m_source_height) {
            std::memset(out, 255, bpp);
            continue;
        }
        // One pixel beyond an edge repeats the edge.
        c.sx = std::clamp(c.sx, 0, m_source_width - 1);
        c.sy = std::clamp(c.sy, 0, m_source_height - 1);
        std::memcpy(out, source_row(source, c.sy) + static_cast<size_t>(c.sx) * bpp, bpp);
    }
}

namespace {

template <int Bytes>
uint32_t sample_at(const uint8_t* p) {
    if constexpr (Bytes == 2)
        return p[0] | uint32_t{p[1]} << 8;  // 16-bit samples, low byte first
    else
        return p[0];
}

template <int Bytes>
void store_sample(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    if constexpr (Bytes == 2)
        p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Each sample interpolates whole: a 16-bit sample is one value, not two
// bytes blended apart.
template <int Bytes, int Samples, bool Aligned>
void FileRotation::sample_bilinear(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    constexpr int kMaxSamples = 8;
    const size_t bpp = static_cast<size_t>(m_bytes_per_pixel);
    const int samples = Samples != 0 ? Samples : m_bytes_per_pixel / Bytes;
    for (int x = x0; x < x1; ++x, out += bpp) {
        const BilinearCell c = bilinear_cell<Aligned>(x, y);
        const int ix = c.ix;
        const int iy = c.iy;
        const float fx = c.fx;
        const float fy = c.fy;
        if (ix < 0 || ix + 1 >= m_source_width || iy < 0 || iy + 1 >= m_source_height) {
            if (ix < -1 || ix >= m_source_width || iy < -1 || iy >= m_source_height) {
                std::memset(out, 255, bpp);
                continue;
            }
            const int cx = std::max(ix, 0);
            const int cy = std::max(iy, 0);
            std::memcpy(out, source_row(source, cy) + static_cast<size_t>(cx) * bpp, bpp);
            continue;
        }
        // The upper row may be the spare row, which the lower one reuses:
        // its samples are taken first.
        const uint8_t* upper = source_row(source, iy) + static_cast<size_t>(ix) * bpp;
        uint32_t top_left[kMaxSamples];
        uint32_t top_right[kMaxSamples];
        for (int k = 0; k < samples; ++k) {
            top_left[k] = sample_at<Bytes>(upper + k * Bytes);
            top_right[k] = sample_at<Bytes>(upper + bpp + k * Bytes);
        }
        const uint8_t* lower = source_row(source, iy + 1) + static_cast<size_t>(ix) * bpp;
        // Turns by whole quarters land on whole or half pixels. There the
        // formula below is exact in floating point and equals these integer
        // means, which cost a fraction of it.
        if ((fx == 0.0f || fx == 0.5f) && (fy == 0.0f || fy == 0.5f)) {
            for (int k = 0; k < samples; ++k) {
                uint32_t v = top_left[k];
                if (fx != 0.0f && fy != 0.0f)
                    v = (v + top_right[k] + sample_at<Bytes>(lower + k * Bytes) +
                         sample_at<Bytes>(lower + bpp + k * Bytes) + 2) >> 2;
                else if (fx != 0.0f)
                    v = (v + top_right[k] + 1) >> 1;
                else if (fy != 0.0f)
                    v = (v + sample_at<Bytes>(lower + k * Bytes) + 1) >> 1;
                store_sample<Bytes>(out + k * Bytes, v);
            }
            continue;
        }
        const float left_weight = 1.0f - fx;
        const float top_weight = 1.0f - fy;
        for (int k = 0; k < samples; ++k) {
            const auto bottom_left = static_cast<float>(sample_at<Bytes>(lower + k * Bytes));
            const auto bottom_right = static_cast<float>(sample_at<Bytes>(lower + bpp + k * Bytes));
            const float value = top_weight * (static_cast<float>(top_left[k]) * left_weight +
                                              static_cast<float>(top_right[k]) * fx) +
                                fy * (bottom_left * left_weight + bottom_right * fx) + 0.5f;
            store_sample<Bytes>(out + k * Bytes, static_cast<uint32_t>(value));
        }
    }
}

template <bool Aligned>
void FileRotation::sample_row(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    if (!m_bilinear) {
        switch (m_bytes_per_pixel) {
        case 1: return sample_nearest<1, Aligned>(x0, x1, y, out, source);
        case 2: return sample_nearest<2, Aligned>(x0, x1, y, out, source);
        case 3: return sample_nearest<3, Aligned>(x0, x1, y, out, source);
        case 6: return sample_nearest<6, Aligned>(x0, x1, y, out, source);
        default: return sample_nearest<0, Aligned>(x0, x1, y, out, source);
        }
    }
    const int samples = m_bytes_per_pixel / m_sample_bytes;
    if (m_sample_bytes == 1 && samples == 3)
        sample_bilinear<1, 3, Aligned>(x0, x1, y, out, source);
    else if (m_sample_bytes == 1 && samples == 1)
        sample_bilinear<1, 1, Aligned>(x0, x1, y, out, source);
    else if (m_sample_bytes == 2 && samples == 3)
        sample_bilinear<2, 3, Aligned>(x0, x1, y, out, source);
    else if (m_sample_bytes == 2)
        sample_bilinear<2, 0, Aligned>(x0, x1, y, out, source);
    else
        sample_bilinear<1, 0, Aligned>(x0, x1, y, out, source);
}

bool FileRotation::rotate_bands(HANDLE source) {
    const int tiles_per_band = (m_width + m_tile_width - 1) / m_tile_width;
    const double steps = static_cast<double>(m_height) * tiles_per_band;
    int step = 0;
    int shown_percent = -1;
    for (int y0 = 0; y0 < m_height; y0 += m_band) {
        const int y1 = std::min(y0 + m_band, m_height);
        for (int x0 = 0; x0 < m_width; x0 += m_tile_width) {
            const int x1 = std::min(x0 + m_tile_width, m_width);
            int first = 0;
            int last = 0;
            plan_tile(x0, x1, y0, y1, &first, &last);
            if (!LoadRowWindow(source, m_slot_table, m_slots, first, last, m_row_bytes, m_source_height))
                return fail(text::kTextMsgErrorReadFile);
            m_window_first = m_slot_table[0].row;
            m_window_count = 0;
            while (m_window_count < m_slots && m_slot_table[m_window_count].row == m_window_first + m_window_count)
                ++m_window_count;
            for (int y = y0; y < y1; ++y) {
                if (m_abortable != nullptr && *m_abortable != 0 && m_status.PollAbort())
                    return false;
                ++step;
                const int percent = static_cast<int>(step * 100.0 / steps);
                if (percent != shown_percent && m_status_shown) {
                    m_status.SetProgress(percent, TRUE);
                    shown_percent = percent;
                }
                uint8_t* out = m_band_buffer + static_cast<size_t>(y - y0) * static_cast<size_t>(m_target_row_bytes) +
                               static_cast<size_t>(x0) * static_cast<size_t>(m_bytes_per_pixel);
                if (m_aligned)
                    sample_row<true>(x0, x1, y, out, source);
                else
                    sample_row<false>(x0, x1, y, out, source);
            }
        }
        const size_t band_bytes = static_cast<size_t>(y1 - y0) * static_cast<size_t>(m_target_row_bytes);
        if (!write_all(m_target.fd(), m_band_buffer, band_bytes))
            return fail(text::kTextMsgErrorWriteFile);
    }
    return true;
}

bool FileRotation::run(const std::string& source_path, const std::string& target_path) {
    if (is_quarter_turn(m_orientation))
        std::swap(m_x_divisor, m_y_divisor);
    if (!(m_scale > 0.0f) || !(m_x_divisor > 0.0f) || !(m_y_divisor > 0.0f))
        return fail(text::kTextMsgErrorReadFile);
    if (!read_source_header(source_path))
        return false;

    const double offset_x =
        std::trunc((m_source_width - static_cast<double>(m_width) * m_scale / m_x_divisor + 0.5) / 2.0);
    const double offset_y =
        std::trunc((m_source_height - static_cast<double>(m_height) * m_scale / m_y_divisor + 0.5) / 2.0);
    m_sample_x.resize(static_cast<size_t>(m_width));
    m_sample_y.resize(static_cast<size_t>(m_height));
    for (int x = 0; x < m_width; ++x)
        m_sample_x[static_cast<size_t>(x)] =
            static_cast<int>(static_cast<double>(m_scale) * x / m_x_divisor + offset_x + 0.5);
    for (int y = 0; y < m_height; ++y)
        m_sample_y[static_cast<size_t>(y)] =
            static_cast<int>(static_cast<double>(m_scale) * y / m_y_divisor + offset_y + 0.5);
    build_axis_tables();

    const bool has_abort = m_abortable != nullptr && *m_abortable != 0;
    if (!has_abort)
        m_status.SetNoAbort(TRUE);
    if (m_status.Create(CDlgStatu::IDD)) {
        m_status.Show(TRUE);
        m_status_shown = true;
        m_status.SetMessageId(text::kTextDlgJobInfoRotate);
    }

    if (!reserve_target(target_path) || !choose_budget())
        return false;

    const uint64_t cache_bytes = uint64_t{static_cast<uint32_t>(m_slots)} * static_cast<uint32_t>(m_row_bytes);
    const uint64_t band_bytes = uint64_t{static_cast<uint32_t>(m_band)} * static_cast<uint32_t>(m_target_row_bytes);
    const uint64_t block_bytes = cache_bytes + band_bytes;
    const uint64_t table_bytes = uint64_t{static_cast<uint32_t>(m_slots)} * sizeof(RowSlot);
    if (block_bytes > std::numeric_limits<DWORD>::max() || table_bytes > std::numeric_limits<DWORD>::max())
        return fail(text::kTextMemoryLow);
    QMemory block(static_cast<DWORD>(block_bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    QMemory table(static_cast<DWORD>(table_bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (block.GetData() == nullptr || table.GetData() == nullptr)
        return fail(text::kTextMemoryLow);
    auto* cache = static_cast<uint8_t*>(block.GetData());
    m_slot_table = static_cast<RowSlot*>(table.GetData());
    for (int i = 0; i < m_slots; ++i)
        m_slot_table[i] = RowSlot{-1, cache + static_cast<size_t>(i) * static_cast<size_t>(m_row_bytes)};
    m_band_buffer = cache + cache_bytes;
    m_spare_row.assign(static_cast<size_t>(m_row_bytes), 0);

    UniqueFile source(platform::CreateFileA(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source)
        return fail(text::kTextMsgErrorOpenFile);
    // The target's header is the source's with the target's own size.
    BufferFileHeader header = m_header;
    header.bytes_per_line = m_target_row_bytes;
    header.lines = m_height;
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(header, raw);
    if (!write_all(m_target.fd(), raw, sizeof raw))
        return fail(text::kTextMsgErrorWriteFile);
    if (!rotate_bands(source.get()))
        return false;
    if (!m_target.commit(m_target_size))
        return fail(text::kTextMsgErrorWriteFile);
    if (m_abortable != nullptr)
        *m_abortable = 0;
    return true;
}

}  // namespace

namespace rotate_file {

void set_memory_limit_override(uint64_t bytes) { g_memory_limit = bytes; }

}  // namespace rotate_file

BOOL ReadRawFileRow(HANDLE file, int row, void* buffer, int rowBytes) {
    if (row < 0 || rowBytes <= 0)
        return FALSE;
    const uint64_t offset = buffer_file::kHeaderSize + uint64_t{static_cast<uint32_t>(row)} *
                                                           static_cast<uint32_t>(rowBytes);
    LONG high = static_cast<LONG>(offset >> 32);
    if (platform::SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        platform::GetLastError() != NO_ERROR)
        return FALSE;
    DWORD done = 0;
    return platform::ReadFile(file, buffer, static_cast<DWORD>(rowBytes), &done, nullptr) &&
           done == static_cast<DWORD>(rowBytes);
}

BOOL LoadRowWindow(HANDLE file, RowSlot* slots, int slotCount, int first, int last, int rowBytes, int rowCount) {
    if (slotCount <= 0 || last < 0 || first >= rowCount)
        return TRUE;
    first = std::max(first, 0);
    last = std::min(last, rowCount - 1);
    // The window never spans more rows than there are slots.
    last = std::min(last, first + slotCount - 1);
    if (last < first)
        return TRUE;
    const int count = last - first + 1;
    bool complete = true;
    auto read_into = [&](int slot, int row) {
        slots[slot].row = row;
        if (!ReadRawFileRow(file, row, slots[slot].data, rowBytes)) {
            slots[slot].row = -1;
            complete = false;
        }
    };
    int at_first = -1;
    int at_last = -1;
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].row == first && at_first < 0)
            at_first = i;
        if (slots[i].row == last && at_last < 0)
            at_last = i;
    }
    if (at_first >= 0) {
        // The run that starts with the first row moves to the front; the
        // rows after it are read.
        int run = 0;
        while (run < count && at_first + run < slotCount && slots[at_first + run].row == first + run)
            ++run;
        for (int j = 0; j < run; ++j)
            std::swap(slots[j], slots[at_first + j]);
        for (int j = run; j < count; ++j)
            read_into(j, first + j);
        return complete ? TRUE : FALSE;
    }
    if (at_last >= 0) {
        // The run that ends with the last row moves to the end of the
        // window; the rows before it are read from the bottom up.
        int run = 0;
        while (run < count && at_last - run >= 0 && slots[at_last - run].row == last - run)
            ++run;
        const int from = at_last - run + 1;
        const int to = count - run;
        if (to > from) {
            for (int j = run - 1; j >= 0; --j)
                std::swap(slots[to + j], slots[from + j]);
        } else {
            for (int j = 0; j < run; ++j)
                std::swap(slots[to + j], slots[from + j]);
        }
        for (int j = to - 1; j >= 0; --j)
            read_into(j, first + j);
        return complete ? TRUE : FALSE;
    }
    for (int j = 0; j < count; ++j)
        read_into(j, first + j);
    return complete ? TRUE : FALSE;
}

BOOL RotateRawFileScaled(const std::string& source, const std::string& target, int width, int height, float angle,
                         int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear, float scale,
                         float xDivisor, float yDivisor) {
    FileRotation rotation(width, height, angle, orientationId, bytesPerPixel, abortable, bilinear, scale, xDivisor,
                          yDivisor);
    return rotation.run(source, target) ? TRUE : FALSE;
}

BOOL RotateRawFile(const std::string& source, const std::string& target, int width, int height, float angle,
                   int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear) {
    return RotateRawFileScaled(source, target, width, height, angle, orientationId, bytesPerPixel, abortable,
                               bilinear, 1.0f, 1.0f, 1.0f);
}
