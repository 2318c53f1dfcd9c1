// Text through FreeType: every font maps to DejaVu Sans (bold from weight
// 600) at the LOGFONT's pixel height, anti-aliased, so metrics depend only
// on the font files and every run measures and draws alike.
#include "platform/ui/gdi.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/ui/gdi_state.h"

namespace platform {

namespace {

constexpr char kRegularFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kBoldFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kDefaultHeight = 11;

struct FontKey {
    bool bold;
    bool italic;
    int em;
    bool operator<(const FontKey& o) const {
        return std::tie(bold, italic, em) < std::tie(o.bold, o.italic, o.em);
    }
};

struct Library {
    std::mutex mutex;
    FT_Library ft = nullptr;
    bool failed = false;
    std::string problem;
    std::map<FontKey, FT_Face> faces;
};

Library& library() {
    static Library* lib = [] {
        auto* l = new Library;
        if (FT_Init_FreeType(&l->ft) != 0) {
            l->failed = true;
            l->problem = "FreeType could not be initialised";
        }
        return l;
    }();
    return *lib;
}

// Under the library lock.
FT_Face face_for_locked(Library& lib, const LOGFONTA& lf) {
    if (lib.failed)
        return nullptr;
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    int height = lf.lfHeight == 0 ? kDefaultHeight : std::abs(static_cast<int>(lf.lfHeight));
    height = std::min(height, 512);
    FontKey key{bold, italic, lf.lfHeight > 0 ? -height : height};
    auto it = lib.faces.find(key);
    if (it != lib.faces.end())
        return it->second;
    FT_Face face = nullptr;
    const char* path = bold ? kBoldFont : kRegularFont;
    if (FT_New_Face(lib.ft, path, 0, &face) != 0) {
        lib.problem = std::string("font file missing or unreadable: ") + path +
                      " (install fonts-dejavu-core)";
        return nullptr;
    }
    int em = height;
    if (lf.lfHeight > 0) {
        // A positive height is the cell height, ascent plus descent.
        const int cell = face->ascender - face->descender;
        em = cell > 0 ? std::max(1, height * face->units_per_EM / cell) : height;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
    if (italic) {
        FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
        FT_Set_Transform(face, &shear, nullptr);
    }
    lib.faces[key] = face;
    return face;
}

LOGFONTA font_of(const gdi_detail::Dc& dc) {
    auto o = gdi_detail::find_object(dc.state.font);
    if (o && o->kind == gdi_detail::Kind::Font)
        return o->logfont;
    LOGFONTA lf{};
    lf.lfHeight = -kDefaultHeight;
    lf.lfWeight = FW_NORMAL;
    return lf;
}

// UTF-8 when the bytes are valid UTF-8, else one character per byte.
std::u32string decode(const char* text, int length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::u32string out;
    int i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2
                        : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= length)
            break;
        char32_t cp = extra == 0 ? c : static_cast<char32_t>(c & (0x3F >> extra));
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (!valid)
            break;
        out.push_back(cp);
        i += extra + 1;
    }
    if (i >= length)
        return out;
    out.clear();
    for (int k = 0; k < length; ++k)
        out.push_back(p[k]);
    return out;
}

struct Metrics {
    int ascent = 0;
    int descent = 0;
};

// Under the library lock.
Metrics metrics_locked(FT_Face face) {
    return Metrics{static_cast<int>((face->size->metrics.ascender + 63) >> 6),
                   static_cast<int>((-face->size->metrics.descender + 63) >> 6)};
}

int advance_locked(FT_Face face, char32_t c) {
    if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) != 0)
        return 0;
    return static_cast<int>((face->glyph->advance.x + 32) >> 6);
}

int length_of(LPCSTR text, int length) {
    if (text == nullptr)
        return 0;
    return length < 0 ? static_cast<int>(std::strlen(text)) : length;
}

SIZE extent_locked(FT_Face face, const std::u32string& chars) {
    int width = 0;
    for (char32_t c : chars)
        width += advance_locked(face, c);
    const Metrics m = metrics_locked(face);
    return SIZE{width, m.ascent + m.descent};
}

// Draws at target coordinates (x, top of the cell), blending coverage with
// the text colour inside clip.
void render_locked(FT_Face face, gdi_detail::Dc& dc, int x, int top, const std::u32string& chars,
                   const ui_detail::RectList& clip) {
    gdi_detail::Pixels& px = *dc.target;
    const uint32_t colour = gdi_detail::to_pixel(dc.state.text_colour);
    const int cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    const int baseline = top + metrics_locked(face).ascent;
    int pen_x = x;
    for (char32_t c : chars) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int gx = pen_x + g->bitmap_left;
        const int gy = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int ty = gy + static_cast<int>(row);
            for (unsigned col = 0; col < bm.width; ++col) {
                const int a = bm.buffer[static_cast<int>(row) * bm.pitch + static_cast<int>(col)];
                if (a == 0)
                    continue;
                const int tx = gx + static_cast<int>(col);
                if (!ui_detail::contains(clip, tx, ty))
                    continue;
                uint32_t& d = px.row(ty)[tx];
                if (px.mono) {
                    d = a >= 128 ? gdi_detail::mono_of(colour) : d;
                    continue;
                }
                const int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                const int r = (cr * a + dr * (255 - a) + 127) / 255;
                const int gg = (cg * a + dg * (255 - a) + 127) / 255;
                const int b = (cb * a + db * (255 - a) + 127) / 255;
                d = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(gg) << 8) |
                    static_cast<uint32_t>(b);
            }
        }
        pen_x += static_cast<int>((g->advance.x + 32) >> 6);
    }
}

}  // namespace

