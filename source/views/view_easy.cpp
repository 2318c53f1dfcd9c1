/*
 * Keeps a view's image, document area, scan mode and resolution, maps points between document,
 * display and client coordinates, and turns redraw requests into invalidated rectangles. Setters
 * that affect the scale only raise m_dirty; ensure_scale later rebuilds the step table, so several
 * setters in a row cost one rebuild. Mapping and scale both ask the virtual GetDisplayDpi and
 * GetViewRect, which lets a derived view change them in one place. Palette messages end in
 * RealizePalette, which picks the colours by scan mode.
 */
#include "source/views/view_easy.h"

#include <algorithm>

#include "platform/ui/paint.h"
#include "platform/ui/window.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/common/palettes.h"
#include "source/views/view_math.h"

using platform::CPoint;
using platform::CRect;

CViewEasy::CViewEasy() = default;

CViewEasy::~CViewEasy() {
    if (m_image_owned != 0) delete m_image;
    if (m_palette != nullptr) platform::DeleteObject(m_palette);
}

CViewEasy* CViewEasy::SetImage(CImageBuffer* image, int owned) {
    // Passing the current image again does not delete it, so a caller can change just the
    // ownership. An image held with owned 0 is left to its owner.
    if (m_image_owned != 0 && m_image != image) delete m_image;
    m_image = image;
    m_image_owned = owned;
    // The step table depends on the image's dpi. Nothing is repainted here; that waits for Refresh
    // or another redraw.
    m_dirty = 1;
    return this;
}

CViewEasy* CViewEasy::SetBackgroundColor(COLORREF colour) {
    m_background = colour;
    return this;
}

CViewEasy* CViewEasy::SetScanMode(int id) {
    m_scan_mode = id;
    return this;
}

CViewEasy* CViewEasy::SetDisplayDpi(int dpi) {
    m_display_dpi = dpi;
    m_dirty = 1;
    return this;
}

CViewEasy* CViewEasy::SetArea(int left, int top, int right, int bottom) {
    m_area.SetRect(left, top, right, bottom);
    m_dirty = 1;
    return this;
}

void CViewEasy::GetArea(CRect* out) const { *out = m_area; }

