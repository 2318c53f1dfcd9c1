/*
 * Turns a raw image file by whole quarters, or mirrors it, band by band. One buffer, sized for the
 * largest band, holds the output rows followed by the source strip. Bands go to turn_swapped_band
 * when target columns follow source rows, otherwise to turn_band. Both load source rows with
 * load_strip, set m_column_offsets to match that strip and then let sample_aligned_row build
 * target rows, an order that has to be kept. Finished bands are written one after another, and the
 * first result other than kTurnDone ends the turn.
 */
#include "source/jobs/file_turn/aligned_turn.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/win/fd_io.h"
#include "platform/win/files.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/file_turn/aligned_kernels.h"
#include "source/jobs/file_turn/memory_budget.h"
#include "source/jobs/file_turn/raw_io.h"
#include "source/jobs/tone/q_memory.h"
#include "source/twain/text/text_ids.h"

namespace file_turn {
namespace {

// A strip lies wholly inside a source already checked against its size, so
// an early end of the file is as much a failure as a read error.
bool read_whole(int fd, uint8_t* data, size_t bytes, off_t offset) {
    return platform::read_fully_at(fd, data, bytes, offset).done == bytes;
}

}  // namespace

// Source rows row_low .. row_high of the band, columns column_low ..
// column_high, packed at the band's stride.
bool AlignedTurn::load_strip(int fd, const Band& band) {
    const size_t stride = band.stride(m_geometry.bytes_per_pixel);
    const size_t row_bytes = static_cast<size_t>(m_geometry.row_bytes);
    // File position of the band's first column in a source row, past the header. The row is
    // widened to 64 bits before multiplying, since the offset in a large image can exceed an int.
    const auto row_offset = [&](int row) {
        return static_cast<off_t>(buffer_file::kHeaderSize + static_cast<uint64_t>(row) * row_bytes +
                                  static_cast<uint64_t>(band.column_low) * static_cast<uint64_t>(m_geometry.bytes_per_pixel));
    };
    // Rows as wide as the file's own lie end to end, so one read fetches the band; a narrower band
    // needs one read per row to skip the columns beside it.
    if (stride == row_bytes)
        return read_whole(fd, m_strip, band.bytes(m_geometry.bytes_per_pixel), row_offset(band.row_low));
    for (int row = band.row_low; row <= band.row_high; ++row) {
        if (!read_whole(fd, m_strip + static_cast<size_t>(row - band.row_low) * stride, stride, row_offset(row)))
            return false;
    }
    return true;
}

// Builds columns x0 up to but not including x1 of target row y, with out pointing at column x0.
// The strip must already hold this very band, and m_column_offsets must be set for the columns
// that read, because both count from the band's first row and column.
void AlignedTurn::sample_aligned_row(int y, int x0, int x1, const Band& band, uint8_t* out) const {
    const size_t bpp = static_cast<size_t>(m_geometry.bytes_per_pixel);
    const AxisPlan& row = m_axes.row_axis[static_cast<size_t>(y)];
    if (!band.reads() || row.sample == Sample::kWhite) {
        // Bytes of 255 give white at either depth: two of them make the 16-bit sample 65535.
        std::memset(out, 255, static_cast<size_t>(x1 - x0) * bpp);
        return;
    }
    const size_t stride = band.stride(m_geometry.bytes_per_pixel);
    // In a swapped turn the target row picks a source column and the column offsets pick the
    // source row; otherwise it is the other way round. The two add up to one pixel address, and
    // the steps to the blend neighbours change places with them.
    const uint8_t* base = m_axes.swapped ? m_strip + static_cast<size_t>(row.source - band.column_low) * bpp
                                    : m_strip + static_cast<size_t>(row.source - band.row_low) * stride;
    const size_t row_step = m_axes.swapped ? bpp : stride;
    const size_t column_step = m_axes.swapped ? stride : bpp;
    const int samples = m_geometry.bytes_per_pixel / m_geometry.sample_bytes;
    // The runs are in column order without gaps, so the search finds the first one ending after
    // x0. Each is then cut to the range: a run 10..50 with x0 20 and x1 40 gives begin 20 and
    // count 20.
    auto run = std::partition_point(m_axes.column_runs.begin(), m_axes.column_runs.end(),
                                    [&](const Run& r) { return r.end <= x0; });
    for (; run != m_axes.column_runs.end() && run->begin < x1; ++run) {
        const int begin = std::max(run->begin, x0);
        const int count = std::min(run->end, x1) - begin;
        uint8_t* to = out + static_cast<size_t>(begin - x0) * bpp;
        const size_t* offsets = m_column_offsets.data() + begin;
        if (run->sample == Sample::kWhite) {
            std::memset(to, 255, static_cast<size_t>(count) * bpp);
            continue;
        }
        // plan_axes marks a bilinear position at the source's border as kCopy, as it lacks a
        // neighbour there. One such axis makes the pixel a plain copy, even if the other falls on
        // a half.
        if (row.sample == Sample::kCopy || run->sample == Sample::kCopy) {
            switch (m_geometry.bytes_per_pixel) {
            case 1: copy_run<1>(base, offsets, count, bpp, to); break;
            case 2: copy_run<2>(base, offsets, count, bpp, to); break;
            case 3: copy_run<3>(base, offsets, count, bpp, to); break;
            case 6: copy_run<6>(base, offsets, count, bpp, to); break;
            default: copy_run<0>(base, offsets, count, bpp, to); break;
            }
            continue;
        }
        const bool row_half = row.half;
        const bool column_half = run->half;
        // A template count of 0 makes the kernel take the number of samples at run time.
        if (m_geometry.sample_bytes == 1 && samples == 3)
            blend_any<1, 3>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_geometry.sample_bytes == 1 && samples == 1)
            blend_any<1, 1>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_geometry.sample_bytes == 2 && samples == 3)
            blend_any<2, 3>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else if (m_geometry.sample_bytes == 2)
            blend_any<2, 0>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
        else
            blend_any<1, 0>(row_half, column_half, base, offsets, count, row_step, column_step, samples, to);
    }
}

