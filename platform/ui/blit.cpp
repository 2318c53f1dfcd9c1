// Bitmaps and block transfers: device bitmaps, BitBlt and StretchBlt with
// their raster operations and monochrome conversion, the transparent blit,
// and DIBs (1-, 4-, 8-, 24- and 32-bit) with RGB or palette colour tables.
#include "platform/ui/gdi.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ui/gdi_state.h"

namespace platform {

using gdi_detail::Dc;
using gdi_detail::Pixels;

namespace {

HBITMAP make_bitmap(int width, int height, bool mono, uint32_t fill) {
    if (width <= 0 || height <= 0 || width > 0x8000 || height > 0x8000)
        return nullptr;
    auto o = std::make_shared<gdi_detail::Object>();
    o->kind = gdi_detail::Kind::Bitmap;
    o->pixels = std::make_shared<Pixels>();
    o->pixels->width = width;
    o->pixels->height = height;
    o->pixels->mono = mono;
    o->pixels->data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill);
    return gdi_detail::add_object(o);
}

// How source pixels become destination pixels before the raster operation.
enum class Convert { None, MonoToColour, ColourToMono };

struct Transfer {
    Convert convert = Convert::None;
    uint32_t one = 0xFFFFFFu;   // mono 1 bits become the destination's background colour
    uint32_t zero = 0;          // mono 0 bits its text colour
    uint32_t key = 0;           // colour -> mono: the source's background colour is 1
};

Transfer transfer_for(const Dc& dst, const Pixels& src, COLORREF src_bk) {
    Transfer t;
    if (src.mono && !dst.target->mono) {
        t.convert = Convert::MonoToColour;
        t.one = gdi_detail::to_pixel(dst.state.bk_colour);
        t.zero = gdi_detail::to_pixel(dst.state.text_colour);
    } else if (!src.mono && dst.target->mono) {
        t.convert = Convert::ColourToMono;
        t.key = gdi_detail::to_pixel(src_bk);
    }
    return t;
}

inline uint32_t convert_pixel(const Transfer& t, uint32_t s) {
    switch (t.convert) {
    case Convert::MonoToColour: return s != 0 ? t.one : t.zero;
    case Convert::ColourToMono: return s == t.key ? 0xFFFFFFu : 0u;
    default: return s;
    }
}

bool source_rop(DWORD rop) {
    switch (rop) {
    case SRCCOPY: case SRCPAINT: case SRCAND: case SRCINVERT: case SRCERASE:
    case NOTSRCCOPY: case NOTSRCERASE: case MERGEPAINT: return true;
    default: return false;
    }
}

template <DWORD Rop>
inline uint32_t combine(uint32_t s, uint32_t d) {
    if constexpr (Rop == SRCCOPY) return s;
    if constexpr (Rop == SRCPAINT) return s | d;
    if constexpr (Rop == SRCAND) return s & d;
    if constexpr (Rop == SRCINVERT) return s ^ d;
    if constexpr (Rop == SRCERASE) return s & ~d & 0xFFFFFFu;
    if constexpr (Rop == NOTSRCCOPY) return ~s & 0xFFFFFFu;
    if constexpr (Rop == NOTSRCERASE) return ~(s | d) & 0xFFFFFFu;
    if constexpr (Rop == MERGEPAINT) return (~s | d) & 0xFFFFFFu;
    return s;
}

// The row kernel for one raster operation: columns map through xs (source
// column per destination column), chosen once per call.
using RowKernel = void (*)(uint32_t* dst, const uint32_t* src, const int* xs, int count,
                           const Transfer& t, bool mono_dst);

template <DWORD Rop>
void row_kernel(uint32_t* dst, const uint32_t* src, const int* xs, int count, const Transfer& t,
                bool mono_dst) {
    for (int i = 0; i < count; ++i) {
        uint32_t v = combine<Rop>(convert_pixel(t, src[xs[i]]), dst[i]);
        dst[i] = mono_dst ? gdi_detail::mono_of(v) : v;
    }
}

RowKernel kernel_for(DWORD rop) {
    switch (rop) {
    case SRCPAINT: return row_kernel<SRCPAINT>;
    case SRCAND: return row_kernel<SRCAND>;
    case SRCINVERT: return row_kernel<SRCINVERT>;
    case SRCERASE: return row_kernel<SRCERASE>;
    case NOTSRCCOPY: return row_kernel<NOTSRCCOPY>;
    case NOTSRCERASE: return row_kernel<NOTSRCERASE>;
    case MERGEPAINT: return row_kernel<MERGEPAINT>;
    default: return row_kernel<SRCCOPY>;
    }
}

// Maps destination span [0, count) onto source span start + [0, size),
// mirrored when the signs differ; nearest neighbour.
std::vector<int> column_map(int count, int src_start, int src_size, bool mirror) {
    std::vector<int> map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        int k = static_cast<int>((static_cast<int64_t>(2 * i + 1) * src_size) / (2 * int64_t{count}));
        if (mirror)
            k = src_size - 1 - k;
        map[static_cast<size_t>(i)] = src_start + k;
    }
    return map;
}

