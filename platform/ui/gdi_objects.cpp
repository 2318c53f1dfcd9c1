// GDI objects: pens, brushes, fonts, palettes, regions and bitmaps as
// handles into the drawing table; selection into DCs and deletion.
#include "platform/ui/gdi.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/gdi_state.h"
#include "platform/ui/palette_messages.h"

namespace platform {

using gdi_detail::Kind;
using gdi_detail::Object;

namespace {

// Makes GDI objects as shared records in one table and hands out their handles. The creating
// functions fill a record from make and register it with add_object; SelectObject puts a handle
// into the DC's slot for its kind and keeps a count of selections on the record. DeleteObject
// reads that count and refuses while it is above zero, so callers select the previous object back
// before deleting their own. The table's mutex guards the object map, the selection counts and the
// count of live objects.
std::shared_ptr<Object> make(Kind kind) {
    auto o = std::make_shared<Object>();
    o->kind = kind;
    return o;
}

// Selecting a bitmap into a memory DC points its drawing at the bitmap.
void bind_bitmap(gdi_detail::Dc& dc, const std::shared_ptr<Object>& bitmap) {
    // The DC shares the bitmap's pixels rather than copying them, so drawing changes the bitmap
    // itself. Both clips are reset to the full bitmap, because a clip kept from another one could
    // cut drawing short or reach past the pixels.
    dc.target = bitmap->pixels;
    const RECT all{0, 0, bitmap->pixels->width, bitmap->pixels->height};
    dc.base_clip = {all};
    dc.state.clip = {all};
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto o = make(Kind::Pen);
    o->pen_style = style;
    // A width of 0 or less becomes a one-pixel pen, and the mask below keeps just the three colour
    // bytes of the COLORREF.
    o->pen_width = std::max(1, width);
    o->colour = colour & 0xFFFFFFu;
    return gdi_detail::add_object(o);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr)
        return nullptr;
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto o = make(Kind::Brush);
    o->colour = colour & 0xFFFFFFu;
    return reinterpret_cast<HBRUSH>(gdi_detail::add_object(o));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr)
        return nullptr;
    auto o = make(Kind::Brush);
    // Only the null style is told apart; a brush of another style is kept as a solid one in
    // lbColor, and lbHatch is not stored.
    o->hollow = brush->lbStyle == BS_NULL;
    o->colour = brush->lbColor & 0xFFFFFFu;
    return reinterpret_cast<HBRUSH>(gdi_detail::add_object(o));
}

HBRUSH GetSysColorBrush(int index) {
    // One brush per system colour, made once and never deleted.
    static std::mutex mutex;
    static std::vector<HBRUSH> brushes(32, nullptr);
    if (index < 0 || index >= 32)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (brushes[index] == nullptr) {
        auto o = make(Kind::Brush);
        o->stock = true;
        // The colour is read at the first request for this index, and the brush keeps it from then
        // on.
        o->colour = GetSysColor(index);
        brushes[index] = reinterpret_cast<HBRUSH>(gdi_detail::add_object(o));
        gdi_detail::Table& t = gdi_detail::table();
        std::lock_guard<std::mutex> table_lock(t.mutex);
        // The brush lasts for the whole run, so it is taken back out of the live count; otherwise
        // live_gdi_object_count would show it as an object nobody deleted.
        --t.live_objects;
    }
    return brushes[index];
}

HGDIOBJ GetStockObject(int index) {
    return gdi_detail::stock_object(index);
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (font == nullptr)
        return nullptr;
    auto o = make(Kind::Font);
    o->logfont = *font;
    return gdi_detail::add_object(o);
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike, DWORD charset, DWORD precision, DWORD clip,
                  DWORD quality, DWORD pitch, LPCSTR face) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strike);
    lf.lfCharSet = static_cast<BYTE>(charset);
    lf.lfOutPrecision = static_cast<BYTE>(precision);
    lf.lfClipPrecision = static_cast<BYTE>(clip);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitch);
    // The structure starts zeroed and at most one byte less than the array is copied, so a long
    // face name is cut but stays terminated. A null face leaves the name empty.
    if (face != nullptr)
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return CreateFontIndirectA(&lf);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // 0x300 is the version Win32 asks for in a LOGPALETTE.
    if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0)
        return nullptr;
    auto o = make(Kind::Palette);
    // The structure declares a single entry, but the caller's memory must hold palNumEntries of
    // them in a row.
    o->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return gdi_detail::add_object(o);
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    auto o = make(Kind::Region);
    // Corners may come in either order: (10, 0, 0, 5) is stored as (0, 0, 10, 5).
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
    // An empty rectangle still gives a valid handle, to a region that holds no rectangles.
    if (!ui_detail::rect_empty(r))
        o->rects.push_back(r);
    return gdi_detail::add_object(o);
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect != nullptr ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom)
                           : nullptr;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    auto d = gdi_detail::find_dc(dc);
    auto o = gdi_detail::find_object(object);
    if (!d || !o)
        return nullptr;
    // Pens, brushes, fonts and bitmaps go on to the shared code below through this slot; regions
    // and palettes return from the switch, as they have their own selection functions.
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
    case Kind::Pen: slot = &d->state.pen; break;
    case Kind::Brush: slot = &d->state.brush; break;
    case Kind::Font: slot = &d->state.font; break;
    case Kind::Bitmap:
        // Only a memory DC takes a bitmap, since a window DC draws into its window's surface.
        if (!d->memory || !o->pixels)
            return nullptr;
        slot = &d->state.bitmap;
        break;
    case Kind::Region: {
        SelectClipRgn(dc, object);
        // For a region the result is a region code dressed as a handle, as in Win32, so it must
        // not be selected back or deleted.
        return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(SIMPLEREGION));
    }
    case Kind::Palette: return SelectPalette(dc, object, FALSE);
    }
    const HGDIOBJ previous = *slot;
    // Leaving early matters for bitmaps: binding the current one again would reset the clip the
    // caller has set.
    if (previous == object)
        return previous;
    *slot = object;
    {
        gdi_detail::Table& t = gdi_detail::table();
        std::lock_guard<std::mutex> lock(t.mutex);
        // The new object gains a selection and the previous one loses its own in one locked step,
        // so DeleteObject never sees the counts half changed. The previous handle may be absent
        // from the table, hence the lookup.
        ++o->selected;
        auto old = t.objects.find(previous);
        if (old != t.objects.end() && old->second->selected > 0)
            --old->second->selected;
    }
    if (o->kind == Kind::Bitmap)
        bind_bitmap(*d, o);
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    gdi_detail::Table& t = gdi_detail::table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.objects.find(object);
    if (it == t.objects.end() || it->second->stock)
        return FALSE;
    if (it->second->selected > 0)  // Win32 refuses to delete a selected object
        return FALSE;
    // This drops the table's reference only; code that still holds the shared record keeps it
    // alive until it lets go.
    t.objects.erase(it);
    --t.live_objects;
    return TRUE;
}

