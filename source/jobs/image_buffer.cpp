/*
 * Keeps an image as a movable global memory block and a header that gives line length, line count,
 * pixel type, resolution and place on the bed. Create and LoadFile make the block, and the methods
 * that touch pixels lock it while they work. Rectangles come in bed units and are turned into
 * buffer pixels with the header's origin and resolution. The histogram calls clear their targets,
 * then feed count_pixel from an upright or a rotated walk, through optional tables. Crops and
 * conversions return a new image that the caller must delete, and PickPixels reads a provider's
 * display copy.
 */
#include "source/jobs/image_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/win/files.h"
#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/jobs/job.h"
#include "source/jobs/rotate_transform.h"
#include "source/jobs/tone/q_memory.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kBedUnit = 1200;  // scan-bed coordinates are 1/1200 inch
constexpr uint8_t kCropOutside = 192;

// One provider serves all buffers in the process. PickPixels asks it anew on each call and returns
// false while it is null.
CImageBuffer::DisplayCopyProvider g_display_copy = nullptr;

// Adds a half and truncates: 2.5 gives 3 and 2.4 gives 2.
int round_half_up(double value) { return static_cast<int>(value + 0.5); }

// Bytes one pixel takes when the buffer is read pixel by pixel: three for
// colour, one otherwise; line art packs eight pixels into a byte.
bool is_colour_type(int pixel_type) { return pixel_type == 5 || pixel_type == 6; }

// Pixels that lie wholly inside a line of the buffer, whatever the header's
// pixel type says, so that no walk can read past a line's end.
int addressable_width(const BufferFileHeader& header) {
    // Only whole pixels count: a colour line of 100 bytes gives 33, and the last byte is left out.
    if (is_colour_type(header.pixel_type))
        return header.bytes_per_line / 3;
    // The cap keeps the multiplication by 8 from overflowing an int. Any line long enough to reach
    // it holds more than INT32_MAX pixels, so the capped width still lies inside the line.
    if (header.pixel_type == buffer_file::kLineArt)
        return header.bytes_per_line > INT32_MAX / 8 ? INT32_MAX : header.bytes_per_line * 8;
    return header.bytes_per_line;
}

// Does no range check, so x must be at least 0 and below addressable_width. For line art the
// result is the byte that holds pixel x: 0 to 7 share the first byte, 8 to 15 the second.
const uint8_t* pixel_at(const uint8_t* line, int x, int pixel_type) {
    if (is_colour_type(pixel_type))
        return line + static_cast<size_t>(x) * 3;
    if (pixel_type == buffer_file::kLineArt)
        return line + static_cast<size_t>(x) / 8;
    return line + x;
}

}  // namespace

// The three channel tables, used only when one of them changes anything.
struct CImageBuffer::Tables {
    const CLkTable* table[3] = {nullptr, nullptr, nullptr};
    bool apply = false;

    Tables(const CLkTable* red, const CLkTable* green, const CLkTable* blue) {
        table[0] = red;
        table[1] = green;
        table[2] = blue;
        // A single table that changes something switches mapping on for all three channels. A
        // table that reports itself as identity still counts when its first entry is not 0.
        for (const CLkTable* t : table) {
            if (t != nullptr && t->GetSize() > 0 && (!t->IsIdentity() || *t->At(0) != 0))
                apply = true;
        }
    }
    // Levels out of the table's range, and entries beyond 255, stay on the
    // 256 levels of a histogram.
    int map(int channel, int value) const {
        const CLkTable* t = table[channel];
        if (!apply || t == nullptr)
            return value;
        // A table of 128 entries sends level 200 to its last entry, 127, and an entry of 300 comes
        // out as 255. The clamp is needed because CHistogram::At does not check its index.
        const int index = std::min(value, t->GetSize() - 1);
        return std::clamp(*t->At(index), 0, 255);
    }
};

// Starts with an empty header and no block, so IsColor answers false and the line methods fail
// until an image is created or loaded.
CImageBuffer::CImageBuffer(int negative) : m_header(buffer_file::empty_header()), m_negative(negative) {}

