/*
 * Draws a horizontal or vertical ruler with ticks, number labels and up to two marker lines. The
 * setters store their value and go through UpdateUnitScale, which works out the tick step and
 * label factor again and repaints a visible ruler; before the window exists they only store, and
 * OnCreate catches up. Painting takes its positions from the views functions, fed by geometry(),
 * and draws the markers last. The markers are drawn by inverting, and m_markers_drawn records
 * whether they are on screen, so SetMarkers can move them without a full repaint.
 */
#include "source/views/wnd_ruler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ui/paint.h"

using platform::CRect;

// The two direction flags are kept as exact opposites, whatever nonzero value comes in.
CWndRuler::CWndRuler(int vertical) : m_vertical(vertical != 0 ? 1 : 0), m_horizontal(vertical != 0 ? 0 : 1) {
    LOGFONTA font{};
    font.lfHeight = 10;
    font.lfWeight = FW_NORMAL;
    font.lfPitchAndFamily = 0x22;  // variable pitch, Swiss family
    std::strncpy(font.lfFaceName, "Small Fonts", sizeof font.lfFaceName - 1);
    // The font record starts zeroed and one byte is held back, so the name always ends in a zero.
    m_font.CreateFontIndirect(&font);
    m_marker_pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
}

CWndRuler::~CWndRuler() = default;

void CWndRuler::SetUnit(int unit, int pixelDpi) {
    m_unit = unit;
    // The pixel resolution is taken only with unit 3; with other units the earlier one stays.
    if (unit == 3) m_pixel_dpi = pixelDpi;
    UpdateUnitScale();
}

void CWndRuler::SetOrigin(int pixels) {
    m_origin = pixels;
    UpdateUnitScale();
}

void CWndRuler::SetLength(int length) {
    // The length comes in 1/1200 inch and is kept in inches: 10200 becomes 8.5.
    m_length = static_cast<float>(length / 1200.0);
    UpdateUnitScale();
}

void CWndRuler::SetDisplayDpi(int dpi) {
    // An unchanged value returns here, which saves a repaint. SetOffset does the same.
    if (dpi == m_display_dpi) return;
    m_display_dpi = dpi;
    UpdateUnitScale();
}

void CWndRuler::SetOffset(int pixels) {
    if (pixels == m_offset) return;
    m_offset = pixels;
    UpdateUnitScale();
}

