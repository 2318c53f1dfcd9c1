// CViewEasy's screen rendering: the step walk over the source pixels into
// DIB rows of the display depth, the clip against the image with the
// background around it, and the paint, prepared and turned forms.
#include <algorithm>
#include <cstring>

#include "platform/ui/surface_rows.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/rotate_transform.h"
#include "source/jobs/scan_frame.h"
#include "source/control/control_window_calls.h"
#include "source/twain/common/palettes.h"
#include "source/views/pixel_source.h"
#include "source/views/view_easy.h"
#include "source/views/view_math.h"

using platform::CPoint;
using platform::CRect;

namespace {

// The walk along one axis: the source offset and the step-table index.
struct Walk {
    int position;
    int index;
};

Walk start_walk(int n, int resolution, const std::vector<int>& steps) {
    const int count = static_cast<int>(steps.size());
    n = std::max(n, 0);
    return Walk{views::source_offset(n, resolution, steps), n % count};
}

// The walk one display pixel on.
Walk advance(Walk walk, const int* steps, int count) {
    walk.position += steps[walk.index];
    if (++walk.index == count) walk.index = 0;
    return walk;
}

// One DIB row from one source row through the column offsets.
template <typename Put>
inline void walk_row(const uint8_t* row, const uint32_t* columns, int count, Put& put) {
    for (int x = 0; x < count; ++x) put(x, row + columns[x]);
}

// Four bytes a pixel are read and written where the next pixel's bytes
// follow, so each pixel is one load, one swap and one store; the first
// wide columns are those whose fourth byte still lies in the source line
// and that have an output pixel after them. The rest go byte by byte, so
// nothing past either line is touched.
void rgb_row(const uint8_t* row, const uint32_t* columns, int count, int wide, uint8_t* out) {
    int x = 0;
    for (; x < wide; ++x, out += 3) {
        uint32_t red_green_blue = 0;
        std::memcpy(&red_green_blue, row + columns[x], 4);
        const uint32_t blue_green_red = __builtin_bswap32(red_green_blue) >> 8;
        std::memcpy(out, &blue_green_red, 4);
    }
    for (; x < count; ++x, out += 3) {
        const uint8_t* p = row + columns[x];
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
    }
}

// The same pixels as 0x00RRGGBB surface pixels, as the copy of rgb_row's
// DIB row would give them: the source's red, green, blue read as one word
// and turned, the next pixel's byte shifted out.
void rgb_pixels(const uint8_t* row, const uint32_t* columns, int count, int wide, uint32_t* out) {
    int x = 0;
    for (; x < wide; ++x) {
        uint32_t red_green_blue = 0;
        std::memcpy(&red_green_blue, row + columns[x], 4);
        out[x] = __builtin_bswap32(red_green_blue) >> 8;
    }
    for (; x < count; ++x) {
        const uint8_t* p = row + columns[x];
        out[x] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
}

struct PutGrey {
    uint8_t* out;
    int channel;
    void operator()(int x, const uint8_t* p) const { out[x] = p[channel]; }
};

struct PutLineArt {
    uint8_t* out;
    int channel;
    unsigned byte = 0;
    void operator()(int x, const uint8_t* p) {
        byte = byte << 1 | (p[channel] > 127 ? 1u : 0u);
        if ((x & 7) == 7) {
            out[x >> 3] = static_cast<uint8_t>(byte);
            byte = 0;
        }
    }
    // The row's last, partly filled byte, its bits at the top.
    void finish(int pixels) {
        if ((pixels & 7) != 0) out[pixels >> 3] = static_cast<uint8_t>(byte << (8 - (pixels & 7)));
        byte = 0;
    }
};

}  // namespace

int CViewEasy::plan_columns(const views::PixelSource& source, int resolution, int first, int width, int* wide) {
    const int* steps = m_steps.data();
    const int count = static_cast<int>(m_steps.size());
    // The byte offset of every column's source pixel, walked once per
    // rendering; a row ends where the source does.
    Walk column = start_walk(first, resolution, m_steps);
    if (m_columns.size() < static_cast<size_t>(width)) m_columns.resize(static_cast<size_t>(width));
    int columns = 0;
    for (; columns < width && column.position < source.width(); ++columns) {
        m_columns[static_cast<size_t>(columns)] = static_cast<uint32_t>(column.position) * 3;
        column.position += steps[column.index];
        if (++column.index == count) column.index = 0;
    }
    const uint32_t* offsets = m_columns.data();
    *wide = columns > 0 ? columns - 1 : 0;
    const uint32_t line_bytes = static_cast<uint32_t>(source.bytes_per_line());
    while (*wide > 0 && offsets[*wide - 1] + 4 > line_bytes) --*wide;
    return columns;
}

int CViewEasy::RenderBits(void* bits, CRect src, CImageBuffer* image) {
    if (!views::is_renderable(image) || bits == nullptr || m_steps.empty()) return 0;
    const views::PixelSource source(*image);
    if (source.pixels() == nullptr) return 0;
    CRect bounds;
    image->GetBoundsRect(&bounds);
    DocRectToDevice(&bounds);
    const int depth = GetDisplayBits();
    const int width = src.Width();
    const int height = src.Height();
    if (width <= 0 || height <= 0) return 1;
    const size_t stride = platform::dib_stride(width, depth);
    const int* steps = m_steps.data();
    const int count = static_cast<int>(m_steps.size());
    int wide = 0;
    const int columns = plan_columns(source, image->GetXDpi(), src.left - bounds.left, width, &wide);
    const uint32_t* offsets = m_columns.data();
    // What a row leaves unwritten is zeroed, so the caller's block need
    // not be cleared first.
    const size_t written = (static_cast<size_t>(columns) * static_cast<size_t>(depth) + 7) / 8;
    Walk row_walk = start_walk(src.top - bounds.top, image->GetYDpi(), m_steps);
    const bool diffused = views::is_diffused(m_scan_mode, m_true_colour != 0);
    const int channel = views::grey_channel(m_scan_mode);
    if (diffused) m_diffuser.configure(width);
    auto* dib = static_cast<uint8_t*>(bits);
    int y = 0;
    for (; y < height && row_walk.position < source.lines(); ++y) {
        uint8_t* out = dib + static_cast<size_t>(height - 1 - y) * stride;
        if (written < stride) std::memset(out + written, 0, stride - written);
        const uint8_t* row = source.pixels() + static_cast<size_t>(row_walk.position) * source.bytes_per_line();
        if (diffused) {
            m_diffuser.start_row();
            m_diffuser.diffuse_row(row, offsets, columns, out);
        } else if (depth == 24) {
            rgb_row(row, offsets, columns, wide, out);
        } else if (depth == 8) {
            PutGrey put{out, channel};
            walk_row(row, offsets, columns, put);
        } else {
            PutLineArt put{out, channel};
            walk_row(row, offsets, columns, put);
            put.finish(columns);
        }
        row_walk = advance(row_walk, steps, count);
    }
    // Rows past the image's last line: the bottom of the DIB's top.
    if (y < height) std::memset(dib, 0, static_cast<size_t>(height - y) * stride);
    return 1;
}

bool CViewEasy::render_to_surface(platform::CDC* dc, const CRect& dest, const CRect& src, CImageBuffer& image) {
    const bool diffused = views::is_diffused(m_scan_mode, m_true_colour != 0);
    if (!diffused && GetDisplayBits() != 24) return false;
    if (!views::is_renderable(&image) || m_steps.empty()) return false;
    platform::SurfaceRows surface;
    if (!platform::surface_rows(dc->GetSafeHdc(), dest.left, dest.top, dest.Width(), dest.Height(), &surface))
        return false;
    const views::PixelSource source(image);
    if (source.pixels() == nullptr) return false;
    // The pixel the copying path's colour table gives each index: the
    // realised palette's on a palette screen, the DIB's own table else.
    uint32_t cube[256] = {};
    if (diffused && m_true_colour == 0) {
        RealizePalette(dc);
        platform::palette_pixels(dc->GetSafeHdc(), cube, 256);
    } else if (diffused) {
        fill_dib_header(&m_scratch_info, 1, 1);
        const uint8_t* table = m_scratch_info.data() + sizeof(BITMAPINFOHEADER);
        for (int i = 0; i < 256; ++i, table += 4)
            cube[i] = uint32_t{table[2]} << 16 | uint32_t{table[1]} << 8 | table[0];
    }
    CRect bounds;
    image.GetBoundsRect(&bounds);
    DocRectToDevice(&bounds);
    const int width = src.Width();
    const int height = src.Height();
    const int* steps = m_steps.data();
    const int count = static_cast<int>(m_steps.size());
    int wide = 0;
    const int columns = plan_columns(source, image.GetXDpi(), src.left - bounds.left, width, &wide);
    const uint32_t* offsets = m_columns.data();
    // Where the DIB would hold zero bytes: black, or the palette's entry 0.
    const uint32_t blank = diffused ? cube[0] : 0u;
    Walk row_walk = start_walk(src.top - bounds.top, image.GetYDpi(), m_steps);
    if (diffused) m_diffuser.configure(width);
    uint32_t* out = surface.top_left;
    const uint32_t* previous = nullptr;
    int previous_position = -1;
    int y = 0;
    for (; y < height && row_walk.position < source.lines(); ++y, out += surface.stride) {
        std::fill(out + columns, out + width, blank);
        const uint8_t* row = source.pixels() + static_cast<size_t>(row_walk.position) * source.bytes_per_line();
        if (diffused) {
            m_diffuser.start_row();
            m_diffuser.diffuse_row(row, offsets, columns, cube, out);
        } else if (row_walk.position == previous_position) {
            // A zoomed-in picture shows one source row several times.
            std::memcpy(out, previous, static_cast<size_t>(columns) * sizeof(uint32_t));
        } else {
            rgb_pixels(row, offsets, columns, wide, out);
        }
        previous = out;
        previous_position = row_walk.position;
        row_walk = advance(row_walk, steps, count);
    }
    // Rows past the image's last line show as the DIB's zeroed rows do.
    for (; y < height; ++y, out += surface.stride) std::fill(out, out + width, blank);
    return true;
}

void CViewEasy::fill_background(platform::CDC* dc, const CRect& rect) const {
    if (rect.IsRectEmpty()) return;
    dc->FillSolidRect(rect, m_background);
}

bool CViewEasy::clip_and_fill(platform::CDC* dc, CRect* dest, CRect* source, CImageBuffer& image) {
    CRect area;
    GetDisplayAreaRect(&area);
    CRect bounds;
    image.GetBoundsRect(&bounds);
    DocRectToDevice(&bounds);
    CRect limit;
    limit.IntersectRect(&area, &bounds);
    const CRect requested = *dest;
    CRect clipped;
    if (!clipped.IntersectRect(source, &limit)) {
        fill_background(dc, requested);
        return false;
    }
    dest->left += clipped.left - source->left;
    dest->top += clipped.top - source->top;
    dest->right += clipped.right - source->right;
    dest->bottom += clipped.bottom - source->bottom;
    *source = clipped;
    if (dest->IsRectEmpty()) {
        fill_background(dc, requested);
        return false;
    }
    if (*dest != requested) {
        fill_background(dc, CRect(requested.left, requested.top, requested.right, dest->top));
        fill_background(dc, CRect(requested.left, dest->bottom, requested.right, requested.bottom));
        fill_background(dc, CRect(requested.left, dest->top, dest->left, dest->bottom));
        fill_background(dc, CRect(dest->right, dest->top, requested.right, dest->bottom));
    }
    return true;
}

void CViewEasy::fill_dib_header(std::vector<uint8_t>* info, int width, int height) const {
    const int depth = GetDisplayBits();
    const int colours = depth == 24 ? 0 : 1 << depth;
    info->assign(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;  // bottom-up
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(static_cast<size_t>(height) * platform::dib_stride(width, depth));
    header.biClrUsed = static_cast<DWORD>(colours);
    header.biClrImportant = static_cast<DWORD>(colours);
    std::memcpy(info->data(), &header, sizeof header);
    uint8_t* table = info->data() + sizeof header;
    if (colours == 0) return;
    if (m_true_colour == 0) {
        // Indices into the palette the context has realised.
        for (int i = 0; i < colours; ++i) {
            table[i * 2] = static_cast<uint8_t>(i & 0xFF);
            table[i * 2 + 1] = static_cast<uint8_t>(i >> 8);
        }
        return;
    }
    auto* entries = reinterpret_cast<RGBQUAD*>(table);
    if (depth == 1)
        MakeBlackWhitePalette(entries);
    else if (IsColorMode())
        MakeCubePalette(entries);
    else
        MakeGrayPalette(entries);
}

void CViewEasy::blit_dib(platform::CDC* dc, const CRect& dest, const std::vector<uint8_t>& info,
                         const void* bits) const {
    const auto* bitmap_info = reinterpret_cast<const platform::BITMAPINFO*>(info.data());
    platform::SetDIBitsToDevice(dc->GetSafeHdc(), dest.left, dest.top, static_cast<DWORD>(dest.Width()),
                                static_cast<DWORD>(dest.Height()), 0, 0, 0, static_cast<UINT>(dest.Height()),
                                bits, bitmap_info, m_true_colour != 0 ? DIB_RGB_COLORS : DIB_PAL_COLORS);
}

CRect CViewEasy::absolute_source(const CRect& dest, CPoint src, CRect* area) const {
    GetDisplayAreaRect(area);
    return CRect(src.x + area->left, src.y + area->top, src.x + area->left + dest.Width(),
                 src.y + area->top + dest.Height());
}

int CViewEasy::DrawImage(platform::CDC* dc, CRect dest, CPoint src, CImageBuffer* image) {
    if (image == nullptr || image->IsEmpty()) return 0;
    if (!ensure_scale()) return 0;  // a display resolution below 1 draws nothing
    CRect area;
    CRect source = absolute_source(dest, src, &area);
    if (!clip_and_fill(dc, &dest, &source, *image)) return 1;
    if (render_to_surface(dc, dest, source, *image)) return 1;
    fill_dib_header(&m_scratch_info, dest.Width(), dest.Height());
    // RenderBits writes or zeroes every byte that is shown.
    m_scratch_bits.resize(static_cast<size_t>(dest.Height()) * platform::dib_stride(dest.Width(), GetDisplayBits()));
    RenderBits(m_scratch_bits.data(), source, image);
    if (m_true_colour == 0) RealizePalette(dc);
    blit_dib(dc, dest, m_scratch_info, m_scratch_bits.data());
    return 1;
}

void CViewEasy::PaintRect(platform::CDC* dc, CRect rect) {
    if (views::is_diffused(m_scan_mode, m_true_colour != 0) && m_hWnd != nullptr) {
        // Diffusion always starts at the same corner, so overlapping
        // repaints give the same pattern. A pixel also takes error from
        // the row above's right neighbour, so the rows run to the right
        // edge too: a narrower repaint would differ near its right side.
        CRect client;
        GetClientRect(&client);
        rect.left = client.left;
        rect.top = client.top;
        rect.right = client.right;
    }
    if (rect.IsRectEmpty()) return;
    if (m_dirty != 0) ensure_scale();
    if (m_image == nullptr || m_image->IsEmpty()) {
        platform::CBrush brush(m_background);
        HGDIOBJ old_pen = dc->SelectStockObject(WHITE_PEN);
        HGDIOBJ old_brush = dc->SelectObject(&brush);
        dc->Rectangle(rect.left, rect.top, rect.right, rect.bottom);
        dc->SelectObject(old_brush);
        dc->SelectObject(old_pen);
        return;
    }
    CRect view;
    GetViewRect(&view);
    CRect part;
    if (!part.IntersectRect(&rect, &view)) return;
    CRect scrolled;
    GetScrolledViewRect(&scrolled);
    DrawImage(dc, part, CPoint(part.left - view.left + scrolled.left, part.top - view.top + scrolled.top), m_image);
}

int CViewEasy::DrawPrepared(platform::CDC* dc, CRect dest, CPoint src, const void* bits) {
    if (m_image == nullptr || m_image->IsEmpty() || bits == nullptr) return 0;
    if (!ensure_scale()) return 0;
    CRect area;
    CRect source = absolute_source(dest, src, &area);
    if (!clip_and_fill(dc, &dest, &source, *m_image)) return 1;
    CRect display;
    m_image->GetBoundsRect(&display);
    DocRectToDevice(&display);
    fill_dib_header(&m_scratch_info, display.Width(), display.Height());
    if (m_true_colour == 0) RealizePalette(dc);
    const auto* info = reinterpret_cast<const platform::BITMAPINFO*>(m_scratch_info.data());
    const UINT usage = m_true_colour != 0 ? DIB_RGB_COLORS : DIB_PAL_COLORS;
    ControlWindowCallsBase* calls = ControlWindowCalls();
    // The proof window shows the whole prepared picture fitted to it.
    const void* proof = calls != nullptr ? static_cast<const void*>(calls->GetProofWindow()) : nullptr;
    if (proof != nullptr && static_cast<const void*>(GetParent()) == proof) {
        dc->SetStretchBltMode(COLORONCOLOR);
        platform::StretchDIBits(dc->GetSafeHdc(), dest.left, dest.top, dest.Width(), dest.Height(), display.left,
                                display.top, display.Width(), display.Height(), bits, info, usage, SRCCOPY);
        return 1;
    }
    platform::SetDIBitsToDevice(dc->GetSafeHdc(), dest.left, dest.top, static_cast<DWORD>(dest.Width()),
                                static_cast<DWORD>(dest.Height()), 0, 0, 0, static_cast<UINT>(dest.Height()), bits,
                                info, usage);
    return 1;
}

int CViewEasy::DrawRotated(platform::CDC* dc, CRect dest, CPoint src, float angle) {
    if (angle == 0.0f) return DrawImage(dc, dest, src, m_image);
    if (m_image == nullptr || m_image->IsEmpty()) return 0;
    if (!ensure_scale()) return 0;
    CRect area;
    CRect source = absolute_source(dest, src, &area);
    if (!clip_and_fill(dc, &dest, &source, *m_image)) return 1;
    const CScanFrame frame(dest, angle, 0.0f);
    const CRect box = frame.GetBoundingRect();
    const int box_width = box.Width();
    const int box_height = box.Height();
    const int dx = (box_width - dest.Width()) / 2;
    const int dy = (box_height - dest.Height()) / 2;
    platform::CDC first;
    platform::CDC second;
    if (!first.CreateCompatibleDC(dc) || !second.CreateCompatibleDC(dc)) return 1;
    platform::CBitmap first_bitmap;
    platform::CBitmap second_bitmap;
    if (!first_bitmap.CreateCompatibleBitmap(dc, box_width, box_height) ||
        !second_bitmap.CreateCompatibleBitmap(dc, dest.Width(), dest.Height()))
        return 1;
    HGDIOBJ old_first = first.SelectObject(&first_bitmap);
    HGDIOBJ old_second = second.SelectObject(&second_bitmap);
    const CPoint shown(source.left - area.left - dx, source.top - area.top - dy);
    DrawProcessedImage(&first, CRect(0, 0, box_width, box_height), shown);
    const CRotateTransform transform(0, 0, box_width, box_height, angle, 6871);
    for (int y = 0; y < dest.Height(); ++y) {
        for (int x = 0; x < dest.Width(); ++x) {
            CPoint mapped;
            const BOOL inside = transform.MapPoint(x + dx, y + dy, &mapped);
            platform::SetPixel(second.GetSafeHdc(), x, y,
                               inside ? first.GetPixel(mapped.x, mapped.y) : RGB(255, 255, 255));
        }
    }
    dc->BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), &second, 0, 0, SRCCOPY);
    first.SelectObject(old_first);
    second.SelectObject(old_second);
    return 1;
}