int CViewEasy::IsTrueColorDisplay() const {
    HDC dc = platform::GetDC(m_hWnd);
    const int bits = platform::GetDeviceCaps(dc, BITSPIXEL);
    // An 8-bit screen that works through a palette is a 256-colour one,
    // whatever its bit count says.
    const bool palette = (platform::GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0;
    platform::ReleaseDC(m_hWnd, dc);
    // An 8-bit screen without a palette counts as true colour; a 4-bit one does not.
    return bits > 7 && !palette ? 1 : 0;
}

// GetDisplayBits and OnQueryNewPalette read the stored answer, so this has to run again after the
// screen's depth changes.
int CViewEasy::UpdateDisplayDepth() {
    m_true_colour = IsTrueColorDisplay();
    return m_true_colour;
}

BOOL CViewEasy::IsColorMode() const { return views::is_colour_mode(m_scan_mode) ? TRUE : FALSE; }
BOOL CViewEasy::IsGrayMode() const { return views::is_grey_mode(m_scan_mode) ? TRUE : FALSE; }
BOOL CViewEasy::IsLineArtMode() const { return views::is_line_art_mode(m_scan_mode) ? TRUE : FALSE; }
int CViewEasy::GetDisplayBits() const { return views::display_bits(m_scan_mode, m_true_colour != 0); }

void CViewEasy::ToDisplayColors(unsigned* colours, int count) const {
    for (int i = 0; i < count; ++i) colours[i] = views::display_colour(colours[i], m_scan_mode);
}

void CViewEasy::SetLuts(const CLkTable*, const CLkTable*, const CLkTable*) {}
void CViewEasy::GetLuts(CLkTable*, CLkTable*, CLkTable*) const {}

void CViewEasy::DocToDevice(CPoint* point) const {
    const int dpi = GetDisplayDpi();
    point->x = views::doc_to_device(point->x, dpi);
    point->y = views::doc_to_device(point->y, dpi);
}

void CViewEasy::DeviceToDoc(CPoint* point) const {
    const int dpi = GetDisplayDpi();
    point->x = views::device_to_doc(point->x, dpi);
    point->y = views::device_to_doc(point->y, dpi);
}

void CViewEasy::GetDisplayAreaRect(CRect* out) const {
    const float scale = static_cast<float>(GetDisplayDpi()) / 1200.0f;
    const int left = static_cast<int>(static_cast<float>(m_area.left) * scale);
    const int top = static_cast<int>(static_cast<float>(m_area.top) * scale);
    // Width and height are truncated on their own and added to the start, so the size does not
    // vary with the area's position. At 30 dpi, left 1230 and right 2460 give 30 and 60, while
    // scaling 2460 directly would give 61.
    out->SetRect(left, top, left + static_cast<int>(static_cast<float>(m_area.Width()) * scale),
                 top + static_cast<int>(static_cast<float>(m_area.Height()) * scale));
}

// Area origin and point are rounded to pixels separately and then subtracted, which keeps all
// points on one pixel grid. At 30 dpi with the area at 1200, no scroll and the view at 0, document
// 1800 becomes 45 - 30 = 15.
void CViewEasy::DocToClient(CPoint* point) const {
    CPoint area_origin = m_area.TopLeft();
    DocToDevice(&area_origin);
    DocToDevice(point);
    CRect view;
    GetViewRect(&view);
    point->x += view.left - area_origin.x - m_scroll_origin.x;
    point->y += view.top - area_origin.y - m_scroll_origin.y;
}

void CViewEasy::ClientToDoc(CPoint* point) const {
    CPoint area_origin = m_area.TopLeft();
    DocToDevice(&area_origin);
    CRect view;
    GetViewRect(&view);
    // The shifts are in display pixels, so they must be added before the one conversion to
    // document units. A round trip is only as fine as a pixel, 40 units at 30 dpi.
    point->x += m_scroll_origin.x + area_origin.x - view.left;
    point->y += m_scroll_origin.y + area_origin.y - view.top;
    DeviceToDoc(point);
}

void CViewEasy::ClientToArea(CPoint* point) const {
    CRect view;
    GetViewRect(&view);
    point->x += m_scroll_origin.x - view.left;
    point->y += m_scroll_origin.y - view.top;
}

namespace {

// Two corners are enough because the conversions passed in scale and shift but do not rotate.
template <typename Convert>
void convert_corners(CRect* rect, Convert convert) {
    CPoint top_left = rect->TopLeft();
    CPoint bottom_right = rect->BottomRight();
    convert(&top_left);
    convert(&bottom_right);
    rect->SetRect(top_left.x, top_left.y, bottom_right.x, bottom_right.y);
}

}  // namespace

void CViewEasy::DocRectToDevice(CRect* rect) const {
    convert_corners(rect, [this](CPoint* p) { DocToDevice(p); });
}
void CViewEasy::DeviceRectToDoc(CRect* rect) const {
    convert_corners(rect, [this](CPoint* p) { DeviceToDoc(p); });
}
void CViewEasy::DocRectToClient(CRect* rect) const {
    convert_corners(rect, [this](CPoint* p) { DocToClient(p); });
}
void CViewEasy::ClientRectToDoc(CRect* rect) const {
    convert_corners(rect, [this](CPoint* p) { ClientToDoc(p); });
}
void CViewEasy::ClientRectToArea(CRect* rect) const {
    convert_corners(rect, [this](CPoint* p) { ClientToArea(p); });
}

void CViewEasy::GetScrolledViewRect(CRect* out) const {
    GetViewRect(out);
    // Keeps the view's size and moves its top left corner to the scroll origin, giving the visible
    // part in display pixels counted from the area's start.
    out->OffsetRect(m_scroll_origin.x - out->left, m_scroll_origin.y - out->top);
}

void CViewEasy::UpdateDisplayScale() {
    if (m_image == nullptr || m_image->IsEmpty()) {
        // An empty table is the sign for no usable scale, which ensure_scale reports as false.
        m_steps.clear();
        return;
    }
    views::build_step_table(m_image->GetXDpi(), GetDisplayDpi(), &m_steps);
}

int CViewEasy::GetDisplayDpi() const { return m_display_dpi; }

void CViewEasy::GetViewRect(CRect* out) const {
    *out = CRect();
    if (m_hWnd != nullptr) GetClientRect(out);
}

bool CViewEasy::ensure_scale() {
    if (m_dirty != 0) {
        UpdateDisplayScale();
        // Cleared even when the table came out empty, so a failed build is not repeated until
        // something marks the view dirty. A resolution change that bypasses the setters must set
        // m_dirty or call UpdateDisplayScale itself.
        m_dirty = 0;
    }
    return !m_steps.empty();
}

void CViewEasy::Refresh(int force) {
    const bool has_image = m_image != nullptr && !m_image->IsEmpty();
    // A non-zero force repaints without an image too, so that a removed picture does not stay on
    // screen.
    if (force == 0 && !has_image) return;
    if (has_image) ensure_scale();
    Redraw();
}

void CViewEasy::RedrawDocRect(CRect docRect) {
    // Runs before the window check, so the step table is current even for a view without a window.
    ensure_scale();
    if (m_hWnd == nullptr) return;
    DocRectToClient(&docRect);
    CRect view;
    GetViewRect(&view);
    CRect part;
    if (!part.IntersectRect(&docRect, &view)) return;
    InvalidateRect(&part, FALSE);
    // Paints before returning instead of waiting for the message queue.
    UpdateWindow();
}

void CViewEasy::Redraw() {
    if (m_hWnd == nullptr) return;
    CRect view;
    GetViewRect(&view);
    InvalidateRect(&view, FALSE);
    UpdateWindow();
}

int CViewEasy::RealizePalette(platform::CDC* dc) {
    struct {
        platform::LOGPALETTE header;
        // LOGPALETTE declares a single entry; these 255 directly behind it make room for the 256
        // greys.
        PALETTEENTRY more[255];
    } palette{};
    palette.header.palVersion = 0x300;
    PALETTEENTRY* entries = palette.header.palPalEntry;
    if (IsGrayMode()) {
        MakeGrayLogPalette(entries);
        palette.header.palNumEntries = 256;
    } else if (IsLineArtMode()) {
        MakeBlackWhiteLogPalette(entries);
        palette.header.palNumEntries = 2;
    } else {
        MakeCubeLogPalette(entries);
        palette.header.palNumEntries = 216;
    }
    HPALETTE made = platform::CreatePalette(&palette.header);
    // On failure the previous palette stays in m_palette, still owned by the view.
    if (made == nullptr) return 0;
    platform::SelectPalette(dc->GetSafeHdc(), made, FALSE);
    const int realised = static_cast<int>(platform::RealizePalette(dc->GetSafeHdc()));
    // The previous palette may still be selected into a context; the
    // layer keeps selected objects, so it goes once it is free.
    if (m_palette != nullptr) platform::DeleteObject(m_palette);
    m_palette = made;
    return realised;
}

LRESULT CViewEasy::OnQueryNewPalette() {
    if (m_true_colour != 0 || m_hWnd == nullptr) return 0;
    platform::CClientDC dc(this);
    // A count of 0 means no entry changed, so the repaint is skipped.
    if (RealizePalette(&dc) == 0) return 0;
    Invalidate(TRUE);
    return 1;
}

void CViewEasy::OnPaletteChanged(HWND changer) {
    // The window layer has no desktop window; a change without a window
    // stands for one the desktop made.
    if (changer != nullptr) OnQueryNewPalette();
}

LRESULT CViewEasy::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_QUERYNEWPALETTE:
        return OnQueryNewPalette();
    case WM_PALETTECHANGED:
        DefWindowProc(msg, wParam, lParam);
        OnPaletteChanged(reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, which avoids a flash before the image is painted.
        return 1;
    default:
        return platform::CWnd::WindowProc(msg, wParam, lParam);
    }
}