CImageBuffer::~CImageBuffer() = default;

void CImageBuffer::SetDisplayCopyProvider(DisplayCopyProvider provider) { g_display_copy = provider; }

// A header whose sizes cannot describe a block counts as 0 bytes, so callers need no separate
// error path.
uint64_t CImageBuffer::block_bytes() const {
    uint64_t bytes = 0;
    return buffer_file::pixel_bytes(m_header, &bytes) ? bytes : 0;
}

int CImageBuffer::GetPixelWidth() const {
    if (m_header.pixel_type == buffer_file::kRgb)
        return m_header.bytes_per_line / 3;
    if (m_header.pixel_type == buffer_file::kLineArt)
        return m_header.bytes_per_line * 8;
    return m_header.bytes_per_line;
}

BOOL CImageBuffer::IsColor() const { return m_data.valid() && is_colour_type(m_header.pixel_type); }

namespace {

// Some failure paths set no text, so a caller that wants to tell them apart must initialise its
// variable first. A null pointer means that no text is wanted.
void report(int* failure_text, int text_id) {
    if (failure_text != nullptr)
        *failure_text = text_id;
}

}  // namespace

bool CImageBuffer::Create(const BufferFileHeader& header, int* failure_text) {
    // The old image is given up before the new block is requested, so the two never take memory
    // together. After a failure the buffer holds the new header but no pixels.
    m_header = header;
    m_data.reset();
    uint64_t bytes = 0;
    // A header with negative or overflowing sizes cannot describe a block;
    // one without pixels needs none.
    if (!buffer_file::pixel_bytes(header, &bytes)) {
        report(failure_text, text::kTextMemoryLow);
        return false;
    }
    if (bytes == 0)
        return false;
    platform::UniqueGlobal block(platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(bytes)));
    if (!block) {
        report(failure_text, text::kTextMemoryLow);
        return false;
    }
    {
        Lock lock(block.get());
        if (lock.data() == nullptr) {
            report(failure_text, text::kTextMemoryLow);
            return false;
        }
        // Lines that are not written later stay at 255, which is white in grey and RGB images.
        std::memset(lock.data(), 255, static_cast<size_t>(bytes));
    }
    m_data = std::move(block);
    return true;
}

bool CImageBuffer::WriteLine(int first, const void* source, int bytes) {
    if (!m_data || first < 0 || first >= m_header.lines || bytes <= 0 || source == nullptr)
        return false;
    const uint64_t start = static_cast<uint64_t>(first) * static_cast<uint64_t>(m_header.bytes_per_line);
    // The request may run over several lines and is cut at the end of the block. In a block of
    // 1000 bytes with 100-byte lines, first = 9 starts at 900, so a request for 250 bytes copies
    // 100 and still returns true.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes), block_bytes() - start);
    if (count == 0)
        return false;
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    std::memcpy(lock.data() + start, source, static_cast<size_t>(count));
    return true;
}

bool CImageBuffer::ReadLine(int first, void* destination, int bytes) const {
    if (!m_data || first < 0 || first >= m_header.lines || bytes <= 0 || destination == nullptr)
        return false;
    const uint64_t start = static_cast<uint64_t>(first) * static_cast<uint64_t>(m_header.bytes_per_line);
    // Cut at the end of the block as in WriteLine. The rest of the destination then keeps its old
    // contents, and the return value does not tell the caller so.
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(bytes), block_bytes() - start);
    if (count == 0)
        return false;
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    std::memcpy(destination, lock.data() + start, static_cast<size_t>(count));
    return true;
}

bool CImageBuffer::CopyPixels(const CImageBuffer& other) {
    if (&other == this)
        return m_data.valid();
    // Line length and line count must agree, because one size serves for both blocks in the copy.
    // The pixel type is not compared, and this buffer keeps its own header.
    if (other.m_header.bytes_per_line != m_header.bytes_per_line || other.m_header.lines != m_header.lines)
        return false;
    const Lock to(m_data.get());
    const Lock from(other.m_data.get());
    if (to.data() == nullptr || from.data() == nullptr)
        return false;
    std::memcpy(to.data(), from.data(), static_cast<size_t>(block_bytes()));
    return true;
}

