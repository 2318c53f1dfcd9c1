// CViewEasy's pictures of a job: the display buffer refilled through the
// image library with the job's settings, and the packed DIB of a frame
// (thumbnails, orientation previews) fitted and centred in a destination,
// turned through the rotation transform.
#include <algorithm>
#include <cstring>

#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "platform/win/memory.h"
#include "platform/win/unique_handle.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/rotate_transform.h"
#include "source/twain/common/palettes.h"
#include "source/views/job_tones.h"
#include "source/views/pixel_source.h"
#include "source/views/view_easy.h"
#include "source/views/view_math.h"

using platform::CPoint;
using platform::CRect;

namespace {


// Each kind fixes the pixel layout of the packed DIB: the first three store one table index per
// pixel, while kRgb24 stores three colour bytes and has no table.
enum class DibKind { kCube217, kGrey256, kLineArt3, kRgb24 };

// colours sizes the colour table and is also written to biClrUsed, from which RenderToDc later
// finds where the pixel bits start.
struct KindInfo {
    int colours;
    int bytes_per_pixel;
};

KindInfo kind_info(DibKind kind) {
    switch (kind) {
    // The cube's 216 colours take indices 0 to 215, and entry 216 is kept for the background
    // around the picture.
    case DibKind::kCube217: return KindInfo{217, 1};
    case DibKind::kGrey256: return KindInfo{256, 1};
    case DibKind::kLineArt3: return KindInfo{3, 1};
    default: return KindInfo{0, 3};
    }
}

RGBQUAD quad_of(COLORREF colour) {
    RGBQUAD q{};
    q.rgbRed = static_cast<BYTE>(colour & 0xFF);
    q.rgbGreen = static_cast<BYTE>((colour >> 8) & 0xFF);
    q.rgbBlue = static_cast<BYTE>((colour >> 16) & 0xFF);
    return q;
}

// Keeps a movable global block locked while its bytes are in use. data() is null when the lock
// failed, and the destructor then skips the unlock. Copying is deleted because a second destructor
// would unlock the same block twice.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL block) : m_block(block), m_data(static_cast<uint8_t*>(platform::GlobalLock(block))) {}
    ~GlobalLockGuard() {
        if (m_data != nullptr) platform::GlobalUnlock(m_block);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    uint8_t* data() const { return m_data; }

private:
    HGLOBAL m_block;
    uint8_t* m_data;
};

}  // namespace

// Copies the image over the display buffer and applies the job's tones to that copy, so the source
// image stays unchanged and repeated calls do not stack one adjustment on another. All checks come
// before the copy, so a false result leaves the buffer as it was.
bool CViewEasy::process_into_display_buffer(CImageBuffer& image, CJob* job, bool clear_frame) {
    CImageBuffer* buffer = GetDisplayBuffer();
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (buffer == nullptr || calls == nullptr || job == nullptr || job->GetScanJob() == nullptr) return false;
    // The copy is one memcpy of whole lines, so both the line stride and the line count must
    // agree.
    if (buffer->GetBytesPerLine() != image.GetBytesPerLine() || buffer->GetLines() != image.GetLines()) return false;
    const size_t bytes = static_cast<size_t>(image.GetBytesPerLine()) * static_cast<size_t>(image.GetLines());
    // Compares with less-than because GlobalSize may report more than was asked for; only a block
    // too small for the copy is refused.
    if (platform::GlobalSize(image.GetHandle()) < bytes || platform::GlobalSize(buffer->GetHandle()) < bytes)
        return false;
    GlobalLockGuard from(image.GetHandle());
    GlobalLockGuard to(buffer->GetHandle());
    if (from.data() == nullptr || to.data() == nullptr) return false;
    std::memcpy(to.data(), from.data(), bytes);
    const views::ToneArea area = clear_frame ? views::ToneArea::kWholeImage : views::ToneArea::kJobFrame;
    views::apply_job_tones(*calls, *job->GetScanJob(), to.data(), image.GetPixelWidth(), image.GetLines(),
                           image.GetBytesPerLine(), area);
    return true;
}

// Refills the display buffer when it can and then draws in any case: the refill's result is
// ignored, and without a current job it simply does nothing. Returns 0 when there is no image to
// draw.
int CViewEasy::DrawProcessedImage(platform::CDC* dc, CRect dest, CPoint src) {
    if (m_image != nullptr && !control::IsPreviewRunning() && !m_image->IsEmpty() && GetDisplayBuffer() != nullptr) {
        ControlWindowCallsBase* calls = ControlWindowCalls();
        process_into_display_buffer(*m_image, calls != nullptr ? calls->GetCurrentJob() : nullptr, false);
    }
    if (m_image == nullptr || m_image->IsEmpty()) return 0;
    return DrawImage(dc, dest, src, m_image);
}