// The general transfer: destination rectangle (target coordinates, before
// clipping) from a source pixel array's rectangle, stretched when sizes differ.
void transfer(Dc& dst, RECT dest, bool mirror_x, bool mirror_y, const Pixels& src, RECT source,
              DWORD rop, const Transfer& t, const uint32_t* key) {
    const int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    const int sw = source.right - source.left, sh = source.bottom - source.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    const std::vector<int> xs = column_map(dw, source.left, sw, mirror_x);
    const std::vector<int> ys = column_map(dh, source.top, sh, mirror_y);
    const RowKernel kernel = kernel_for(rop);
    Pixels& out = *dst.target;
    for (const RECT& c : ui_detail::intersect(dst.state.clip, dest)) {
        for (int y = c.top; y < c.bottom; ++y) {
            const int sy = ys[static_cast<size_t>(y - dest.top)];
            if (sy < 0 || sy >= src.height)
                continue;
            const uint32_t* srow = src.data.data() + static_cast<size_t>(sy) * static_cast<size_t>(src.width);
            uint32_t* drow = out.row(y);
            // Columns whose source falls outside the bitmap are left alone.
            int x = c.left;
            while (x < c.right) {
                while (x < c.right && (xs[static_cast<size_t>(x - dest.left)] < 0 ||
                                       xs[static_cast<size_t>(x - dest.left)] >= src.width))
                    ++x;
                int end = x;
                while (end < c.right && xs[static_cast<size_t>(end - dest.left)] >= 0 &&
                       xs[static_cast<size_t>(end - dest.left)] < src.width)
                    ++end;
                if (end <= x)
                    break;
                const int* map = xs.data() + (x - dest.left);
                if (key != nullptr) {
                    for (int i = 0; i < end - x; ++i) {
                        const uint32_t s = srow[map[i]];
                        if (s != *key)
                            drow[x + i] = out.mono ? gdi_detail::mono_of(s) : s;
                    }
                } else if (rop == SRCCOPY && t.convert == Convert::None && !out.mono && dw == sw &&
                           !mirror_x) {
                    std::memcpy(drow + x, srow + map[0], static_cast<size_t>(end - x) * 4);
                } else {
                    kernel(drow + x, srow, map, end - x, t, out.mono);
                }
                x = end;
            }
        }
    }
}

