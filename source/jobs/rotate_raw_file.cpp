#include "source/jobs/rotate_raw_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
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
#include "source/twain/common/common_helpers.h"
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

// rows rows of row_bytes bytes each, stride bytes apart in memory.
bool write_rows(int fd, const uint8_t* data, size_t stride, size_t row_bytes, int rows) {
    if (stride == row_bytes)
        return write_all(fd, data, row_bytes * static_cast<size_t>(rows));
    constexpr int kBatch = 256;
    iovec pieces[kBatch];
    for (int first = 0; first < rows; first += kBatch) {
        const int count = std::min(kBatch, rows - first);
        for (int i = 0; i < count; ++i)
            pieces[i] = iovec{const_cast<uint8_t*>(data + static_cast<size_t>(first + i) * stride), row_bytes};
        ssize_t done = ::writev(fd, pieces, count);
        if (done < 0 && errno != EINTR)
            return false;
        // What a short write left is written row by row.
        size_t written = done > 0 ? static_cast<size_t>(done) : 0;
        for (int i = 0; i < count; ++i) {
            const size_t skip = std::min(written, row_bytes);
            written -= skip;
            if (skip < row_bytes && !write_all(fd, static_cast<const uint8_t*>(pieces[i].iov_base) + skip, row_bytes - skip))
                return false;
        }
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

template <int Bytes>
uint32_t load_sample(const uint8_t* p) {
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

bool read_all_at(int fd, uint8_t* data, size_t bytes, off_t offset) {
    while (bytes > 0) {
        const ssize_t done = ::pread(fd, data, bytes, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        bytes -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

// A swapped band writes each of its output rows a little at a time, so
// it touches every page of its block over and over; with large pages
// those touches stay within the address translation cache.
void advise_huge_pages(void* data, uint64_t bytes) {
    constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kHugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

namespace aligned_turn {

enum class Sample : uint8_t { kWhite, kCopy, kBlend };

// How one target row or column samples the source along the one source
// axis it decides. A pixel is white when either of its two plans is, a
// copy of one source pixel when either is a copy, else a blend.
struct AxisPlan {
    int source;     // the source row or column read
    Sample sample;
    bool half;      // a blend midway to the next source row or column
};

// Target columns begin .. end - 1 that share one plan but for the source.
struct Run {
    int begin;
    int end;
    Sample sample;
    bool half;
};

// Target rows first .. last - 1 and the rectangle of the source they read
// (rows and columns low .. high; none when low > high).
struct Band {
    int first;
    int last;
    int row_low;
    int row_high;
    int column_low;
    int column_high;
    bool reads() const { return row_low <= row_high && column_low <= column_high; }
    size_t stride(int bytes_per_pixel) const {
        return static_cast<size_t>(column_high - column_low + 1) * static_cast<size_t>(bytes_per_pixel);
    }
    size_t bytes(int bytes_per_pixel) const {
        return reads() ? static_cast<size_t>(row_high - row_low + 1) * stride(bytes_per_pixel) : 0;
    }
};

// Output rows of a band that is not swapped: they and the source rows they
// read (one more) stay in the second-level cache between read and write.
constexpr int kTileRows = 32;
// A swapped band fills its target columns in groups of kTileColumns from a
// chunk of at most kChunkRows source rows (a group reads one row more than
// it has columns at scale 1). The rows of the chunk it crosses stay in the
// first-level cache from one target row to the next.
constexpr int kTileColumns = 64;
constexpr int kChunkRows = 72;
constexpr size_t kLine = 64;  // bytes in a cache line

// Source points of a turn by whole quarters fall on pixel centres or
// midway between two or four of them, where bilinear weights are 0, 1/2
// or 1/4 and the rounded blend is an exact integer mean. Pixel x of the
// run reads at base + offsets[x]; its neighbour along the row's source
// axis lies row_step further on, along the column's column_step.
template <int Bytes, int Samples, bool RowHalf, bool ColumnHalf>
void blend_run(const uint8_t* base, const size_t* offsets, int count, size_t row_step, size_t column_step,
               int samples, uint8_t* out) {
    constexpr int kShift = int{RowHalf} + int{ColumnHalf};
    constexpr uint32_t kRound = kShift == 0 ? 0 : 1u << (kShift - 1);
    const int n = Samples != 0 ? Samples : samples;
    const size_t pixel = static_cast<size_t>(n) * Bytes;
    for (int i = 0; i < count; ++i, out += pixel) {
        const uint8_t* p = base + offsets[i];
        for (int k = 0; k < n; ++k) {
            const uint8_t* q = p + static_cast<size_t>(k) * Bytes;
            uint32_t v = load_sample<Bytes>(q);
            if constexpr (RowHalf)
                v += load_sample<Bytes>(q + row_step);
            if constexpr (ColumnHalf)
                v += load_sample<Bytes>(q + column_step);
            if constexpr (RowHalf && ColumnHalf)
                v += load_sample<Bytes>(q + row_step + column_step);
            store_sample<Bytes>(out + static_cast<size_t>(k) * Bytes, (v + kRound) >> kShift);
        }
    }
}

template <int Pixel>
void copy_run(const uint8_t* base, const size_t* offsets, int count, size_t bytes_per_pixel, uint8_t* out) {
    const size_t pixel = Pixel != 0 ? static_cast<size_t>(Pixel) : bytes_per_pixel;
    for (int i = 0; i < count; ++i, out += pixel)
        std::memcpy(out, base + offsets[i], pixel);
}

template <int Bytes, int Samples>
void blend_any(bool row_half, bool column_half, const uint8_t* base, const size_t* offsets, int count,
               size_t row_step, size_t column_step, int samples, uint8_t* out) {
    if (row_half && column_half)
        blend_run<Bytes, Samples, true, true>(base, offsets, count, row_step, column_step, samples, out);
    else if (row_half)
        blend_run<Bytes, Samples, true, false>(base, offsets, count, row_step, column_step, samples, out);
    else if (column_half)
        blend_run<Bytes, Samples, false, true>(base, offsets, count, row_step, column_step, samples, out);
    else
        blend_run<Bytes, Samples, false, false>(base, offsets, count, row_step, column_step, samples, out);
}

}  // namespace aligned_turn

// One call of RotateRawFileScaled: its files, blocks and progress window.
class FileRotation {
public:
    FileRotation(int width, int height, float angle, int orientation, int bytes_per_pixel, int* abortable,
                 BOOL bilinear, float scale, float x_divisor, float y_divisor, FileTurnProgress* progress)
        : m_width(width), m_height(height), m_angle(angle), m_orientation(orientation),
          m_bytes_per_pixel(bytes_per_pixel), m_abortable(abortable), m_bilinear(bilinear != FALSE),
          m_scale(scale), m_x_divisor(x_divisor), m_y_divisor(y_divisor), m_progress(progress) {}

    bool run(const std::string& source, const std::string& target);
    // The message a failed run leaves for its caller; 0 after success or Abort.
    int failure_text() const { return m_failure_text; }

private:
    // The progress goes out of sight before the caller tells of the failure.
    bool fail(int text_id) {
        if (m_progress_shown)
            m_progress->hide();
        m_failure_text = text_id;
        return false;
    }
    bool read_source_header(const std::string& source);
    bool reserve_target(const std::string& target);
    bool choose_budget();
    bool rotate_bands(HANDLE source);
    bool poll_row(int step, double steps);
    void plan_tile(int x0, int x1, int y0, int y1, int* first, int* last) const;
    const uint8_t* source_row(HANDLE source, int row) {
        const int slot = row - m_window_first;
        if (slot >= 0 && slot < m_window_count && m_slot_table[slot].row == row)
            return m_slot_table[slot].data;
        return read_spare_row(source, row);
    }
    const uint8_t* read_spare_row(HANDLE source, int row);

    // Where a target pixel samples the source, through the transform.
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
    NearestCell nearest_cell(int x, int y) const;
    BilinearCell bilinear_cell(int x, int y) const;

    // The kernels are chosen once per file: Pixel bytes (0: as the file
    // has), Bytes per sample and Samples per pixel (0: as the file has).
    template <int Pixel>
    void sample_nearest(int x0, int x1, int y, uint8_t* out, HANDLE source);
    template <int Bytes, int Samples>
    void sample_bilinear(int x0, int x1, int y, uint8_t* out, HANDLE source);
    void sample_row(int x0, int x1, int y, uint8_t* out, HANDLE source);

    // Turns by whole quarters and mirrors; see AxisPlan.
    bool plan_axes();
    void plan_bands();
    bool rotate_aligned(HANDLE source);
    bool rotate_band(int fd, const aligned_turn::Band& band);
    bool rotate_swapped_band(int fd, const aligned_turn::Band& band);
    bool load_strip(int fd, const aligned_turn::Band& band);
    void sample_aligned_row(int y, int x0, int x1, const aligned_turn::Band& band, uint8_t* out) const;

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
    // With cos or sin exactly 0 (turns by whole quarters, mirrors) the
    // source column depends on one target coordinate only and the source
    // row on the other; swapped: the column on the target row.
    bool m_swapped = false;
    std::vector<aligned_turn::AxisPlan> m_column_axis;  // per target column
    std::vector<aligned_turn::AxisPlan> m_row_axis;     // per target row
    std::vector<aligned_turn::Run> m_column_runs;
    std::vector<aligned_turn::Band> m_bands;
    std::vector<size_t> m_column_offsets;  // per target column, into the strip
    // The target columns that read the source, begin .. end - 1; ascend:
    // their source rows (swapped) or columns grow with the target column.
    int m_read_columns_begin = 0;
    int m_read_columns_end = 0;
    bool m_columns_ascend = true;
    int m_block_rows = 0;  // output rows of a band that is not swapped
    int m_chunk_rows = 0;  // source rows read at a time by a swapped band
    size_t m_output_stride = 0;  // bytes from one output row to the next in the block
    uint8_t* m_block = nullptr;  // output rows
    uint8_t* m_strip = nullptr;  // source rows, or a chunk of them
    FileTurnProgress* const m_progress;
    bool m_progress_shown = false;
    int m_failure_text = 0;
    int m_shown_percent = -1;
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
    if (need_kb >= kSlowReservationKb && m_progress_shown)
        m_progress->message(text::kTextDlgCheckSpace);
    if (!m_target.create(target) || !m_target.reserve(std::max(need_kb * 1024, m_target_size))) {
        m_target.discard();
        return fail(text::kTextDiskLow);
    }
    if (m_progress_shown)
        m_progress->message(text::kTextDlgJobInfoRotate);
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

FileRotation::NearestCell FileRotation::nearest_cell(int x, int y) const {
    NearestCell cell{};
    m_transform.MapNearest(m_sample_x[static_cast<size_t>(x)], m_sample_y[static_cast<size_t>(y)], &cell.sx,
                           &cell.sy);
    return cell;
}

FileRotation::BilinearCell FileRotation::bilinear_cell(int x, int y) const {
    BilinearCell cell{};
    m_transform.MapBilinear(m_sample_x[static_cast<size_t>(x)], m_sample_y[static_cast<size_t>(y)], &cell.ix,
                            &cell.iy, &cell.fx, &cell.fy);
    return cell;
}

template <int Pixel>
void FileRotation::sample_nearest(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    const size_t bpp = Pixel != 0 ? static_cast<size_t>(Pixel) : static_cast<size_t>(m_bytes_per_pixel);
    for (int x = x0; x < x1; ++x, out += bpp) {
        NearestCell c = nearest_cell(x, y);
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

// Each sample interpolates whole: a 16-bit sample is one value, not two
// bytes blended apart.
template <int Bytes, int Samples>
void FileRotation::sample_bilinear(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    constexpr int kMaxSamples = 8;
    const size_t bpp = static_cast<size_t>(m_bytes_per_pixel);
    const int samples = Samples != 0 ? Samples : m_bytes_per_pixel / Bytes;
    for (int x = x0; x < x1; ++x, out += bpp) {
        const BilinearCell c = bilinear_cell(x, y);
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
            top_left[k] = load_sample<Bytes>(upper + k * Bytes);
            top_right[k] = load_sample<Bytes>(upper + bpp + k * Bytes);
        }
        const uint8_t* lower = source_row(source, iy + 1) + static_cast<size_t>(ix) * bpp;
        // On whole or half pixels the formula below is exact in floating
        // point and equals these integer means, which cost a fraction of it.
        if ((fx == 0.0f || fx == 0.5f) && (fy == 0.0f || fy == 0.5f)) {
            for (int k = 0; k < samples; ++k) {
                uint32_t v = top_left[k];
                if (fx != 0.0f && fy != 0.0f)
                    v = (v + top_right[k] + load_sample<Bytes>(lower + k * Bytes) +
                         load_sample<Bytes>(lower + bpp + k * Bytes) + 2) >> 2;
                else if (fx != 0.0f)
                    v = (v + top_right[k] + 1) >> 1;
                else if (fy != 0.0f)
                    v = (v + load_sample<Bytes>(lower + k * Bytes) + 1) >> 1;
                store_sample<Bytes>(out + k * Bytes, v);
            }
            continue;
        }
        const float left_weight = 1.0f - fx;
        const float top_weight = 1.0f - fy;
        for (int k = 0; k < samples; ++k) {
            const auto bottom_left = static_cast<float>(load_sample<Bytes>(lower + k * Bytes));
            const auto bottom_right = static_cast<float>(load_sample<Bytes>(lower + bpp + k * Bytes));
            const float value = top_weight * (static_cast<float>(top_left[k]) * left_weight +
                                              static_cast<float>(top_right[k]) * fx) +
                                fy * (bottom_left * left_weight + bottom_right * fx) + 0.5f;
            store_sample<Bytes>(out + k * Bytes, static_cast<uint32_t>(value));
        }
    }
}

void FileRotation::sample_row(int x0, int x1, int y, uint8_t* out, HANDLE source) {
    if (!m_bilinear) {
        switch (m_bytes_per_pixel) {
        case 1: return sample_nearest<1>(x0, x1, y, out, source);
        case 2: return sample_nearest<2>(x0, x1, y, out, source);
        case 3: return sample_nearest<3>(x0, x1, y, out, source);
        case 6: return sample_nearest<6>(x0, x1, y, out, source);
        default: return sample_nearest<0>(x0, x1, y, out, source);
        }
    }
    const int samples = m_bytes_per_pixel / m_sample_bytes;
    if (m_sample_bytes == 1 && samples == 3)
        sample_bilinear<1, 3>(x0, x1, y, out, source);
    else if (m_sample_bytes == 1 && samples == 1)
        sample_bilinear<1, 1>(x0, x1, y, out, source);
    else if (m_sample_bytes == 2 && samples == 3)
        sample_bilinear<2, 3>(x0, x1, y, out, source);
    else if (m_sample_bytes == 2)
        sample_bilinear<2, 0>(x0, x1, y, out, source);
    else
        sample_bilinear<1, 0>(x0, x1, y, out, source);
}

bool FileRotation::rotate_bands(HANDLE source) {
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

    const int tiles_per_band = (m_width + m_tile_width - 1) / m_tile_width;
    const double steps = static_cast<double>(m_height) * tiles_per_band;
    int step = 0;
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
                if (!poll_row(step++, steps))
                    return false;
                uint8_t* out = m_band_buffer + static_cast<size_t>(y - y0) * static_cast<size_t>(m_target_row_bytes) +
                               static_cast<size_t>(x0) * static_cast<size_t>(m_bytes_per_pixel);
                sample_row(x0, x1, y, out, source);
            }
        }
        const size_t band_bytes = static_cast<size_t>(y1 - y0) * static_cast<size_t>(m_target_row_bytes);
        if (!write_all(m_target.fd(), m_band_buffer, band_bytes))
            return fail(text::kTextMsgErrorWriteFile);
    }
    return true;
}

// Abort and progress: step of steps is done. False on Abort.
bool FileRotation::poll_row(int step, double steps) {
    if (m_abortable != nullptr && *m_abortable != 0 && m_progress != nullptr && m_progress->aborted())
        return false;
    const int percent = static_cast<int>((step + 1) * 100.0 / steps);
    if (percent != m_shown_percent && m_progress_shown) {
        m_progress->percent(percent);
        m_shown_percent = percent;
    }
    return true;
}

// The plans give the very values the transform gives per pixel: with cos
// or sin exactly 0 the products that mix the axes are exactly 0. False
// when the turn is not by whole quarters.
bool FileRotation::plan_axes() {
    using aligned_turn::AxisPlan;
    using aligned_turn::Sample;
    m_swapped = m_transform.cos_angle() == 0.0f;
    if (m_transform.cos_angle() != 0.0f && m_transform.sin_angle() != 0.0f)
        return false;
    bool exact = true;
    auto plan = [&](int px, int py, bool source_column) {
        int sx = 0;
        int sy = 0;
        int ix = 0;
        int iy = 0;
        float fx = 0.0f;
        float fy = 0.0f;
        m_transform.MapNearest(px, py, &sx, &sy);
        m_transform.MapBilinear(px, py, &ix, &iy, &fx, &fy);
        const int size = source_column ? m_source_width : m_source_height;
        if (!m_bilinear) {
            const int s = source_column ? sx : sy;
            if (s < -1 || s > size)
                return AxisPlan{0, Sample::kWhite, false};
            return AxisPlan{std::clamp(s, 0, size - 1), Sample::kCopy, false};
        }
        const int cell = source_column ? ix : iy;
        const float fraction = source_column ? fx : fy;
        if (fraction != 0.0f && fraction != 0.5f)
            exact = false;
        if (cell < -1 || cell >= size)
            return AxisPlan{0, Sample::kWhite, false};
        if (cell < 0 || cell + 1 >= size)
            return AxisPlan{std::max(cell, 0), Sample::kCopy, false};
        return AxisPlan{cell, Sample::kBlend, fraction != 0.0f};
    };
    m_column_axis.resize(static_cast<size_t>(m_width));
    m_row_axis.resize(static_cast<size_t>(m_height));
    for (int x = 0; x < m_width; ++x)
        m_column_axis[static_cast<size_t>(x)] = plan(m_sample_x[static_cast<size_t>(x)], m_sample_y[0], !m_swapped);
    for (int y = 0; y < m_height; ++y)
        m_row_axis[static_cast<size_t>(y)] = plan(m_sample_x[0], m_sample_y[static_cast<size_t>(y)], m_swapped);
    // The columns that read lie together, their sources in one order, so
    // that a band can read the source front to back.
    m_read_columns_begin = 0;
    while (m_read_columns_begin < m_width &&
           m_column_axis[static_cast<size_t>(m_read_columns_begin)].sample == Sample::kWhite)
        ++m_read_columns_begin;
    m_read_columns_end = m_width;
    while (m_read_columns_end > m_read_columns_begin &&
           m_column_axis[static_cast<size_t>(m_read_columns_end - 1)].sample == Sample::kWhite)
        --m_read_columns_end;
    m_columns_ascend = m_read_columns_end - m_read_columns_begin < 2 ||
                       m_column_axis[static_cast<size_t>(m_read_columns_begin)].source <=
                           m_column_axis[static_cast<size_t>(m_read_columns_end - 1)].source;
    for (int x = m_read_columns_begin + 1; x < m_read_columns_end; ++x) {
        const AxisPlan& before = m_column_axis[static_cast<size_t>(x - 1)];
        const AxisPlan& here = m_column_axis[static_cast<size_t>(x)];
        if (here.sample == Sample::kWhite || (m_columns_ascend ? here.source < before.source : here.source > before.source))
            exact = false;
    }
    m_column_runs.clear();
    for (int x = 0; x < m_width; ++x) {
        const AxisPlan& p = m_column_axis[static_cast<size_t>(x)];
        if (!m_column_runs.empty() && m_column_runs.back().sample == p.sample && m_column_runs.back().half == p.half)
            m_column_runs.back().end = x + 1;
        else
            m_column_runs.push_back(aligned_turn::Run{x, x + 1, p.sample, p.half});
    }
    return exact;
}

// Bands of target rows that fit the budget. A band of a swapped turn
// keeps all its output rows and reads the source in file order, a chunk
// of rows at a time, each chunk only as wide as the band's source columns;
// otherwise a band is one block of output rows and the source rows it
// needs. Either way each band reads its part of the source once.
void FileRotation::plan_bands() {
    using aligned_turn::Sample;
    const uint64_t row_bytes = static_cast<uint64_t>(m_target_row_bytes);
    const auto bpp = m_bytes_per_pixel;
    const uint64_t source_row_bytes = uint64_t{static_cast<uint32_t>(m_source_width)} * static_cast<uint32_t>(bpp);
    m_block_rows = static_cast<int>(std::clamp<uint64_t>(m_budget / 2 / row_bytes, 1, aligned_turn::kTileRows));
    // A swapped band's rows start on cache lines, so that its groups of
    // columns fill whole lines and never share one.
    m_output_stride = m_swapped ? (static_cast<size_t>(row_bytes) + aligned_turn::kLine - 1) / aligned_turn::kLine *
                                      aligned_turn::kLine
                                : static_cast<size_t>(row_bytes);
    m_chunk_rows = static_cast<int>(std::clamp<uint64_t>(m_budget / 4 / source_row_bytes, 2, aligned_turn::kChunkRows));
    // What the column plans read along their source axis, for every band.
    int fixed_low = std::numeric_limits<int>::max();
    int fixed_high = -1;
    for (const aligned_turn::AxisPlan& p : m_column_axis) {
        if (p.sample == Sample::kWhite)
            continue;
        fixed_low = std::min(fixed_low, p.source);
        fixed_high = std::max(fixed_high, p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0));
    }
    auto band_of = [&](int first, int last, int low, int high) {
        return m_swapped ? aligned_turn::Band{first, last, fixed_low, fixed_high, low, high}
                         : aligned_turn::Band{first, last, low, high, fixed_low, fixed_high};
    };
    auto too_big = [&](const aligned_turn::Band& band) {
        if (m_swapped)
            return static_cast<uint64_t>(band.last - band.first) * m_output_stride +
                       static_cast<uint64_t>(m_chunk_rows) * band.stride(bpp) >
                   m_budget;
        return band.last - band.first > m_block_rows ||
               uint64_t{static_cast<uint32_t>(m_block_rows)} * row_bytes + band.bytes(bpp) > m_budget;
    };
    m_bands.clear();
    int first = 0;
    int low = std::numeric_limits<int>::max();
    int high = -1;
    for (int y = 0; y < m_height; ++y) {
        const aligned_turn::AxisPlan& p = m_row_axis[static_cast<size_t>(y)];
        int row_low = low;
        int row_high = high;
        if (p.sample != Sample::kWhite) {
            row_low = p.source;
            row_high = p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0);
        }
        if (y > first && too_big(band_of(first, y + 1, std::min(low, row_low), std::max(high, row_high)))) {
            m_bands.push_back(band_of(first, y, low, high));
            first = y;
            low = std::numeric_limits<int>::max();
            high = -1;
        }
        if (p.sample != Sample::kWhite) {
            low = std::min(low, row_low);
            high = std::max(high, row_high);
        }
    }
    m_bands.push_back(band_of(first, m_height, low, high));
}

// Source rows row_low .. row_high of the band, columns column_low ..
// column_high, packed at the band's stride.
bool FileRotation::load_strip(int fd, const aligned_turn::Band& band) {
    const size_t stride = band.stride(m_bytes_per_pixel);
    const size_t row_bytes = static_cast<size_t>(m_row_bytes);
    const auto row_offset = [&](int row) {
        return static_cast<off_t>(buffer_file::kHeaderSize + static_cast<uint64_t>(row) * row_bytes +
                                  static_cast<uint64_t>(band.column_low) * static_cast<uint64_t>(m_bytes_per_pixel));
    };
    if (stride == row_bytes)
        return read_all_at(fd, m_strip, band.bytes(m_bytes_per_pixel), row_offset(band.row_low));
    for (int row = band.row_low; row <= band.row_high; ++row) {
        if (!read_all_at(fd, m_strip + static_cast<size_t>(row - band.row_low) * stride, stride, row_offset(row)))
            return false;
    }
    return true;
}

void FileRotation::sample_aligned_row(int y, int x0, int x1, const aligned_turn::Band& band, uint8_t* out) const {
    using aligned_turn::Sample;
    const size_t bpp = static_cast<size_t>(m_bytes_per_pixel);
    const aligned_turn::AxisPlan& row = m_row_axis[static_cast<size_t>(y)];
    if (!band.reads() || row.sample == Sample::kWhite) {
        std::memset(out, 255, static_cast<size_t>(x1 - x0) * bpp);
        return;
    }
    const size_t stride = band.stride(m_bytes_per_pixel);
    const uint8_t* base = m_swapped ? m_strip + static_cast<size_t>(row.source - band.column_low) * bpp
                                    : m_strip + static_cast<size_t>(row.source - band.row_low) * stride;
    const size_t row_step = m_swapped ? bpp : stride;
    const size_t column_step = m_swapped ? stride : bpp;
    const int samples = m_bytes_per_pixel / m_sample_bytes;
    auto run = std::partition_point(m_column_runs.begin(), m_column_runs.end(),
                                    [&](const aligned_turn::Run& r) { return r.end <= x0; });
    for (; run != m_column_runs.end() && run->begin < x1; ++run) {
        const int begin = std::max(run->begin, x0);
        const int count = std::min(run->end, x1) - begin;
        uint8_t* to = out + static_cast<size_t>(begin - x0) * bpp;
        const size_t* offsets = m_column_offsets.data() + begin;
        if (run->sample == Sample::kWhite) {
            std::memset(to, 255, static_cast<size_t>(count) * bpp);
            continue;
        }
        if (row.sample == Sample::kCopy || run->sample == Sample::kCopy) {
            switch (m_bytes_per_pixel) {
            case 1: aligned_turn::copy_run<1>(base, offsets, count, bpp, to); break;
            case 2: aligned_turn::copy_run<2>(base, offsets, count, bpp, to); break;
            case 3: aligned_turn::copy_run<3>(base, offsets, count, bpp, to); break;
            case 6: aligned_turn::copy_run<6>(base, offsets, count, bpp, to); break;
            default: aligned_turn::copy_run<0>(base, offsets, count, bpp, to); break;
            }
            continue;
        }
        const bool row_half = row.half;
        const bool column_half = run->half;
        if (m_sample_bytes == 1 && samples == 3)
            aligned_turn::blend_any<1, 3>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_sample_bytes == 1 && samples == 1)
            aligned_turn::blend_any<1, 1>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_sample_bytes == 2 && samples == 3)
            aligned_turn::blend_any<2, 3>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_sample_bytes == 2)
            aligned_turn::blend_any<2, 0>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else
            aligned_turn::blend_any<1, 0>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
    }
}

bool FileRotation::rotate_aligned(HANDLE source) {
    const int fd = platform::file_descriptor_of(source);
    if (fd < 0)
        return fail(text::kTextMsgErrorReadFile);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    plan_bands();
    const uint64_t row_bytes = static_cast<uint64_t>(m_target_row_bytes);
    uint64_t output_bytes = 0;
    uint64_t strip_bytes = 0;
    for (const aligned_turn::Band& band : m_bands) {
        if (m_swapped) {
            output_bytes = std::max(output_bytes, static_cast<uint64_t>(band.last - band.first) * m_output_stride);
            if (band.reads())
                strip_bytes = std::max(strip_bytes, static_cast<uint64_t>(m_chunk_rows) * band.stride(m_bytes_per_pixel));
        } else {
            output_bytes = uint64_t{static_cast<uint32_t>(m_block_rows)} * row_bytes;
            strip_bytes = std::max<uint64_t>(strip_bytes, band.bytes(m_bytes_per_pixel));
        }
    }
    if (strip_bytes + output_bytes + aligned_turn::kLine > std::numeric_limits<DWORD>::max())
        return fail(text::kTextMemoryLow);
    QMemory memory(static_cast<DWORD>(strip_bytes + output_bytes + aligned_turn::kLine), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (memory.GetData() == nullptr)
        return fail(text::kTextMemoryLow);
    const auto start = reinterpret_cast<uintptr_t>(memory.GetData());
    m_block = static_cast<uint8_t*>(memory.GetData()) + ((aligned_turn::kLine - start % aligned_turn::kLine) % aligned_turn::kLine);
    m_strip = m_block + output_bytes;
    advise_huge_pages(m_block, output_bytes);
    m_column_offsets.assign(static_cast<size_t>(m_width), 0);
    for (const aligned_turn::Band& band : m_bands) {
        if (!(m_swapped ? rotate_swapped_band(fd, band) : rotate_band(fd, band)))
            return false;
    }
    return true;
}

// Source rows in file order; each target row of the block walks along one
// or two of them.
bool FileRotation::rotate_band(int fd, const aligned_turn::Band& band) {
    for (int y = band.first; y < band.last; ++y) {
        if (!poll_row(y, m_height))
            return false;
    }
    if (band.reads()) {
        if (!load_strip(fd, band))
            return fail(text::kTextMsgErrorReadFile);
        for (int x = 0; x < m_width; ++x) {
            const aligned_turn::AxisPlan& p = m_column_axis[static_cast<size_t>(x)];
            if (p.sample != aligned_turn::Sample::kWhite)
                m_column_offsets[static_cast<size_t>(x)] =
                    static_cast<size_t>(p.source - band.column_low) * static_cast<size_t>(m_bytes_per_pixel);
        }
    }
    const size_t row_bytes = static_cast<size_t>(m_target_row_bytes);
    for (int y = band.first; y < band.last; ++y)
        sample_aligned_row(y, 0, m_width, band, m_block + static_cast<size_t>(y - band.first) * row_bytes);
    if (!write_all(m_target.fd(), m_block, static_cast<size_t>(band.last - band.first) * row_bytes))
        return fail(text::kTextMsgErrorWriteFile);
    return true;
}

// Target columns follow source rows. The band reads the source in file
// order, a chunk of rows at a time, and fills the columns those rows feed
// in every row of the band: the chunk stays in the cache while the target
// rows walk across it, and no source row is read twice for the band. The
// window is polled after each group of columns, which is a small share of
// the rows' work.
bool FileRotation::rotate_swapped_band(int fd, const aligned_turn::Band& band) {
    using aligned_turn::Sample;
    const size_t bpp = static_cast<size_t>(m_bytes_per_pixel);
    const size_t row_bytes = static_cast<size_t>(m_target_row_bytes);
    const int rows = band.last - band.first;
    if (!poll_row(band.first, m_height))
        return false;
    for (int y = band.first; y < band.last; ++y) {
        uint8_t* out = m_block + static_cast<size_t>(y - band.first) * m_output_stride;
        if (!band.reads() || m_row_axis[static_cast<size_t>(y)].sample == Sample::kWhite) {
            std::memset(out, 255, row_bytes);
            continue;
        }
        for (const aligned_turn::Run& run : m_column_runs) {
            if (run.sample == Sample::kWhite)
                std::memset(out + static_cast<size_t>(run.begin) * bpp, 255,
                            static_cast<size_t>(run.end - run.begin) * bpp);
        }
    }
    // The columns that read, in the order of the source rows they read.
    const int count = band.reads() ? m_read_columns_end - m_read_columns_begin : 0;
    auto column_at = [&](int i) { return m_columns_ascend ? m_read_columns_begin + i : m_read_columns_end - 1 - i; };
    auto need_high = [&](const aligned_turn::AxisPlan& p) {
        return p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0);
    };
    for (int i = 0; i < count;) {
        const int row_low = m_column_axis[static_cast<size_t>(column_at(i))].source;
        const int row_limit = row_low + m_chunk_rows - 1;
        int row_high = row_low;
        const int begin = i;
        const int group = column_at(begin) / aligned_turn::kTileColumns;
        while (i < count && column_at(i) / aligned_turn::kTileColumns == group) {
            const int high = need_high(m_column_axis[static_cast<size_t>(column_at(i))]);
            if (high > row_limit)
                break;
            row_high = std::max(row_high, high);
            ++i;
        }
        const int x0 = std::min(column_at(begin), column_at(i - 1));
        const int x1 = std::max(column_at(begin), column_at(i - 1)) + 1;
        const aligned_turn::Band chunk{band.first, band.last, row_low, row_high, band.column_low, band.column_high};
        if (!load_strip(fd, chunk))
            return fail(text::kTextMsgErrorReadFile);
        const size_t stride = chunk.stride(m_bytes_per_pixel);
        for (int x = x0; x < x1; ++x)
            m_column_offsets[static_cast<size_t>(x)] =
                static_cast<size_t>(m_column_axis[static_cast<size_t>(x)].source - row_low) * stride;
        for (int y = band.first; y < band.last; ++y)
            sample_aligned_row(y, x0, x1, chunk,
                               m_block + static_cast<size_t>(y - band.first) * m_output_stride + static_cast<size_t>(x0) * bpp);
        if (!poll_row(band.first + static_cast<int>(static_cast<int64_t>(rows) * i / count) - 1, m_height))
            return false;
    }
    if (!write_rows(m_target.fd(), m_block, m_output_stride, row_bytes, rows))
        return fail(text::kTextMsgErrorWriteFile);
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
    const bool aligned = plan_axes();

    const bool has_abort = m_abortable != nullptr && *m_abortable != 0;
    if (m_progress != nullptr && m_progress->open(has_abort)) {
        m_progress_shown = true;
        m_progress->message(text::kTextDlgJobInfoRotate);
    }

    if (!reserve_target(target_path) || !choose_budget())
        return false;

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
    if (!(aligned ? rotate_aligned(source.get()) : rotate_bands(source.get())))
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
                         float xDivisor, float yDivisor, FileTurnProgress* progress, int* failure_text) {
    FileRotation rotation(width, height, angle, orientationId, bytesPerPixel, abortable, bilinear, scale, xDivisor,
                          yDivisor, progress);
    const bool done = rotation.run(source, target);
    if (failure_text != nullptr)
        *failure_text = rotation.failure_text();
    return done ? TRUE : FALSE;
}

BOOL RotateRawFile(const std::string& source, const std::string& target, int width, int height, float angle,
                   int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear, FileTurnProgress* progress,
                   int* failure_text) {
    return RotateRawFileScaled(source, target, width, height, angle, orientationId, bytesPerPixel, abortable,
                               bilinear, 1.0f, 1.0f, 1.0f, progress, failure_text);
}