bool fonts_available(std::string* problem) {
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    LOGFONTA lf{};
    lf.lfHeight = -kDefaultHeight;
    lf.lfWeight = FW_NORMAL;
    bool ok = face_for_locked(lib, lf) != nullptr;
    lf.lfWeight = FW_BOLD;
    ok = ok && face_for_locked(lib, lf) != nullptr;
    if (!ok && problem != nullptr)
        *problem = lib.problem;
    return ok;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* out) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || out == nullptr)
        return FALSE;
    const std::u32string chars = decode(text != nullptr ? text : "", length_of(text, length));
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    FT_Face face = face_for_locked(lib, font_of(*d));
    if (face == nullptr)
        return FALSE;
    *out = extent_locked(face, chars);
    return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* out) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || out == nullptr)
        return FALSE;
    const LOGFONTA lf = font_of(*d);
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    FT_Face face = face_for_locked(lib, lf);
    if (face == nullptr)
        return FALSE;
    const Metrics m = metrics_locked(face);
    *out = TEXTMETRICA{};
    out->tmAscent = m.ascent;
    out->tmDescent = m.descent;
    out->tmHeight = m.ascent + m.descent;
    out->tmInternalLeading = out->tmHeight - static_cast<LONG>(face->size->metrics.y_ppem);
    out->tmAveCharWidth = advance_locked(face, U'x');
    out->tmMaxCharWidth = static_cast<LONG>((face->size->metrics.max_advance + 63) >> 6);
    out->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const INT*) {
    auto d = gdi_detail::find_dc(dc);
    if (!d || !d->target)
        return FALSE;
    const std::u32string chars = decode(text != nullptr ? text : "", text != nullptr ? static_cast<int>(length) : 0);
    const int tx = gdi_detail::to_target_x(*d, x), ty = gdi_detail::to_target_y(*d, y);
    ui_detail::RectList clip = d->state.clip;
    RECT box{};
    if (rect != nullptr)
        box = gdi_detail::target_rect(*d, rect->left, rect->top, rect->right, rect->bottom);
    if (rect != nullptr && (options & ETO_OPAQUE))
        gdi_detail::fill_target(*d, box, gdi_detail::to_pixel(d->state.bk_colour), R2_COPYPEN);
    if (rect != nullptr && (options & ETO_CLIPPED))
        clip = ui_detail::intersect(clip, box);
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    FT_Face face = face_for_locked(lib, font_of(*d));
    if (face == nullptr)
        return FALSE;
    if (d->state.bk_mode == OPAQUE) {
        const SIZE size = extent_locked(face, chars);
        const RECT cell{tx, ty, tx + size.cx, ty + size.cy};
        for (const RECT& part : ui_detail::intersect(clip, cell))
            gdi_detail::fill_target(*d, part, gdi_detail::to_pixel(d->state.bk_colour), R2_COPYPEN);
    }
    render_locked(face, *d, tx, ty, chars, clip);
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(length_of(text, length)), nullptr);
}

int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format) {
    if (rect == nullptr || text == nullptr)
        return 0;
    std::string source(text, static_cast<size_t>(length_of(text, length)));
    if (!(format & DT_NOPREFIX)) {
        // "&&" is an ampersand; a single "&" only marks the mnemonic.
        std::string plain;
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '&' && i + 1 < source.size()) {
                plain += source[++i];
                continue;
            }
            if (source[i] != '&')
                plain += source[i];
        }
        source = plain;
    }
    const int width = rect->right - rect->left;
    auto measure = [&](const std::string& s) {
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size;
    };
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(source);
    } else {
        size_t start = 0;
        while (start <= source.size()) {
            size_t end = source.find('\n', start);
            std::string paragraph = source.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // "\r\n" and "\n\r" (as the localisation file writes its line
            // breaks) are each one break; the carriage return draws nothing.
            if (!paragraph.empty() && paragraph.back() == '\r')
                paragraph.pop_back();
            if (!paragraph.empty() && paragraph.front() == '\r')
                paragraph.erase(0, 1);
            if (!(format & DT_WORDBREAK)) {
                lines.push_back(paragraph);
            } else {
                std::string line;
                size_t pos = 0;
                while (pos <= paragraph.size()) {
                    size_t space = paragraph.find(' ', pos);
                    const std::string word = paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
                    const std::string candidate = line.empty() ? word : line + " " + word;
                    if (!line.empty() && measure(candidate).cx > width) {
                        lines.push_back(line);
                        line = word;
                    } else {
                        line = candidate;
                    }
                    if (space == std::string::npos)
                        break;
                    pos = space + 1;
                }
                lines.push_back(line);
            }
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    const int line_height = std::max<LONG>(1, measure("Ag").cy);
    const int total = line_height * static_cast<int>(lines.size());
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::string& l : lines)
            widest = std::max<int>(widest, measure(l).cx);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = (rect->top + rect->bottom - line_height) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - line_height;
    for (const std::string& l : lines) {
        const int w = measure(l).cx;
        int x = rect->left;
        if (format & DT_CENTER)
            x = (rect->left + rect->right - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        ExtTextOutA(dc, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect, l.c_str(),
                    static_cast<UINT>(l.size()), nullptr);
        y += line_height;
    }
    return total;
}

}  // namespace platform