bool CImageBuffer::CopyFrom(const CImageBuffer& other, int* failure_text) {
    if (&other == this)
        return m_data.valid();
    // Create replaces this buffer's header and block at once, so a failure further down leaves the
    // lines copied so far and 255 in the rest. The negative flag is taken over only after the last
    // line.
    if (!Create(other.m_header, failure_text))
        return false;
    const int line_bytes = m_header.bytes_per_line;
    QMemory line(static_cast<DWORD>(line_bytes), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (line_bytes > 0 && line.GetData() == nullptr)
        return false;
    for (int y = 0; y < m_header.lines; ++y) {
        if (!other.ReadLine(y, line.GetData(), line_bytes) || !WriteLine(y, line.GetData(), line_bytes))
            return false;
    }
    m_negative = other.m_negative;
    return true;
}

bool CImageBuffer::LoadFile(const char* path, int* failure_text) {
    platform::UniqueKernelHandle file(platform::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        report(failure_text, text::kTextMsgErrorOpenFile);
        return false;
    }
    DWORD high = 0;
    const DWORD low = platform::GetFileSize(file.get(), &high);
    // INVALID_FILE_SIZE can also be the low half of a real size, so only the last error tells a
    // failure from such a file.
    if (low == INVALID_FILE_SIZE && platform::GetLastError() != NO_ERROR)
        return false;
    const uint64_t file_size = (uint64_t{high} << 32) | low;
    uint8_t raw[buffer_file::kHeaderSize];
    DWORD done = 0;
    if (file_size < buffer_file::kHeaderSize ||
        !platform::ReadFile(file.get(), raw, sizeof raw, &done, nullptr) || done != sizeof raw)
        return false;
    BufferFileHeader header{};
    // The sizes are checked against the file before anything is allocated
    // by them: a header may claim any number of lines.
    if (!buffer_file::parse(raw, sizeof raw, file_size, &header))
        return false;
    uint64_t bytes = 0;
    // A header without pixels describes no image, as Create makes none.
    if (!buffer_file::pixel_bytes(header, &bytes) || bytes == 0)
        return false;
    // The pixels are read into a local block, and m_data and m_header change only after a complete
    // read. A failed load therefore leaves the present image as it was, unlike a failed Create.
    platform::UniqueGlobal block(platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<size_t>(bytes)));
    if (!block)
        return false;
    bool complete = false;
    {
        // ReadFile takes a 32-bit length, while done is compared with the full 64-bit size, so a
        // block of 4 GiB or more ends as a failed load.
        Lock lock(block.get());
        // The file may have shrunk since its size was taken; only a read of
        // every byte counts.
        complete = lock.data() != nullptr &&
                   platform::ReadFile(file.get(), lock.data(), static_cast<DWORD>(bytes), &done, nullptr) &&
                   done == bytes;
    }
    if (!complete)
        return false;
    m_data = std::move(block);
    m_header = header;
    return true;
}