int AlignedTurn::run(HANDLE source, int target_fd) {
    m_target_fd = target_fd;
    const int fd = platform::file_descriptor_of(source);
    if (fd < 0)
        return text::kTextMsgErrorReadFile;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const uint64_t row_bytes = static_cast<uint64_t>(m_geometry.target_row_bytes);
    uint64_t output_bytes = 0;
    uint64_t strip_bytes = 0;
    // One buffer serves all bands, so each part takes its largest need. A swapped band holds at
    // most chunk_rows source rows at once, the others their whole strip.
    for (const Band& band : m_plan.bands) {
        if (m_axes.swapped) {
            output_bytes = std::max(output_bytes, static_cast<uint64_t>(band.last - band.first) * m_plan.output_stride);
            if (band.reads())
                strip_bytes = std::max(strip_bytes, static_cast<uint64_t>(m_plan.chunk_rows) * band.stride(m_geometry.bytes_per_pixel));
        } else {
            output_bytes = uint64_t{static_cast<uint32_t>(m_plan.block_rows)} * row_bytes;
            strip_bytes = std::max<uint64_t>(strip_bytes, band.bytes(m_geometry.bytes_per_pixel));
        }
    }
    // The size is passed as a DWORD, so the sum is checked before the cast could cut it. The extra
    // kLine leaves room to align the block.
    if (strip_bytes + output_bytes + kLine > std::numeric_limits<DWORD>::max())
        return text::kTextMemoryLow;
    QMemory memory(static_cast<DWORD>(strip_bytes + output_bytes + kLine), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (memory.GetData() == nullptr)
        return text::kTextMemoryLow;
    const auto start = reinterpret_cast<uintptr_t>(memory.GetData());
    // A start 16 bytes past a line boundary moves on by kLine - 16; the outer remainder leaves an
    // aligned start where it is.
    m_block = static_cast<uint8_t*>(memory.GetData()) + ((kLine - start % kLine) % kLine);
    m_strip = m_block + output_bytes;
    // A swapped band writes each of its output rows a little at a time, so
    // it touches every page of its block over and over.
    advise_huge_pages(m_block, output_bytes);
    m_column_offsets.assign(static_cast<size_t>(m_geometry.width), 0);
    // The writes are given no file position, so the order of the bands is the order of the rows in
    // the target.
    for (const Band& band : m_plan.bands) {
        const int result = m_axes.swapped ? turn_swapped_band(fd, band) : turn_band(fd, band);
        if (result != kTurnDone)
            return result;
    }
    return kTurnDone;
}

// Source rows in file order; each target row of the block walks along one
// or two of them.
int AlignedTurn::turn_band(int fd, const Band& band) {
    for (int y = band.first; y < band.last; ++y) {
        if (!m_progress.step(y, m_geometry.height))
            return kTurnAborted;
    }
    if (band.reads()) {
        if (!load_strip(fd, band))
            return text::kTextMsgErrorReadFile;
        // White columns keep their old offset, which is harmless because sample_aligned_row fills
        // white runs without reading offsets.
        for (int x = 0; x < m_geometry.width; ++x) {
            const AxisPlan& p = m_axes.column_axis[static_cast<size_t>(x)];
            if (p.sample != Sample::kWhite)
                m_column_offsets[static_cast<size_t>(x)] =
                    static_cast<size_t>(p.source - band.column_low) * static_cast<size_t>(m_geometry.bytes_per_pixel);
        }
    }
    const size_t row_bytes = static_cast<size_t>(m_geometry.target_row_bytes);
    for (int y = band.first; y < band.last; ++y)
        sample_aligned_row(y, 0, m_geometry.width, band, m_block + static_cast<size_t>(y - band.first) * row_bytes);
    if (platform::write_fully(m_target_fd, m_block, static_cast<size_t>(band.last - band.first) * row_bytes).error != 0)
        return text::kTextMsgErrorWriteFile;
    return kTurnDone;
}

// Target columns follow source rows. The band reads the source in file
// order, a chunk of rows at a time, and fills the columns those rows feed
// in every row of the band: the chunk stays in the cache while the target
// rows walk across it, and no source row is read twice for the band. The
// window is polled after each group of columns, which is a small share of
// the rows' work.
int AlignedTurn::turn_swapped_band(int fd, const Band& band) {
    const size_t bpp = static_cast<size_t>(m_geometry.bytes_per_pixel);
    const size_t row_bytes = static_cast<size_t>(m_geometry.target_row_bytes);
    const int rows = band.last - band.first;
    if (!m_progress.step(band.first, m_geometry.height))
        return kTurnAborted;
    // White rows and white column runs are filled first, because the chunk loop below visits only
    // the columns that read.
    for (int y = band.first; y < band.last; ++y) {
        uint8_t* out = m_block + static_cast<size_t>(y - band.first) * m_plan.output_stride;
        if (!band.reads() || m_axes.row_axis[static_cast<size_t>(y)].sample == Sample::kWhite) {
            std::memset(out, 255, row_bytes);
            continue;
        }
        for (const Run& run : m_axes.column_runs) {
            if (run.sample == Sample::kWhite)
                std::memset(out + static_cast<size_t>(run.begin) * bpp, 255,
                            static_cast<size_t>(run.end - run.begin) * bpp);
        }
    }
    // The columns that read, in the order of the source rows they read.
    const int count = band.reads() ? m_axes.read_columns_end - m_axes.read_columns_begin : 0;
    // Maps a place in source order to a target column: with reading columns 0..99 and descending
    // sources, i = 0 is column 99.
    auto column_at = [&](int i) { return m_axes.columns_ascend ? m_axes.read_columns_begin + i : m_axes.read_columns_end - 1 - i; };
    auto need_high = [&](const AxisPlan& p) {
        return p.source + (p.sample == Sample::kBlend && p.half ? 1 : 0);
    };
    for (int i = 0; i < count;) {
        const int row_low = m_axes.column_axis[static_cast<size_t>(column_at(i))].source;
        // plan_bands keeps chunk_rows at 2 or more, so the first column fits even when its blend
        // needs the next source row. That guarantees i advances in each pass.
        const int row_limit = row_low + m_plan.chunk_rows - 1;
        int row_high = row_low;
        const int begin = i;
        // A chunk also ends where the target columns enter another group of kTileColumns,
        // whichever direction they run in.
        const int group = column_at(begin) / kTileColumns;
        while (i < count && column_at(i) / kTileColumns == group) {
            const int high = need_high(m_axes.column_axis[static_cast<size_t>(column_at(i))]);
            if (high > row_limit)
                break;
            row_high = std::max(row_high, high);
            ++i;
        }
        const int x0 = std::min(column_at(begin), column_at(i - 1));
        const int x1 = std::max(column_at(begin), column_at(i - 1)) + 1;
        // The chunk is the same band narrowed to the source rows just chosen, so loading and
        // sampling agree on where the strip begins.
        const Band chunk{band.first, band.last, row_low, row_high, band.column_low, band.column_high};
        if (!load_strip(fd, chunk))
            return text::kTextMsgErrorReadFile;
        const size_t stride = chunk.stride(m_geometry.bytes_per_pixel);
        // These offsets count from this chunk's row_low and hold only until the next load_strip
        // overwrites the strip.
        for (int x = x0; x < x1; ++x)
            m_column_offsets[static_cast<size_t>(x)] =
                static_cast<size_t>(m_axes.column_axis[static_cast<size_t>(x)].source - row_low) * stride;
        for (int y = band.first; y < band.last; ++y)
            sample_aligned_row(y, x0, x1, chunk,
                               m_block + static_cast<size_t>(y - band.first) * m_plan.output_stride + static_cast<size_t>(x0) * bpp);
        // No row is complete before the last chunk, so progress is the share of columns done,
        // expressed in rows: first 100, 50 rows and 80 of 200 columns report row 119.
        if (!m_progress.step(band.first + static_cast<int>(static_cast<int64_t>(rows) * i / count) - 1,
                             m_geometry.height))
            return kTurnAborted;
    }
    if (!write_rows(m_target_fd, m_block, m_plan.output_stride, row_bytes, rows))
        return text::kTextMsgErrorWriteFile;
    return kTurnDone;
}

}  // namespace file_turn