// Builds header, colour table and bottom-up pixels in one movable global block that the caller
// must free, or returns null. Every destination pixel picks one source pixel without blending, at
// positions advanced by m_steps. The call also changes the view's own scale: m_display_dpi,
// m_steps and m_dirty are left as set for this destination.
HGLOBAL CViewEasy::BuildDisplayDib(CRect dest, CRect docRect, float angle, int orientation) {
    if (!views::is_renderable(m_image)) return nullptr;
    // Rejects empty rectangles first, because their sides are divisors in the scale and centring
    // sums below.
    if (dest.Width() <= 0 || dest.Height() <= 0 || docRect.Width() <= 0 || docRect.Height() <= 0) return nullptr;
    DibKind kind = DibKind::kRgb24;
    if ((IsColorMode() && m_true_colour == 0) || m_scan_mode == 6247)
        kind = DibKind::kCube217;
    else if (IsGrayMode())
        kind = DibKind::kGrey256;
    else if (IsLineArtMode())
        kind = DibKind::kLineArt3;
    const KindInfo info = kind_info(kind);

    // Fit the frame into the destination at one resolution for both axes.
    const int dpi_x = static_cast<int>(static_cast<int64_t>(dest.Width()) * 1200 / docRect.Width());
    const int dpi_y = static_cast<int>(static_cast<int64_t>(dest.Height()) * 1200 / docRect.Height());
    // The smaller resolution lets the whole frame fit. A 200 x 100 destination for a 2400 x 2400
    // frame, in units of 1/1200 inch, gives 100 and 50, so 50 is used.
    const int fit = std::min(dpi_x, dpi_y);
    m_display_dpi = fit;
    UpdateDisplayScale();
    m_dirty = 0;
    if (m_steps.empty()) return nullptr;  // a thumbnail under 1 dpi shows nothing

    CRect bounds;
    m_image->GetBoundsRect(&bounds);
    // Moves the frame from document coordinates to ones measured from the image's own top left
    // corner, which the pixel positions below need.
    CRect frame(docRect.left - bounds.left, docRect.top - bounds.top, docRect.right - bounds.left,
                docRect.bottom - bounds.top);
    // The start may go negative to leave a margin. In the 200 x 100 example the width could show
    // 4800 units, so start_x moves left by (4800 - 2400 + 0.5) / 2, cut to 1200. At 50 dpi that is
    // 50 background pixels on each side of a 100 pixel picture.
    float start_x = static_cast<float>(frame.left);
    float start_y = static_cast<float>(frame.top);
    // Centre the frame along the axis that has room to spare.
    if (fit < dpi_x)
        start_x -= static_cast<float>(static_cast<int>(
            (static_cast<float>(dest.Width()) * static_cast<float>(docRect.Height()) / static_cast<float>(dest.Height()) -
             static_cast<float>(docRect.Width()) + 0.5f) / 2.0f));
    else if (fit < dpi_y)
        start_y -= static_cast<float>(static_cast<int>(
            (static_cast<float>(dest.Height()) * static_cast<float>(docRect.Width()) / static_cast<float>(dest.Width()) -
             static_cast<float>(docRect.Height()) + 0.5f) / 2.0f));
    const float x_res = static_cast<float>(m_image->GetXDpi());
    const float y_res = static_cast<float>(m_image->GetYDpi());
    const int start_column = static_cast<int>(start_x / 1200.0f * x_res + 0.5f);
    const int start_row = static_cast<int>(start_y / 1200.0f * y_res + 0.5f);
    // The frame in image pixels, used to tell picture from margin. At 300 dpi a frame from 0 to
    // 2400 becomes 0 to 600, and since PtInRect leaves out the right edge, columns 0 to 599 count
    // as inside.
    const CRect pixels(static_cast<int>(static_cast<float>(frame.left) / 1200.0f * x_res),
                       static_cast<int>(static_cast<float>(frame.top) / 1200.0f * y_res),
                       static_cast<int>(static_cast<float>(frame.right) / 1200.0f * x_res + 0.5f),
                       static_cast<int>(static_cast<float>(frame.bottom) / 1200.0f * y_res + 0.5f));

    const int width = dest.Width();
    const int height = dest.Height();
    // DIB rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15, rounded up to
    // 16.
    const size_t stride = (static_cast<size_t>(width) * static_cast<size_t>(info.bytes_per_pixel) + 3) / 4 * 4;
    const size_t table_bytes = static_cast<size_t>(info.colours) * sizeof(RGBQUAD);
    const size_t total = sizeof(BITMAPINFOHEADER) + table_bytes + static_cast<size_t>(height) * stride;
    // Zero-filled, so the padding at the row ends, which the loop never writes, has a defined
    // value. The owner frees the block on each early return.
    platform::UniqueGlobal block(platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total));
    if (!block) return nullptr;
    {
        // The guard lives in its own scope so that the block is unlocked before its handle is
        // released to the caller.
        GlobalLockGuard lock(block.get());
        if (lock.data() == nullptr) return nullptr;
        BITMAPINFOHEADER header{};
        header.biSize = sizeof(BITMAPINFOHEADER);
        header.biWidth = width;
        header.biHeight = height;  // bottom-up
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(info.bytes_per_pixel * 8);
        header.biCompression = BI_RGB;
        header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(height) * stride);
        header.biClrUsed = static_cast<DWORD>(info.colours);
        header.biClrImportant = static_cast<DWORD>(info.colours);
        std::memcpy(lock.data(), &header, sizeof header);
        auto* table = reinterpret_cast<RGBQUAD*>(lock.data() + sizeof header);
        RGBQUAD background = quad_of(m_background);
        // The grey table has no spare entry for the background, so its green component serves
        // directly as the grey index.
        const uint8_t background_grey = background.rgbGreen;
        switch (kind) {
        case DibKind::kCube217:
            MakeCubePalette(table);
            // The diffuser's highest index is 5 x 36 + 5 x 6 + 5 = 215, so entry 216 cannot
            // collide with a picture colour.
            table[216] = background;
            break;
        case DibKind::kGrey256:
            MakeGrayPalette(table);
            break;
        case DibKind::kLineArt3:
            MakeBlackWhitePalette(table);
            table[2] = background;
            break;
        case DibKind::kRgb24:
            break;
        }
        uint8_t* bits = lock.data() + sizeof header + table_bytes;

        const views::PixelSource source(*m_image);
        if (source.pixels() == nullptr) return nullptr;
        // With angle 0 and orientation 6871 the source position is used as it is, and MapPoint is
        // not called at all.
        const bool turned = angle != 0.0f || orientation != 6871;
        const CRotateTransform transform(pixels.left, pixels.top, pixels.right, pixels.bottom, angle, orientation);
        const int channel = views::grey_channel(m_scan_mode);
        const int count = static_cast<int>(m_steps.size());
        // Must come before the first start_row, since it sizes the error row for this width and
        // clears what an earlier picture left.
        if (kind == DibKind::kCube217) m_diffuser.configure(width);
        int sy = start_row;
        int row_index = 0;
        for (int y = 0; y < height; ++y) {
            // The DIB is bottom-up: with a height of 100, the top row y = 0 is written at row 99
            // of the block.
            uint8_t* out = bits + static_cast<size_t>(height - 1 - y) * stride;
            if (kind == DibKind::kCube217) m_diffuser.start_row();
            // Each row restarts at the same column and the first step, so that all rows sample the
            // same columns.
            int sx = start_column;
            int column_index = 0;
            for (int x = 0; x < width; ++x) {
                CPoint at(sx, sy);
                // The frame test uses the unturned position; only a point inside is then mapped,
                // and at is replaced by the source pixel to read.
                bool inside = pixels.PtInRect(at);
                if (inside && turned) inside = transform.MapPoint(sx, sy, &at) != FALSE;
                // A mapped or rounded position can still lie off the image, so this check must
                // stay ahead of the pointer arithmetic that follows.
                inside = inside && at.x >= 0 && at.x < source.width() && at.y >= 0 && at.y < source.lines();
                const uint8_t* p = inside ? source.pixels() + static_cast<size_t>(at.y) * source.bytes_per_line() +
                                                static_cast<size_t>(at.x) * 3
                                          : nullptr;
                switch (kind) {
                case DibKind::kCube217:
                    if (p != nullptr) {
                        out[x] = m_diffuser.next(p[0], p[1], p[2]);
                    } else {
                        out[x] = 216;
                        // Skipping still advances the diffuser's slot, so the next picture pixel
                        // in the row meets the errors of the pixels above it and not those of
                        // another column.
                        m_diffuser.skip();
                    }
                    break;
                case DibKind::kGrey256:
                    out[x] = p != nullptr ? p[channel] : background_grey;
                    break;
                case DibKind::kLineArt3:
                    // Values from 128 up give index 1 and values to 127 give index 0; index 2 is
                    // the background entry.
                    out[x] = p != nullptr ? (p[channel] > 127 ? 1 : 0) : 2;
                    break;
                case DibKind::kRgb24: {
                    uint8_t* o = out + static_cast<size_t>(x) * 3;
                    // A 24-bit DIB stores blue first while the source pixel starts with red, so
                    // the outer two bytes change places.
                    o[0] = p != nullptr ? p[2] : background.rgbBlue;
                    o[1] = p != nullptr ? p[1] : background.rgbGreen;
                    o[2] = p != nullptr ? p[0] : background.rgbRed;
                    break;
                }
                }
                // The steps are whole pixels used in a cycle, so uneven ones can average a
                // fractional scale: 3, 3, 4 would cover 10 source pixels for every 3 drawn.
                sx += m_steps[static_cast<size_t>(column_index)];
                if (++column_index == count) column_index = 0;
            }
            sy += m_steps[static_cast<size_t>(row_index)];
            if (++row_index == count) row_index = 0;
        }
    }
    // Hands ownership to the caller, so the block is not freed here.
    return block.release();
}