// Does nothing until OnCreate has set m_created, so values may be set in any order before the
// window is made. UpdateWindow paints at once and does not wait for the message queue.
void CWndRuler::UpdateUnitScale() {
    if (m_created == 0) return;
    const views::UnitScale scale = views::unit_scale(m_unit, m_pixel_dpi);
    m_label_factor = scale.label_factor;
    m_tick_step = scale.tick_step;
    if (IsWindowVisible()) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

// The client area cut along the ruler's direction: it starts at the origin and ends after the
// measured length or at the window's edge, whichever comes first.
void CWndRuler::GetRulerRect(CRect* out) const {
    GetClientRect(out);
    const int extent = views::ruler_extent(m_display_dpi, m_length, m_offset);
    if (m_vertical != 0) {
        out->top = m_origin;
        out->bottom = std::min<int>(out->bottom, m_origin + extent);
    } else {
        out->left = m_origin;
        out->right = std::min<int>(out->right, m_origin + extent);
    }
}

views::RulerGeometry CWndRuler::geometry() const {
    return views::RulerGeometry{m_vertical != 0, m_offset, m_display_dpi, m_origin, m_length, m_tick_step};
}

int CWndRuler::OnCreate(platform::LPCREATESTRUCT cs) {
    const int result = platform::CWnd::OnCreate(cs);
    if (result == -1) return result;
    m_created = 1;
    // Applies whatever was set before the window existed.
    UpdateUnitScale();
    return result;
}

void CWndRuler::paint(platform::CDC& dc) {
    CRect ruler;
    GetRulerRect(&ruler);
    dc.FillSolidRect(ruler, platform::GetSysColor(COLOR_BTNFACE));
    const views::RulerGeometry g = geometry();
    const int first = views::first_tick_index(g);
    HGDIOBJ old_font = dc.SelectObject(&m_font);
    char widest[32];
    // The widest number is measured first, to decide how many ticks must pass between two labels.
    std::snprintf(widest, sizeof widest, "%d", views::widest_label_value(m_length, m_tick_step, m_label_factor));
    const int label_width = dc.GetTextExtent(widest).cx;
    const int every = views::label_every(label_width, m_display_dpi, m_tick_step);
    dc.SetBkMode(TRANSPARENT);
    const int far_end = m_vertical != 0 ? ruler.bottom : ruler.right;
    const int near_end = m_vertical != 0 ? ruler.top : ruler.left;
    for (int k = 0;; ++k) {
        const int position = views::tick_position(g, first, k);
        // The loop has no other end. A display resolution below 1 stops it at the first tick.
        if (position > far_end || m_display_dpi < 1) break;
        if (position < near_end) continue;
        const int index = first + k;
        // Even indexes get a full tick, odd ones a shorter one.
        const bool whole = index % 2 == 0;
        char label[32];
        std::snprintf(label, sizeof label, "%d", views::tick_label(index, m_label_factor));
        const int characters = static_cast<int>(std::strlen(label));
        // White one pixel along, then black in place: an embossed look.
        for (int pass = 0; pass < 2; ++pass) {
            const int at = position + (pass == 0 ? 1 : 0);
            // For a tick length of 8, a short tick measures 6 in the white pass and 7 in the black
            // one.
            const int length = whole ? m_tick_length : m_tick_length / 2 + (pass == 0 ? 2 : 3);
            dc.SelectStockObject(pass == 0 ? WHITE_PEN : BLACK_PEN);
            dc.SetTextColor(pass == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
            int outer = 0;
            if (m_vertical != 0) {
                const int inner = ruler.right - 2;
                outer = inner - length;
                dc.MoveTo(inner, at);
                dc.LineTo(outer, at);
            } else {
                const int inner = ruler.bottom - 2;
                outer = inner - length;
                dc.MoveTo(at, inner);
                dc.LineTo(at, outer);
            }
            // Zero means no labels, and the test also keeps the remainder from dividing by zero.
            if (every == 0 || index % every != 0) continue;
            if (m_vertical == 0) {
                const int width = dc.GetTextExtent(label).cx;
                dc.TextOut(at - width / 2, ruler.top, label);
                continue;
            }
            const unsigned width = static_cast<unsigned>(dc.GetTextExtent(label).cx);
            const int left = std::max<int>(static_cast<int>(ruler.left) + 2,
                                           outer - static_cast<int>(width / static_cast<unsigned>(characters)));
            // On a vertical ruler the digits are stacked 8 pixels apart. For "12" at position 100
            // they start at 94 and 102.
            for (int c = 0; c < characters; ++c)
                dc.TextOut(left, at - 3 * characters + 8 * c, std::string(1, label[c]));
        }
    }
    dc.SelectObject(old_font);
    // The fill above has wiped the markers, so the flag is cleared before draw_markers flips it to
    // drawn.
    m_markers_drawn = 0;
    draw_markers(dc);
}

// Drawing the same lines twice restores what was under them, so this both shows and removes the
// markers and flips the flag each time. The positions must therefore be the same in both calls.
void CWndRuler::draw_markers(platform::CDC& dc) {
    CRect ruler;
    GetRulerRect(&ruler);
    const int old_rop = dc.SetROP2(R2_NOTXORPEN);
    HGDIOBJ old_pen = dc.SelectObject(&m_marker_pen);
    for (int i = 0; i < 2; ++i) {
        // Two equal markers are drawn once, as the second line would erase the first.
        if (i == 1 && m_markers[1] == m_markers[0]) break;
        if (m_markers[i] < 0) continue;
        const int at = views::marker_position(m_markers[i], m_display_dpi, m_offset, m_origin);
        if (m_vertical != 0) {
            if (at < ruler.top || at >= ruler.bottom) continue;
            dc.MoveTo(ruler.left, at);
            dc.LineTo(ruler.right, at);
        } else {
            if (at < ruler.left || at >= ruler.right) continue;
            dc.MoveTo(at, ruler.top);
            dc.LineTo(at, ruler.bottom);
        }
    }
    dc.SelectObject(old_pen);
    dc.SetROP2(old_rop);
    m_markers_drawn = m_markers_drawn != 0 ? 0 : 1;
}

void CWndRuler::SetMarkers(int first, int second) {
    if (m_hWnd == nullptr) {
        m_markers[0] = first;
        m_markers[1] = second;
        return;
    }
    platform::CClientDC dc(this);
    // The old lines must go before the new positions are stored, or they could no longer be found.
    if (m_markers_drawn != 0) draw_markers(dc);  // drawn again, they go
    m_markers[0] = first;
    m_markers[1] = second;
    draw_markers(dc);
}

LRESULT CWndRuler::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        platform::CPaintDC dc(this);
        paint(dc);
        return 0;
    }
    case WM_ERASEBKGND: {
        platform::CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, platform::GetSysColor(COLOR_BTNFACE));
        // Windows owns this device context; detaching it keeps the wrapper from deleting it.
        dc.Detach();
        return DefWindowProc(msg, wParam, lParam);
    }
    default:
        return platform::CWnd::WindowProc(msg, wParam, lParam);
    }
}