size_t live_gdi_object_count() {
    gdi_detail::Table& t = gdi_detail::table();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.live_objects;
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
    auto o = gdi_detail::find_object(object);
    if (!o)
        return 0;
    switch (o->kind) {
    case Kind::Bitmap: {
        // A null buffer asks for the size needed, and a buffer smaller than the structure gets 0
        // and is left untouched. Pens, brushes and fonts below follow the same rule.
        if (out == nullptr)
            return static_cast<int>(sizeof(BITMAP));
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        bm.bmWidth = o->pixels->width;
        bm.bmHeight = o->pixels->height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = o->pixels->mono ? 1 : 32;
        // Monochrome rows are rounded up to whole 16-bit words: a width of 17 gives (32 / 16) * 2
        // = 4 bytes. Colour rows take four bytes a pixel. bmBits stays null, so the pixels cannot
        // be reached this way.
        bm.bmWidthBytes = o->pixels->mono ? ((o->pixels->width + 15) / 16) * 2 : o->pixels->width * 4;
        std::memcpy(out, &bm, sizeof bm);
        return static_cast<int>(sizeof bm);
    }
    case Kind::Font:
        if (out == nullptr)
            return static_cast<int>(sizeof(LOGFONTA));
        if (size < static_cast<int>(sizeof(LOGFONTA)))
            return 0;
        std::memcpy(out, &o->logfont, sizeof(LOGFONTA));
        return static_cast<int>(sizeof(LOGFONTA));
    case Kind::Pen: {
        if (out == nullptr)
            return static_cast<int>(sizeof(LOGPEN));
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        LOGPEN lp{static_cast<UINT>(o->pen_style), POINT{o->pen_width, 0}, o->colour};
        std::memcpy(out, &lp, sizeof lp);
        return static_cast<int>(sizeof lp);
    }
    case Kind::Brush: {
        if (out == nullptr)
            return static_cast<int>(sizeof(LOGBRUSH));
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{o->hollow ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID), o->colour, 0};
        std::memcpy(out, &lb, sizeof lb);
        return static_cast<int>(sizeof lb);
    }
    case Kind::Palette:
        // A palette answers with its number of entries as a WORD, not with the entries, and a null
        // buffer gets 0 here rather than a size.
        if (out == nullptr || size < static_cast<int>(sizeof(WORD)))
            return 0;
        *static_cast<WORD*>(out) = static_cast<WORD>(o->entries.size());
        return static_cast<int>(sizeof(WORD));
    case Kind::Region:
        return 0;
    }
    return 0;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background) {
    auto d = gdi_detail::find_dc(dc);
    auto o = gdi_detail::find_object(palette);
    if (!d || !o || o->kind != Kind::Palette)
        return nullptr;
    const HPALETTE previous = d->state.palette;
    d->state.palette = palette;
    // The flag is kept for RealizePalette, which passes on only a foreground palette. Selecting
    // through SelectObject always makes it foreground.
    d->state.palette_background = background != FALSE;
    return previous;
}

UINT RealizePalette(HDC dc) {
    auto d = gdi_detail::find_dc(dc);
    // The all-ones value marks an unknown DC, apart from a count of 0.
    if (!d)
        return static_cast<UINT>(-1);
    const std::vector<PALETTEENTRY> entries = gdi_detail::dc_palette(*d);
    // A foreground palette of a window becomes the screen's colours.
    if (!d->state.palette_background && !d->memory)
        ui_detail::palette_realized(d->hwnd, entries);
    // The result is the size of the DC's palette, whether or not the screen's colours changed.
    return static_cast<UINT>(entries.size());
}

void set_palette_screen(bool on) {
    gdi_detail::Table& t = gdi_detail::table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.palette_screen = on;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    auto d = gdi_detail::find_dc(dc);
    if (!d)
        return nullptr;
    // This only reads the slots that SelectObject and SelectPalette fill; a kind not listed,
    // regions among them, gives null.
    switch (kind) {
    case 1: return d->state.pen;      // OBJ_PEN
    case 2: return d->state.brush;    // OBJ_BRUSH
    case 5: return d->state.palette;  // OBJ_PAL
    case 6: return d->state.font;     // OBJ_FONT
    case 7: return d->state.bitmap;   // OBJ_BITMAP
    default: return nullptr;
    }
}

}  // namespace platform