// Refills the display buffer from the preview with this job's tones, builds the DIB at the size of
// dest, and copies it to dc pixel for pixel. It returns without drawing when there is no preview
// image, a preview is running or the DIB cannot be built.
void CViewEasy::RenderToDc(platform::CDC* dc, CJob* job, CRect dest, CRect docRect, float angle, int orientation) {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CImageBuffer* preview = calls != nullptr ? calls->GetPreviewImage() : nullptr;
    if (preview == nullptr || preview->IsEmpty() || control::IsPreviewRunning() || GetDisplayBuffer() == nullptr) return;
    process_into_display_buffer(*preview, job, true);
    platform::UniqueGlobal dib(BuildDisplayDib(dest, docRect, angle, orientation));
    if (!dib) return;
    // Declared after dib, so it unlocks the block before the owner frees it.
    GlobalLockGuard lock(dib.get());
    if (lock.data() == nullptr) return;
    auto* info = reinterpret_cast<platform::BITMAPINFO*>(lock.data());
    const int colours = static_cast<int>(info->bmiHeader.biClrUsed);
    const size_t table_bytes = static_cast<size_t>(colours) * sizeof(RGBQUAD);
    const uint8_t* bits = lock.data() + sizeof(BITMAPINFOHEADER) + table_bytes;
    UINT usage = DIB_RGB_COLORS;
    HPALETTE palette = nullptr;
    if (m_true_colour == 0 && colours > 0) {
        // LOGPALETTE declares a single entry; the 255 that follow extend it to 256, enough for the
        // largest table, the grey one.
        struct {
            platform::LOGPALETTE header;
            PALETTEENTRY more[255];
        } logical{};
        logical.header.palVersion = 0x300;
        logical.header.palNumEntries = static_cast<WORD>(colours);
        auto* table = reinterpret_cast<RGBQUAD*>(lock.data() + sizeof(BITMAPINFOHEADER));
        for (int i = 0; i < colours; ++i) {
            logical.header.palPalEntry[i].peRed = table[i].rgbRed;
            logical.header.palPalEntry[i].peGreen = table[i].rgbGreen;
            logical.header.palPalEntry[i].peBlue = table[i].rgbBlue;
            logical.header.palPalEntry[i].peFlags = 0;
        }
        palette = platform::CreatePalette(&logical.header);
        if (palette != nullptr) {
            platform::SelectPalette(dc->GetSafeHdc(), palette, FALSE);
            platform::RealizePalette(dc->GetSafeHdc());
        }
        // DIB_PAL_COLORS expects 16-bit palette indices where the RGBQUAD entries stood. They
        // overwrite the table in place, so the colours must already be copied to the logical
        // palette. The bits keep their address because they are passed separately.
        auto* indices = reinterpret_cast<uint16_t*>(table);
        for (int i = 0; i < colours; ++i) indices[i] = static_cast<uint16_t>(i);
        usage = DIB_PAL_COLORS;
    }
    platform::SetDIBitsToDevice(dc->GetSafeHdc(), dest.left, dest.top, static_cast<DWORD>(dest.Width()),
                                static_cast<DWORD>(dest.Height()), 0, 0, 0, static_cast<UINT>(dest.Height()), bits,
                                info, usage);
    if (palette != nullptr) {
        // The view owns one palette at a time, so the previous one is deleted before its handle is
        // replaced.
        if (m_palette != nullptr) platform::DeleteObject(m_palette);
        m_palette = palette;  // selected into dc; it goes with the view
        m_palette_kind = PaletteKind::kNone;
    }
}