// The target rectangle of a logical one given by a corner and a signed
// size; an axis that the size or the DC's mapping turns round is mirrored.
RECT dest_rect(const Dc& d, int x, int y, int w, int h, bool* mirror_x, bool* mirror_y) {
    const POINT a = gdi_detail::to_target(d, x, y);
    const POINT z = gdi_detail::to_target(d, x + w, y + h);
    *mirror_x = z.x < a.x;
    *mirror_y = z.y < a.y;
    return RECT{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
}

bool blit(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop,
          const uint32_t* key_colour) {
    auto d = gdi_detail::find_dc(dst);
    if (!d || !d->target)
        return false;
    if (!source_rop(rop) && key_colour == nullptr)
        return PatBlt(dst, x, y, w, h, rop) != FALSE;
    auto s = gdi_detail::find_dc(src);
    if (!s || !s->target)
        return false;
    bool mirror_dx = false, mirror_dy = false, mirror_sx = false, mirror_sy = false;
    const RECT dest = dest_rect(*d, x, y, w, h, &mirror_dx, &mirror_dy);
    const RECT source = dest_rect(*s, sx, sy, sw, sh, &mirror_sx, &mirror_sy);
    // Keep a copy when source and destination are one array: overlapping
    // rows must read what was there before the transfer.
    Pixels copy;
    const Pixels* from = s->target.get();
    if (s->target == d->target) {
        copy = *s->target;
        from = &copy;
    }
    const Transfer t = transfer_for(*d, *from, s->state.bk_colour);
    uint32_t key = key_colour != nullptr ? gdi_detail::to_pixel(*key_colour) : 0;
    transfer(*d, dest, mirror_dx != mirror_sx, mirror_dy != mirror_sy, *from, source, rop, t,
             key_colour != nullptr ? &key : nullptr);
    return true;
}

// A DIB's colour table as pixels; empty for 16-, 24- and 32-bit DIBs.
std::vector<uint32_t> colour_table(const Dc* dc, const BITMAPINFO* info, UINT usage) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount > 8)
        return {};
    const size_t entries = h.biClrUsed != 0 ? std::min<size_t>(h.biClrUsed, size_t{1} << h.biBitCount)
                                            : size_t{1} << h.biBitCount;
    std::vector<uint32_t> lut(size_t{1} << h.biBitCount, 0);
    const auto* table = reinterpret_cast<const BYTE*>(info) + h.biSize;
    if (usage == DIB_PAL_COLORS) {
        const std::vector<PALETTEENTRY> pal = dc != nullptr ? gdi_detail::dc_palette(*dc)
                                                            : std::vector<PALETTEENTRY>{};
        for (size_t i = 0; i < entries; ++i) {
            WORD index = 0;
            std::memcpy(&index, table + 2 * i, 2);
            if (index < pal.size())
                lut[i] = (uint32_t{pal[index].peRed} << 16) | (uint32_t{pal[index].peGreen} << 8) |
                         pal[index].peBlue;
        }
        return lut;
    }
    for (size_t i = 0; i < entries; ++i) {
        const BYTE* q = table + 4 * i;  // blue, green, red, reserved
        lut[i] = (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
    }
    return lut;
}

// Palette indices to pixels through the colour table built for this blit.
void decode_row_8(const BYTE* p, int count, const uint32_t* lut, uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    // Four indices per load, four table entries gathered into one store.
    for (; i + 4 <= count; i += 4) {
        uint32_t quad;
        std::memcpy(&quad, p + i, 4);
        const __m128i a = _mm_cvtsi32_si128(static_cast<int>(lut[quad & 0xFF]));
        const __m128i b = _mm_cvtsi32_si128(static_cast<int>(lut[(quad >> 8) & 0xFF]));
        const __m128i c = _mm_cvtsi32_si128(static_cast<int>(lut[(quad >> 16) & 0xFF]));
        const __m128i d = _mm_cvtsi32_si128(static_cast<int>(lut[quad >> 24]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d)));
    }
#else
    for (; i + 4 <= count; i += 4) {
        uint32_t quad;
        std::memcpy(&quad, p + i, 4);
        out[i] = lut[quad & 0xFF];
        out[i + 1] = lut[(quad >> 8) & 0xFF];
        out[i + 2] = lut[(quad >> 16) & 0xFF];
        out[i + 3] = lut[quad >> 24];
    }
#endif
    for (; i < count; ++i)
        out[i] = lut[p[i]];
}