bool CImageBuffer::SaveFile(const char* path, int* failure_text) const {
    if (!m_data || path == nullptr)
        return false;
    const uint64_t bytes = block_bytes();
    // One and a half times the file in kilobytes, rounded up (1067 = the
    // header plus 1023).
    const uint64_t need_kb = (bytes + 1067) / 1024 * 3 / 2;
    // For 1000000 bytes of pixels, 1001067 / 1024 gives 977 and the need is 1465 KB. The test
    // stands before the open because CREATE_ALWAYS empties a file that already exists.
    if (GetPathFreeKB(path) < need_kb) {
        report(failure_text, text::kTextMsgNoSpaceToSave);
        return false;
    }
    platform::UniqueKernelHandle file(platform::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(m_header, raw);
    DWORD done = 0;
    if (!platform::WriteFile(file.get(), raw, sizeof raw, &done, nullptr) || done != sizeof raw)
        return false;
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    return platform::WriteFile(file.get(), lock.data(), static_cast<DWORD>(bytes), &done, nullptr) &&
           done == bytes;
}

void CImageBuffer::GetBoundsRect(RECT* out) const {
    int64_t left = m_header.origin_x;
    int64_t top = m_header.origin_y;
    // A unit or resolution of 0 from a damaged file gives an empty extent
    // instead of a division by zero.
    if (m_header.origin_unit != kBedUnit && m_header.origin_unit > 0) {
        left = left * kBedUnit / m_header.origin_unit;
        top = top * kBedUnit / m_header.origin_unit;
    }
    // Pixels become bed units: 2550 pixels at 300 dpi give 2550 * 1200 / 300 = 10200, which is 8.5
    // inches. The product is formed in 64 bits, since wide images at this scale can pass the range
    // of an int.
    const int64_t width = m_header.x_dpi > 0 ? int64_t{GetPixelWidth()} * kBedUnit / m_header.x_dpi : 0;
    const int64_t height = m_header.y_dpi > 0 ? int64_t{m_header.lines} * kBedUnit / m_header.y_dpi : 0;
    out->left = static_cast<LONG>(left);
    out->top = static_cast<LONG>(top);
    out->right = static_cast<LONG>(left + width);
    out->bottom = static_cast<LONG>(top + height);
}

void CImageBuffer::ToPixelPoint(POINT* point) const {
    // At 300 dpi with the origin at 300, a bed position of 1500 becomes (1500 - 300) * 300 / 1200
    // = pixel 300. Fractions are dropped.
    point->x = static_cast<LONG>((int64_t{point->x} - m_header.origin_x) * m_header.x_dpi / kBedUnit);
    point->y = static_cast<LONG>((int64_t{point->y} - m_header.origin_y) * m_header.y_dpi / kBedUnit);
}

void CImageBuffer::ToPixelRect(RECT* rect) const {
    // The corners are converted separately, and right and bottom stay exclusive as the loops over
    // the result expect.
    POINT top_left{rect->left, rect->top};
    POINT bottom_right{rect->right, rect->bottom};
    ToPixelPoint(&top_left);
    ToPixelPoint(&bottom_right);
    *rect = RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// Chooses steps that keep a sampled walk near 10000 pixels whatever the area. Areas of up to 9999
// pixels are read in full, and an empty one also gets steps of 1, so a caller's loop always
// advances.
void CImageBuffer::GetSamplingSteps(const RECT& pixels, int* xStep, int* yStep) {
    const int64_t width = pixels.right - pixels.left;
    const int64_t height = pixels.bottom - pixels.top;
    *xStep = 1;
    *yStep = 1;
    if (width <= 0 || height <= 0 || width * height <= 9999)
        return;
    // For 2550 by 3300 pixels the root of the area is 2900, so the step is 29 and the walk takes
    // 88 columns by 114 rows, 10032 samples.
    const auto s = static_cast<int64_t>(std::sqrt(static_cast<double>(width * height))) / 100;
    // On a narrow strip the common step could skip past the whole width, so half the width is used
    // instead. A strip 2 wide and 1000000 high has s = 14 and gets steps of 1 and 14. For a width
    // of 1 the half is 0, which the lower bound of 1 below corrects.
    const int64_t x = s >= width ? width / 2 : s;
    const int64_t y = s >= height ? height / 2 : s;
    *xStep = static_cast<int>(std::max<int64_t>(x, 1));
    *yStep = static_cast<int>(std::max<int64_t>(y, 1));
}

namespace {

// The tables map to levels 0 to 255, so a histogram of another size is first brought to 256. Clear
// also drops statistics cached from an earlier count, which counting through At would leave stale.
void prepare(CHistogram* histogram) {
    if (histogram->GetCount() != CHistogram::kDefaultLevels)
        histogram->Resize(CHistogram::kDefaultLevels);
    histogram->Clear();
}

}  // namespace

// One pixel into the histograms: a colour pixel's bytes into red, green
// and blue (or its luma), a grey byte into all three (or the luma), each
// through its table.
void CImageBuffer::count_pixel(Count kind, CHistogram* histograms[3], const uint8_t* p, bool colour,
                               const Tables& tables) {
    if (!colour) {
        // Grey goes through the first table only, and the one mapped level is counted in each
        // histogram in use. For kLuma that is the first alone, as the other two pointers are null.
        const int v = tables.map(0, p[0]);
        for (int c = 0; c < (kind == Count::kRgb ? 3 : 1); ++c)
            ++*histograms[c]->At(v);
        return;
    }
    const int r = tables.map(0, p[0]);
    const int g = tables.map(1, p[1]);
    const int b = tables.map(2, p[2]);
    if (kind == Count::kLuma) {
        // The weights add up to 128, so the shift by 7 divides by their sum and white stays at
        // 255. For 200, 100, 50 the sum is 15900 and the level is 124.
        ++*histograms[0]->At(std::min((r * 38 + g * 76 + b * 14) >> 7, 255));
        return;
    }
    ++*histograms[0]->At(r);
    ++*histograms[1]->At(g);
    ++*histograms[2]->At(b);
}

bool CImageBuffer::count_rect(Count kind, CHistogram* histograms[3], RECT rect, BOOL sample,
                              const Tables& tables) const {
    RECT bounds{};
    GetBoundsRect(&bounds);
    // The rectangle is cut to the image while both are still in bed units, so a selection that
    // misses the image is recognised before any conversion.
    RECT area{std::max(rect.left, bounds.left), std::max(rect.top, bounds.top), std::min(rect.right, bounds.right),
              std::min(rect.bottom, bounds.bottom)};
    // No image or no overlap is not an error: the histograms stay as the caller cleared them, with
    // all counts 0.
    if (!m_data || area.left >= area.right || area.top >= area.bottom)
        return true;
    ToPixelRect(&area);
    // Rounding in the conversion must not reach past the buffer.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, addressable_width(m_header));
    area.bottom = std::min<LONG>(area.bottom, m_header.lines);
    int x_step = 1;
    int y_step = 1;
    // The steps are taken from the clipped area, so a selection that mostly hangs outside the
    // image is still sampled densely where it overlaps.
    if (sample)
        GetSamplingSteps(area, &x_step, &y_step);
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    const bool colour = is_colour_type(m_header.pixel_type);
    for (LONG y = area.top; y < area.bottom; y += y_step) {
        const uint8_t* line = lock.data() + static_cast<size_t>(y) * static_cast<size_t>(m_header.bytes_per_line);
        for (LONG x = area.left; x < area.right; x += x_step) {
            count_pixel(kind, histograms, pixel_at(line, x, m_header.pixel_type), colour, tables);
        }
    }
    return true;
}

// Walks the rectangle as if it were upright and asks the transform where each of its pixels lies
// in the buffer. The rectangle is not clipped first, because a corner outside the image can turn
// into it and the reverse.
bool CImageBuffer::count_frame(Count kind, CHistogram* histograms[3], RECT rect, float angle, BOOL sample,
                               const Tables& tables) const {
    if (!m_data)
        return true;
    ToPixelRect(&rect);
    int x_step = 1;
    int y_step = 1;
    if (sample)
        GetSamplingSteps(rect, &x_step, &y_step);
    const CRotateTransform transform(rect.left, rect.top, rect.right, rect.bottom, angle,
                                     orientation_ids::kNormal);
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    const bool colour = is_colour_type(m_header.pixel_type);
    const int width = addressable_width(m_header);
    for (LONG y = rect.top; y < rect.bottom; y += y_step) {
        for (LONG x = rect.left; x < rect.right; x += x_step) {
            int sx = 0;
            int sy = 0;
            transform.MapNearest(x, y, &sx, &sy);
            // Positions that fall outside the image are not counted at all, so the histogram's
            // total can be smaller than the number of positions walked.
            if (sx < 0 || sx >= width || sy < 0 || sy >= m_header.lines)
                continue;
            const uint8_t* line =
                lock.data() + static_cast<size_t>(sy) * static_cast<size_t>(m_header.bytes_per_line);
            count_pixel(kind, histograms, pixel_at(line, sx, m_header.pixel_type), colour, tables);
        }
    }
    return true;
}

bool CImageBuffer::ComputeRgbHistogramsInRect(CHistogram& red, CHistogram& green, CHistogram& blue, RECT rect,
                                              BOOL sample, const CLkTable* redTable, const CLkTable* greenTable,
                                              const CLkTable* blueTable) const {
    CHistogram* histograms[3] = {&red, &green, &blue};
    // Clearing comes before the count, so when the block cannot be locked the caller gets false
    // and empty histograms, not the counts of an earlier call.
    for (CHistogram* h : histograms)
        prepare(h);
    return count_rect(Count::kRgb, histograms, rect, sample, Tables(redTable, greenTable, blueTable));
}

bool CImageBuffer::ComputeRgbHistogramsInFrame(CHistogram& red, CHistogram& green, CHistogram& blue, RECT rect,
                                               float angle, BOOL sample, const CLkTable* redTable,
                                               const CLkTable* greenTable, const CLkTable* blueTable) const {
    // Without rotation the cheaper upright walk serves, which clips to the image and needs no
    // mapping per pixel. It also does its own clearing.
    if (angle == 0.0f)
        return ComputeRgbHistogramsInRect(red, green, blue, rect, sample, redTable, greenTable, blueTable);
    CHistogram* histograms[3] = {&red, &green, &blue};
    for (CHistogram* h : histograms)
        prepare(h);
    return count_frame(Count::kRgb, histograms, rect, angle, sample, Tables(redTable, greenTable, blueTable));
}

bool CImageBuffer::ComputeLumaHistogramInRect(CHistogram& luma, RECT rect, BOOL sample, const CLkTable* redTable,
                                              const CLkTable* greenTable, const CLkTable* blueTable) const {
    // Only the first slot is filled; count_pixel must not touch the other two for kLuma.
    CHistogram* histograms[3] = {&luma, nullptr, nullptr};
    prepare(&luma);
    return count_rect(Count::kLuma, histograms, rect, sample, Tables(redTable, greenTable, blueTable));
}

bool CImageBuffer::ComputeLumaHistogramInFrame(CHistogram& luma, RECT rect, float angle, BOOL sample,
                                               const CLkTable* redTable, const CLkTable* greenTable,
                                               const CLkTable* blueTable) const {
    if (angle == 0.0f)
        return ComputeLumaHistogramInRect(luma, rect, sample, redTable, greenTable, blueTable);
    CHistogram* histograms[3] = {&luma, nullptr, nullptr};
    prepare(&luma);
    return count_frame(Count::kLuma, histograms, rect, angle, sample, Tables(redTable, greenTable, blueTable));
}

bool CImageBuffer::PickPixels(const PixelPickRequest& request) const {
    // The pixels come from the provider's copy, but the point is converted with this buffer's
    // origin and resolution. The two need the same geometry for the picked spot to match the
    // requested one.
    const CImageBuffer* copy = g_display_copy != nullptr ? g_display_copy() : nullptr;
    if (copy == nullptr || !copy->m_data || request.out == nullptr)
        return false;
    POINT at = request.point;
    ToPixelPoint(&at);
    Lock lock(copy->m_data.get());
    if (lock.data() == nullptr)
        return false;
    const BufferFileHeader& h = copy->m_header;
    const int width = addressable_width(h);
    const bool colour = is_colour_type(h.pixel_type);
    int* out = request.out;
    for (int j = 0; j < request.height; ++j) {
        for (int k = 0; k < request.width; ++k) {
            // The window is centred on the point: a width of 3 covers offsets -1 to 1, a width of
            // 4 covers -2 to 1. Every position writes one int, row by row, so out must have room
            // for width * height values.
            const int64_t x = int64_t{at.x} + k - request.width / 2;
            const int64_t y = int64_t{at.y} + j - request.height / 2;
            if (x < 0 || x >= width || y < 0 || y >= h.lines) {
                *out++ = request.outside_colour;
                continue;
            }
            const uint8_t* line = lock.data() + static_cast<size_t>(y) * static_cast<size_t>(h.bytes_per_line);
            // The first byte goes lowest: 10, 20, 30 pack to 0x1E140A. A grey byte is repeated in
            // all three places, so 0x80 gives 0x808080.
            const uint8_t* p = pixel_at(line, static_cast<int>(x), h.pixel_type);
            *out++ = colour ? p[0] + p[1] * 256 + p[2] * 65536 : p[0] * 0x010101;
        }
    }
    return true;
}

// Changes the pixels in place. An image that is not kRgb is left untouched and still returns true.
// Each table needs at least one entry, because the index is capped at GetSize() - 1.
bool CImageBuffer::ApplyLuts(const CLkTable& red, const CLkTable& green, const CLkTable& blue) {
    if (!m_data)
        return false;
    if (m_header.pixel_type != buffer_file::kRgb)
        return true;
    Lock lock(m_data.get());
    if (lock.data() == nullptr)
        return false;
    const CLkTable* tables[3] = {&red, &green, &blue};
    const int width = GetPixelWidth();
    for (int y = 0; y < m_header.lines; ++y) {
        // The pointer is set anew for each line, so bytes left over behind the last whole pixel
        // are skipped. Within a line the innermost loop moves it on by one channel at a time.
        uint8_t* p = lock.data() + static_cast<size_t>(y) * static_cast<size_t>(m_header.bytes_per_line);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c, ++p) {
                const CLkTable& t = *tables[c];
                *p = static_cast<uint8_t>(std::clamp(*t.At(std::min<int>(*p, t.GetSize() - 1)), 0, 255));
            }
        }
    }
    return true;
}

