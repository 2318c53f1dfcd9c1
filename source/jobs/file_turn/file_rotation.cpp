/*
 * Turns a raw image file into a new file at another angle, size and scale. The constructor stores
 * the request, and run() passes it to turn(), whose steps build on one another: the source header
 * completes m_geometry, the sample positions and axis plans are derived from that, and then disk
 * space and a memory budget are claimed. Only then does the aligned or the free turn write pixels,
 * after which the target is committed. Each step returns kTurnDone or a text id, and the first
 * failure ends the chain.
 */
#include "source/jobs/file_turn/file_rotation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/win/fd_io.h"
#include "platform/win/files.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/file_turn/aligned_turn.h"
#include "source/jobs/file_turn/band_planner.h"
#include "source/jobs/file_turn/free_turn.h"
#include "source/jobs/file_turn/memory_budget.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/text/text_ids.h"

namespace file_turn {
namespace {

// From this many kilobytes on, reserving the target takes long enough to
// say so in the progress window.
constexpr uint64_t kSlowReservationKb = 10240;

// These orientations exchange the axes, so turn() exchanges the two divisors for them.
bool is_quarter_turn(int id) {
    return id == orientation_ids::kRotate90Cw || id == orientation_ids::kRotate90Ccw ||
           id == orientation_ids::kFlipHorizontalRotate90Cw || id == orientation_ids::kFlipHorizontalRotate90Ccw;
}

}  // namespace

FileRotation::FileRotation(int width, int height, float angle, int orientation, int bytes_per_pixel, int* abortable,
                           bool bilinear, float scale, float x_divisor, float y_divisor, FileTurnProgress* progress)
    : m_angle(angle), m_orientation(orientation), m_abortable(abortable), m_progress(progress, abortable) {
    m_geometry.width = width;
    m_geometry.height = height;
    m_geometry.bytes_per_pixel = bytes_per_pixel;
    m_geometry.bilinear = bilinear;
    m_geometry.scale = scale;
    m_geometry.x_divisor = x_divisor;
    m_geometry.y_divisor = y_divisor;
}

// The window is hidden here for every failure, so the steps below can simply return their text id.
int FileRotation::run(const std::string& source, const std::string& target) {
    const int result = turn(source, target);
    if (result != kTurnDone && result != kTurnAborted)
        m_progress.hide();
    return result;
}

int FileRotation::read_source_header(const std::string& source) {
    platform::UniqueKernelHandle file(platform::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return text::kTextMsgErrorOpenFile;
    uint8_t raw[buffer_file::kHeaderSize];
    DWORD done = 0;
    if (!platform::ReadFile(file.get(), raw, sizeof raw, &done, nullptr) || done != sizeof raw)
        return text::kTextMsgErrorReadFile;
    m_header = buffer_file::decode(raw);
    // The turns address pixels in whole bytes, which one-bit samples do not fill.
    if (m_header.bits_per_sample == 1 || m_header.pixel_type == buffer_file::kLineArt)
        return text::kTextMsgErrorReadFile;
    m_geometry.sample_bytes = m_header.bits_per_sample > 8 ? 2 : 1;
    // Zero from the caller means the header decides: 16-bit RGB gives 3 * 2 = 6 bytes. A nonzero
    // value is kept and checked below.
    if (m_geometry.bytes_per_pixel == 0) {
        if (m_header.pixel_type == buffer_file::kRgb)
            m_geometry.bytes_per_pixel = 3 * m_geometry.sample_bytes;
        else if (m_header.pixel_type == buffer_file::kGrey)
            m_geometry.bytes_per_pixel = m_geometry.sample_bytes;
        else
            return text::kTextMsgErrorReadFile;
    }
    // Every size the header gives is checked against the file and the
    // arithmetic before rows are read or blocks sized by it.
    DWORD high = 0;
    const DWORD low = platform::GetFileSize(file.get(), &high);
    const uint64_t file_size = (uint64_t{high} << 32) | low;
    uint64_t pixel_bytes = 0;
    // The order matters: the file size is compared with the header size before the subtraction,
    // which is unsigned and would wrap for a shorter file. A pixel must also hold a whole number
    // of samples.
    if (m_geometry.bytes_per_pixel < 1 || m_geometry.bytes_per_pixel > 8 || m_geometry.bytes_per_pixel % m_geometry.sample_bytes != 0 ||
        !buffer_file::pixel_bytes(m_header, &pixel_bytes) || m_header.lines < 1 ||
        m_header.bytes_per_line < m_geometry.bytes_per_pixel || file_size < buffer_file::kHeaderSize ||
        file_size - buffer_file::kHeaderSize < pixel_bytes)
        return text::kTextMsgErrorReadFile;
    // The width comes from the line's bytes, and a remainder is dropped: 100 bytes at 3 per pixel
    // give 33 pixels, while row_bytes stays 100 so that rows are still found at their true
    // distance.
    m_geometry.source_width = m_header.bytes_per_line / m_geometry.bytes_per_pixel;
    m_geometry.source_height = m_header.lines;
    m_geometry.transform = CRotateTransform(m_geometry.source_width, m_geometry.source_height, m_angle, m_orientation);
    m_geometry.row_bytes = m_header.bytes_per_line;
    // Keeps target_row_bytes within an int.
    if (m_geometry.width < 1 || m_geometry.height < 1 || m_geometry.width > std::numeric_limits<int>::max() / m_geometry.bytes_per_pixel)
        return text::kTextMsgErrorReadFile;
    m_geometry.target_row_bytes = m_geometry.width * m_geometry.bytes_per_pixel;
    // Widened before multiplying: 40000 by 40000 pixels of 3 bytes make 4.8 billion, more than 32
    // bits hold.
    m_target_size = buffer_file::kHeaderSize + uint64_t{static_cast<uint32_t>(m_geometry.target_row_bytes)} *
                                                   static_cast<uint32_t>(m_geometry.height);
    return kTurnDone;
}

int FileRotation::reserve_target(const std::string& target) {
    // The estimate adds a tenth and drops the fraction: 1000 by 1000 pixels of 3 bytes need 3222
    // KB.
    const auto need_kb = static_cast<uint64_t>(
        (static_cast<double>(m_geometry.height) * m_geometry.bytes_per_pixel * m_geometry.width + 44.0) * 1.1 / 1024.0);
    if (GetPathFreeKB(target.c_str()) < need_kb)
        return text::kTextDiskLow;
    if (need_kb >= kSlowReservationKb)
        m_progress.message(text::kTextDlgCheckSpace);
    // The larger of the two is reserved because the dropped fraction can leave need_kb too small:
    // 10 by 10 pixels of one byte give 0.
    if (!m_target.create(target) || !m_target.reserve(std::max(need_kb * 1024, m_target_size))) {
        m_target.discard();
        return text::kTextDiskLow;
    }
    m_progress.message(text::kTextDlgJobInfoRotate);
    return kTurnDone;
}

int FileRotation::choose_budget() {
    // The budget is capped at 1.4 times the source's pixel data and at half the available memory,
    // whichever is less.
    const double whole = static_cast<double>(m_geometry.row_bytes) * m_geometry.source_height * 1.4;
    m_budget = grantable_block(std::min<uint64_t>(half_available_memory(), static_cast<uint64_t>(whole)));
    if (m_budget == 0)
        return text::kTextMemoryLow;
    return kTurnDone;
}

int FileRotation::turn(const std::string& source_path, const std::string& target_path) {
    TurnGeometry& g = m_geometry;
    // This changes the stored geometry, so a second run on the same object would swap the divisors
    // back; use one object per turn.
    if (is_quarter_turn(m_orientation))
        std::swap(g.x_divisor, g.y_divisor);
    // Written as negated comparisons so that NaN fails too.
    if (!(g.scale > 0.0f) || !(g.x_divisor > 0.0f) || !(g.y_divisor > 0.0f))
        return text::kTextMsgErrorReadFile;
    if (const int failure = read_source_header(source_path); failure != kTurnDone)
        return failure;

    // Centres the sampled span in the source: 1000 source columns and 400 target columns at scale
    // 2, divisor 1, give (1000 - 800 + 0.5) / 2, cut to 100, so sampling runs from column 100 to
    // 898. The offset is negative when the span exceeds the source.
    const double offset_x = std::trunc((g.source_width - static_cast<double>(g.width) * g.scale / g.x_divisor + 0.5) / 2.0);
    const double offset_y =
        std::trunc((g.source_height - static_cast<double>(g.height) * g.scale / g.y_divisor + 0.5) / 2.0);
    g.sample_x.resize(static_cast<size_t>(g.width));
    g.sample_y.resize(static_cast<size_t>(g.height));
    for (int x = 0; x < g.width; ++x)
        g.sample_x[static_cast<size_t>(x)] = static_cast<int>(static_cast<double>(g.scale) * x / g.x_divisor + offset_x + 0.5);
    for (int y = 0; y < g.height; ++y)
        g.sample_y[static_cast<size_t>(y)] = static_cast<int>(static_cast<double>(g.scale) * y / g.y_divisor + offset_y + 0.5);
    AxisPlans axes;
    // Needs the sample positions filled above; false sends the turn down the free path.
    const bool aligned = plan_axes(g, &axes);

    m_progress.open();
    if (const int failure = reserve_target(target_path); failure != kTurnDone)
        return failure;
    if (const int failure = choose_budget(); failure != kTurnDone)
        return failure;
    // Every turn is held to the free turn's floor of two rows a band.
    FreeLayout layout;
    if (const int failure = lay_out_free_turn(g, m_budget, &layout); failure != kTurnDone)
        return failure;

    // Opened anew, as read_source_header closed its own handle on returning.
    platform::UniqueKernelHandle source(platform::CreateFileA(source_path.c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source)
        return text::kTextMsgErrorOpenFile;
    // The target's header is the source's with the target's own size.
    BufferFileHeader header = m_header;
    header.bytes_per_line = g.target_row_bytes;
    header.lines = g.height;
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(header, raw);
    if (platform::write_fully(m_target.fd(), raw, sizeof raw).error != 0)
        return text::kTextMsgErrorWriteFile;
    const int result = aligned ? AlignedTurn(g, axes, m_budget, m_progress).run(source.get(), m_target.fd())
                               : run_free_turn(g, layout, source.get(), m_target.fd(), m_progress);
    // An abort or failure leaves before the commit.
    if (result != kTurnDone)
        return result;
    // The reservation may exceed the file, so the commit is given the exact size.
    if (!m_target.commit(m_target_size))
        return text::kTextMsgErrorWriteFile;
    // Cleared only once the target is committed; the caller may pass null.
    if (m_abortable != nullptr)
        *m_abortable = 0;
    return kTurnDone;
}

}  // namespace file_turn