// B, G, R bytes read little-endian are 0x00RRGGBB already; each pixel only
// needs moving to its own 32-bit lane with the top byte cleared.
void decode_row_24(const BYTE* p, int count, uint32_t* out) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels (12 bytes) per 16-byte load: shifting the register left by
    // k bytes puts pixel k at the bottom of lane k. The loop stops while at
    // least six pixels remain, so the load never reads past the row's pixels.
    const __m128i lane0 = _mm_setr_epi32(0xFFFFFF, 0, 0, 0);
    const __m128i lane1 = _mm_setr_epi32(0, 0xFFFFFF, 0, 0);
    const __m128i lane2 = _mm_setr_epi32(0, 0, 0xFFFFFF, 0);
    const __m128i lane3 = _mm_setr_epi32(0, 0, 0, 0xFFFFFF);
    for (; i + 6 <= count; i += 4, p += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i low = _mm_or_si128(_mm_and_si128(v, lane0), _mm_and_si128(_mm_slli_si128(v, 1), lane1));
        const __m128i high =
            _mm_or_si128(_mm_and_si128(_mm_slli_si128(v, 2), lane2), _mm_and_si128(_mm_slli_si128(v, 3), lane3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(low, high));
    }
#else
    // Four pixels from three 32-bit words.
    for (; i + 4 <= count; i += 4, p += 12) {
        uint32_t w[3];
        std::memcpy(w, p, 12);
        out[i] = w[0] & 0xFFFFFFu;
        out[i + 1] = ((w[0] >> 24) | (w[1] << 8)) & 0xFFFFFFu;
        out[i + 2] = ((w[1] >> 16) | (w[2] << 16)) & 0xFFFFFFu;
        out[i + 3] = w[2] >> 8;
    }
#endif
    for (; i < count; ++i, p += 3)
        out[i] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

// Decodes count pixels of a DIB row from column x0.
void decode_row(int bpp, const BYTE* row, int x0, int count, const uint32_t* lut, uint32_t* out) {
    switch (bpp) {
    case 1:
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            out[i] = lut[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
        break;
    case 4:
        for (int i = 0; i < count; ++i) {
            const int x = x0 + i;
            out[i] = lut[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
        }
        break;
    case 8:
        decode_row_8(row + x0, count, lut, out);
        break;
    case 24:
        decode_row_24(row + 3 * static_cast<size_t>(x0), count, out);
        break;
    case 32: {
        const BYTE* p = row + 4 * static_cast<size_t>(x0);
        for (int i = 0; i < count; ++i, p += 4)
            out[i] = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
        break;
    }
    default:
        std::fill(out, out + count, 0u);
        break;
    }
}

bool dib_supported(const BITMAPINFO* info) {
    if (info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) ||
        info->bmiHeader.biCompression != BI_RGB || info->bmiHeader.biWidth <= 0 ||
        info->bmiHeader.biHeight == 0)
        return false;
    switch (info->bmiHeader.biBitCount) {
    case 1: case 4: case 8: case 24: case 32: return true;
    default: return false;
    }
}

// A whole DIB as pixels, top row first.
Pixels decode_dib(const Dc* dc, const void* bits, const BITMAPINFO* info, UINT usage) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = dib_stride(width, h.biBitCount);
    const std::vector<uint32_t> lut = colour_table(dc, info, usage);
    Pixels px;
    px.width = width;
    px.height = height;
    px.data.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto* base = static_cast<const BYTE*>(bits);
    for (int y = 0; y < height; ++y) {
        const int dib_row = h.biHeight < 0 ? y : height - 1 - y;
        decode_row(h.biBitCount, base + stride * static_cast<size_t>(dib_row), 0, width, lut.data(), px.row(y));
    }
    return px;
}

}  // namespace

size_t dib_stride(int width, int bits_per_pixel) {
    return ((static_cast<size_t>(width) * static_cast<size_t>(bits_per_pixel) + 7) / 8 + 3) / 4 * 4;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    auto d = gdi_detail::find_dc(dc);
    const bool mono = d && d->memory && d->target && d->target->mono;
    return make_bitmap(width, height, mono, 0);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    if (planes != 1 || (bits != 1 && bits != 32))
        return nullptr;
    HBITMAP handle = make_bitmap(width, height, bits == 1, 0);
    if (handle == nullptr || data == nullptr)
        return handle;
    auto o = gdi_detail::find_object(handle);
    const auto* src = static_cast<const BYTE*>(data);
    if (bits == 1) {
        const size_t stride = static_cast<size_t>((width + 15) / 16) * 2;  // rows are word aligned
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                o->pixels->row(y)[x] = ((src[stride * y + (x >> 3)] >> (7 - (x & 7))) & 1) ? 0xFFFFFFu : 0u;
        return handle;
    }
    for (int y = 0; y < height; ++y)
        decode_row(32, src + static_cast<size_t>(width) * 4 * static_cast<size_t>(y), 0, width, nullptr,
                   o->pixels->row(y));
    return handle;
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
    if (header == nullptr || header->biWidth <= 0 || header->biHeight == 0)
        return nullptr;
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP handle = make_bitmap(header->biWidth, height, false, 0);
    if (handle == nullptr || !(init & CBM_INIT) || bits == nullptr)
        return handle;
    if (!dib_supported(info)) {
        DeleteObject(handle);
        return nullptr;
    }
    auto d = gdi_detail::find_dc(dc);
    Pixels decoded = decode_dib(d.get(), bits, info, usage);
    auto o = gdi_detail::find_object(handle);
    const int rows = std::min(decoded.height, o->pixels->height);
    const int cols = std::min(decoded.width, o->pixels->width);
    for (int y = 0; y < rows; ++y)
        std::copy_n(decoded.row(y), cols, o->pixels->row(y));
    return handle;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return blit(dst, x, y, w, h, src, sx, sy, w, h, rop, nullptr) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    // Every stretch mode samples the nearest pixel, which is what
    // COLORONCOLOR asks for; the others are not distinguished.
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, rop, nullptr) ? TRUE : FALSE;
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
    const uint32_t colour = key & 0xFFFFFFu;
    return blit(dst, x, y, w, h, src, sx, sy, sw, sh, SRCCOPY, &colour) ? TRUE : FALSE;
}