CImageBuffer* CImageBuffer::CropRotated(RECT rect, float angle, int orientationId, int* failure_text) const {
    // Converts the bed size to pixels: 1000 units at 300 dpi give 250. A quarter turn swaps the
    // two sides, so the crop already has the shape of the turned result.
    int width = round_half_up(static_cast<double>(m_header.x_dpi) * (rect.right - rect.left) / kBedUnit);
    int height = round_half_up(static_cast<double>(m_header.y_dpi) * (rect.bottom - rect.top) / kBedUnit);
    if (IsRotated90Id(orientationId))
        std::swap(width, height);
    BufferFileHeader header = m_header;
    header.pixel_type = buffer_file::kRgb;  // the crop is RGB whatever the source
    header.origin_x = 0;
    header.origin_y = 0;
    // A width that is not positive, or whose line length would overflow an int, becomes -1, which
    // makes Create refuse the header.
    header.bytes_per_line = width > 0 && width <= INT32_MAX / 3 ? width * 3 : -1;
    header.lines = height;
    auto crop = std::make_unique<CImageBuffer>(m_negative);
    if (!crop->Create(header, failure_text))
        return nullptr;
    const int64_t middle_x = (int64_t{rect.left} + rect.right) / 2;
    const int64_t middle_y = (int64_t{rect.top} + rect.bottom) / 2;
    const int source_x = round_half_up(static_cast<double>(m_header.x_dpi) * static_cast<double>(middle_x - m_header.origin_x) /
                                       kBedUnit);
    const int source_y = round_half_up(static_cast<double>(m_header.y_dpi) * static_cast<double>(middle_y - m_header.origin_y) /
                                       kBedUnit);
    // The transform works in the crop's own frame, starting at 0, 0. The shift carries the middle
    // of that frame to the middle of the rectangle in the source: with width 250 and source_x 500
    // it is 375, and 125 + 375 = 500.
    const int shift_x = source_x - width / 2;
    const int shift_y = source_y - height / 2;
    const CRotateTransform transform(0, 0, width, height, angle, orientationId);
    // A missing target ends the crop, but a missing source does not: the loop then paints the
    // whole crop with kCropOutside.
    Lock source(m_data.get());
    Lock target(crop->m_data.get());
    if (target.data() == nullptr)
        return nullptr;
    const bool colour = is_colour_type(m_header.pixel_type);
    const int source_width = addressable_width(m_header);
    for (int i = 0; i < height; ++i) {
        uint8_t* out = target.data() + static_cast<size_t>(i) * static_cast<size_t>(header.bytes_per_line);
        for (int j = 0; j < width; ++j, out += 3) {
            platform::CPoint at;
            transform.MapPoint(j, i, &at);
            const int64_t sx = int64_t{at.x} + shift_x;
            const int64_t sy = int64_t{at.y} + shift_y;
            if (source.data() == nullptr || sx < 0 || sx >= source_width || sy < 0 || sy >= m_header.lines) {
                out[0] = out[1] = out[2] = kCropOutside;
                continue;
            }
            const uint8_t* line =
                source.data() + static_cast<size_t>(sy) * static_cast<size_t>(m_header.bytes_per_line);
            const uint8_t* p = pixel_at(line, static_cast<int>(sx), m_header.pixel_type);
            // Line art and grey sources have one byte here, which is repeated so that the RGB crop
            // shows it as grey.
            out[0] = p[0];
            out[1] = colour ? p[1] : p[0];
            out[2] = colour ? p[2] : p[0];
        }
    }
    return crop.release();
}