int SetDIBitsToDevice(HDC dc, int x, int y, DWORD w, DWORD h, int sx, int sy, UINT start_scan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || !d->target || bits == nullptr || !dib_supported(info))
        return 0;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    const bool bottom_up = hdr.biHeight > 0;
    const int dib_height = bottom_up ? hdr.biHeight : -hdr.biHeight;
    const size_t stride = dib_stride(hdr.biWidth, hdr.biBitCount);
    const std::vector<uint32_t> lut = colour_table(d.get(), info, usage);
    const int width = static_cast<int>(std::min<DWORD>(w, 0x8000));
    const int height = static_cast<int>(std::min<DWORD>(h, 0x8000));
    const RECT dest{gdi_detail::to_target_x(*d, x), gdi_detail::to_target_y(*d, y),
                    gdi_detail::to_target_x(*d, x) + width, gdi_detail::to_target_y(*d, y) + height};
    const auto* base = static_cast<const BYTE*>(bits);
    Pixels& out = *d->target;
    for (const RECT& c : ui_detail::intersect(d->state.clip, dest)) {
        for (int ty = c.top; ty < c.bottom; ++ty) {
            const int j = ty - dest.top;
            // Scan-line numbers count from the bottom of a bottom-up DIB.
            const int scan = bottom_up ? sy + height - 1 - j : sy + j;
            if (scan < static_cast<int>(start_scan) || scan >= static_cast<int>(start_scan + lines) ||
                scan >= dib_height || scan < 0)
                continue;
            const int x0 = sx + (c.left - dest.left);
            int count = c.right - c.left;
            if (x0 < 0 || x0 >= hdr.biWidth)
                continue;
            count = std::min(count, hdr.biWidth - x0);
            const BYTE* row = base + stride * static_cast<size_t>(scan - static_cast<int>(start_scan));
            uint32_t* target = out.row(ty) + c.left;
            decode_row(hdr.biBitCount, row, x0, count, lut.data(), target);
            if (out.mono)
                for (int i = 0; i < count; ++i)
                    target[i] = gdi_detail::mono_of(target[i]);
        }
    }
    return static_cast<int>(lines);
}

int StretchDIBits(HDC dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || !d->target || bits == nullptr || !dib_supported(info))
        return 0;
    const int dib_height = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    if (rop == SRCCOPY && w == sw && h == sh && w > 0 && h > 0 && info->bmiHeader.biHeight > 0 &&
        gdi_detail::unscaled(*d)) {
        // Same size: straight into the target, one pass per row.
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(w), static_cast<DWORD>(h), sx,
                          dib_height - sy - sh, 0, static_cast<UINT>(dib_height), bits, info, usage);
        return dib_height;
    }
    const Pixels decoded = decode_dib(d.get(), bits, info, usage);
    bool mirror_dx = false, mirror_dy = false;
    const RECT dest = dest_rect(*d, x, y, w, h, &mirror_dx, &mirror_dy);
    // The source y of a bottom-up DIB counts from its bottom row; the
    // decoded picture is top row first.
    RECT source{std::min(sx, sx + sw), std::min(sy, sy + sh), std::max(sx, sx + sw), std::max(sy, sy + sh)};
    if (info->bmiHeader.biHeight > 0) {
        const int rows = source.bottom - source.top;
        source.top = dib_height - source.bottom;
        source.bottom = source.top + rows;
    }
    const bool mirror_x = mirror_dx != (sw < 0);
    const bool mirror_y = mirror_dy != (sh < 0);
    Transfer t;  // a DIB is colour; a mono target converts through mono_of
    transfer(*d, dest, mirror_x, mirror_y, decoded, source, source_rop(rop) ? rop : SRCCOPY, t, nullptr);
    return dib_height;
}

}  // namespace platform