// A new image of this one's lines in another pixel type, at the bed's
// corner and not negative; convert makes each line from the source's.
template <typename Convert>
CImageBuffer* CImageBuffer::converted_copy(int pixel_type, int bytes_per_line, Convert convert,
                                           int* failure_text) const {
    if (!m_data)
        return nullptr;
    BufferFileHeader header = m_header;
    header.pixel_type = pixel_type;
    header.bytes_per_line = bytes_per_line;
    header.origin_x = 0;
    header.origin_y = 0;
    auto copy = std::make_unique<CImageBuffer>(0);
    if (!copy->Create(header, failure_text))
        return nullptr;
    // The locks are declared after copy, so on an early return they are released before copy frees
    // its block.
    Lock source(m_data.get());
    Lock target(copy->m_data.get());
    if (source.data() == nullptr || target.data() == nullptr)
        return nullptr;
    for (int y = 0; y < header.lines; ++y)
        convert(source.data() + static_cast<size_t>(y) * static_cast<size_t>(m_header.bytes_per_line),
                target.data() + static_cast<size_t>(y) * static_cast<size_t>(header.bytes_per_line));
    return copy.release();
}

// Takes one byte of every three as the grey value, without weighting. Lines are read as three-byte
// pixels whatever the header's type, so the caller must use it on a colour image.
CImageBuffer* CImageBuffer::ToGray(int channel, int* failure_text) const {
    if (channel < 0 || channel > 2)
        return nullptr;
    const int width = m_header.bytes_per_line / 3;
    return converted_copy(buffer_file::kGrey, width, [&](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x)
            out[x] = in[static_cast<size_t>(x) * 3 + static_cast<size_t>(channel)];
    }, failure_text);
}

CImageBuffer* CImageBuffer::ToRgb(int* failure_text) const {
    // Each source byte becomes one pixel with three equal channels, so the source must hold one
    // byte per pixel. As in CropRotated, a line length that would overflow becomes -1 and Create
    // refuses it.
    const int width = m_header.bytes_per_line;
    const int bytes_per_line = width <= INT32_MAX / 3 ? width * 3 : -1;
    return converted_copy(buffer_file::kRgb, bytes_per_line, [&](const uint8_t* in, uint8_t* out) {
        for (int x = 0; x < width; ++x, out += 3)
            out[0] = out[1] = out[2] = in[x];
    }, failure_text);
}
