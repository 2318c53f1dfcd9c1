/*
 * Puts overlays on a zoomed image and keeps two rulers and the readouts in step with it. There are
 * two drawing paths: paint() draws the image and the mixed-in outlines for an invalid region,
 * while a repeating timer plots the dashed box straight onto the window between paints. m_box
 * links the two, holding where the box was last drawn so that spot can be invalidated, and being
 * told when a paint has covered it. Changes of area or size end in OnViewChanged, which hands
 * length, offset and resolution to the rulers. OnCreate builds the child windows, the scratch
 * frame and the timer; before it and after OnDestroy they are null, hence the many null checks.
 */
#include "source/views/view_prev.h"

#include <vector>

#include "platform/ui/cursors.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/job_list.h"
#include "source/jobs/scan_frame.h"
#include "source/jobs/scanner_model.h"
#include "source/jobs/tone/lk_table.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"
#include "source/twain/widgets/tool_tip.h"
#include "source/views/dash_walk.h"
#include "source/views/frame_cursors.h"
#include "source/views/frame_outlines.h"
#include "source/views/preview_readout.h"
#include "source/views/preview_reports.h"
#include "source/views/view_math.h"
#include "source/views/wnd_ruler.h"

using platform::CDC;
using platform::CPoint;
using platform::CRect;

namespace {

// Child window ids of the rulers; they follow kCornerButtonId (6030) and must differ from it,
// because OnCommand picks out the corner button by its id.
constexpr int kHorizontalRulerId = 6031;
constexpr int kVerticalRulerId = 6032;
// Zero-based positions for GetSubMenu in menu kMenuId. The unit popup is nested inside the first
// popup, the windows popup is on the top level. Adding or removing menu entries ahead of them
// shifts these numbers.
constexpr int kUnitPopupPosition = 12;
constexpr int kWindowsPopupPosition = 4;
// Command ids that serve twice: they find the menu entry to tick and name the window that
// IsWindowShown is asked about.
constexpr UINT kWindowItems[] = {32851, 32852, 32853};
constexpr int kOutsideColour = 0x00FFFFFF;

// The size the last preview view handled; shared, as the frame window
// recreates its view and a resize to the same size must change nothing.
SIZE g_remembered_size{-1, -1};

void plot_on(HDC dc, int x, int y, COLORREF colour) {
    platform::SetPixel(dc, x, y, colour);
}

}  // namespace

CViewPrev::CViewPrev()
    : m_red_table(std::make_unique<CLkTable>(256)),
      m_green_table(std::make_unique<CLkTable>(256)),
      m_blue_table(std::make_unique<CLkTable>(256)),
      m_ruler_width(platform::GetSystemMetrics(SM_CXHSCROLL) + 6) {
    // Both pens are used through draw_outline, which mixes them with the screen, so the colour
    // seen depends on what lies beneath. A COLORREF is 0x00BBGGRR, which makes 0x000000FF red.
    m_other_frame_pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_preview_rect_pen.CreatePen(PS_SOLID, 2, 0x000000FF);
    // The zoom tool is this view's own; the base must not zoom on a click.
    set_click_zoom(false);
    // The bed outside the preview image shows white, not the image
    // window's red; an owner may still choose another colour.
    SetBackgroundColor(RGB(255, 255, 255));
}

// OnDestroy deletes an owned reference too, but clears the pointer and the flag, so the image is
// not deleted twice. This covers a reference still held when the object goes.
CViewPrev::~CViewPrev() {
    if (m_reference_owned != 0)
        delete m_reference;
}

QPreferences* CViewPrev::preferences() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    return calls != nullptr ? calls->GetPreferences() : nullptr;
}

CJob* CViewPrev::current_job() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    return calls != nullptr ? calls->GetCurrentJob() : nullptr;
}

// No client size is negative, so -1 by -1 makes the next OnSize go through its full refit.
void CViewPrev::reset_remembered_size() {
    g_remembered_size = SIZE{-1, -1};
}

// Drops the reference image along with the old picture, so a caller that wants one must set it
// after this call. Until then UpdatePixelInfo samples the displayed image.
void CViewPrev::SetImage(CImageBuffer* image, int owned) {
    CViewEasy::SetImage(image, owned);
    SetReferenceImage(nullptr, 0);
}

void CViewPrev::SetReferenceImage(CImageBuffer* image, int owned) {
    // Passing the same image again must not delete it, as the pointer is stored once more just
    // below; such a call only changes who owns it.
    if (m_reference_owned != 0 && m_reference != image)
        delete m_reference;
    m_reference = image;
    m_reference_owned = owned;
}

// The order matters: OnViewChanged reads the area and the display resolution back to set up the
// rulers, so both must be up to date first.
void CViewPrev::SetArea(int left, int top, int right, int bottom) {
    CViewEasy::SetArea(left, top, right, bottom);
    UpdateDisplayScale();
    OnViewChanged();
}

// The rulers take an index derived from the unit, while the view keeps the unit itself for
// cursor_readout. Only the pixel unit goes on to refresh the colour readout, sampled at the centre
// of the visible image because no cursor position is at hand.
void CViewPrev::SetUnit(int unit, int dpi) {
    const int index = views::ruler_unit_index(unit);
    if (m_horizontal_ruler != nullptr)
        m_horizontal_ruler->SetUnit(index, dpi);
    if (m_vertical_ruler != nullptr)
        m_vertical_ruler->SetUnit(index, dpi);
    m_view_unit = unit;
    m_pixel_dpi = dpi;
    if (unit != views::kUnitPixel || m_hWnd == nullptr)
        return;
    CRect view;
    GetViewRect(&view);
    CPoint centre = view.CenterPoint();
    ClientToDoc(&centre);
    UpdatePixelInfo(centre);
}

// Besides the three child windows this sets the flag that GetViewRect, paint and OnSize use to
// reserve the ruler strips. It does not refit the image; it only repaints it at once. OnCreate
// calls it with the stored flag to bring new windows into line.
void CViewPrev::ShowRulers(BOOL show) {
    const int command = show ? SW_SHOW : SW_HIDE;
    if (m_horizontal_ruler != nullptr && m_horizontal_ruler->m_hWnd != nullptr)
        m_horizontal_ruler->ShowWindow(command);
    if (m_vertical_ruler != nullptr && m_vertical_ruler->m_hWnd != nullptr)
        m_vertical_ruler->ShowWindow(command);
    if (m_corner_button != nullptr && m_corner_button->m_hWnd != nullptr)
        m_corner_button->ShowWindow(command);
    m_rulers_shown = show ? 1 : 0;
    if (m_hWnd == nullptr)
        return;
    Invalidate(TRUE);
    UpdateWindow();
}

void CViewPrev::EnableFrameTimer(BOOL enable) {
    if (m_hWnd == nullptr)
        return;
    // Killing first means that enabling twice still leaves one timer, starting a fresh period.
    // While it is off, OnTimer no longer redraws the dashed box, so a repaint that covers the box
    // leaves it hidden.
    KillTimer(kSelectionBoxTimer);
    if (enable)
        SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
}

// The part of the client area left for the image. With a ruler width of 23, a client area of 800
// by 600 gives (23, 23, 800, 600) while the rulers are shown and the whole area when they are
// hidden.
void CViewPrev::GetViewRect(CRect* out) const {
    GetClientRect(out);
    if (m_rulers_shown == 0)
        return;
    out->left += m_ruler_width;
    out->top += m_ruler_width;
}

// Outlines ----------------------------------------------------------------

void CViewPrev::draw_outline(CDC& dc, const RECT& rect, float angle, platform::CPen& pen) {
    HGDIOBJ old_pen = dc.SelectObject(&pen);
    HGDIOBJ old_brush = dc.SelectStockObject(HOLLOW_BRUSH);
    // NOTXOR gives the inverse of pen XOR screen: the red pen shows red on white, and the black
    // pen inverts whatever is there. Drawing the same line twice restores the pixels, so an
    // outline must go onto freshly painted image exactly once.
    const int old_mix = dc.SetROP2(R2_NOTXORPEN);
    if (angle == 0.0f) {
        CRect client(rect);
        DocRectToClient(&client);
        dc.Rectangle(client.left, client.top, client.right, client.bottom);
    } else {
        // The frame is rotated in document coordinates and only its corners are converted to
        // client points, so zoom and scroll apply after the rotation.
        const CScanFrame frame(rect, angle, 0.0f);
        CPoint corners[4];
        frame.GetCorners(corners);
        // Polyline does not close a figure by itself, so the first corner is repeated as a fifth
        // point.
        POINT line[5];
        for (int i = 0; i < 4; ++i) {
            DocToClient(&corners[i]);
            line[i] = corners[i];
        }
        line[4] = line[0];
        dc.Polyline(line, 5);
    }
    // The device context gets its old mix mode, brush and pen back, as the caller goes on drawing
    // with it.
    dc.SetROP2(old_mix);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

void CViewPrev::DrawOtherFrame(CDC& dc, const RECT& rect, float angle) {
    // Other frames stay hidden for as long as a preview runs.
    if (control::IsPreviewRunning())
        return;
    draw_outline(dc, rect, angle, m_other_frame_pen);
}

void CViewPrev::DrawPreviewRect(CDC& dc, const RECT& rect) {
    draw_outline(dc, rect, 0.0f, m_preview_rect_pen);
}

// Plots single pixels instead of mixing with the screen, so it may be repeated over itself on
// every tick. The phase in m_box decides where the dashes start. A rotated box needs m_scratch,
// which draw_selection_box_now checks beforehand.
void CViewPrev::DrawSelectionBox(CDC& dc, const RECT& rect, float angle) {
    CRect client(rect);
    DocRectToClient(&client);
    const HDC hdc = dc.GetSafeHdc();
    auto plot = [hdc](int x, int y, COLORREF colour) { plot_on(hdc, x, y, colour); };
    if (angle == 0.0f) {
        views::walk_dashed_rect(client, m_box.phase, plot);
    } else {
        // Unlike draw_outline, this converts the rectangle first and rotates it in client
        // coordinates. InvalidateSelectionBox does the same, so both arrive at the same corners.
        m_scratch->Set(client.left, client.top, client.right, client.bottom, angle);
        CPoint corners[4];
        m_scratch->GetCorners(corners);
        const POINT polygon[4] = {corners[0], corners[1], corners[2], corners[3]};
        views::walk_dashed_polygon(polygon, 4, m_box.phase, plot);
    }
    // Hands over the place just drawn, in document coordinates; InvalidateSelectionBox works from
    // the place held in m_box, not from the current frame.
    views::note_selection_box_drawn(m_box, rect, angle);
}

void CViewPrev::draw_selection_box_now(const RECT& rect, float angle) {
    if (m_hWnd == nullptr || m_scratch == nullptr)
        return;
    platform::CClientDC dc(this);
    CRect view;
    GetViewRect(&view);
    // A client device context covers the ruler strips as well; the clip keeps a box that reaches
    // beyond the visible image from being plotted there.
    platform::IntersectClipRect(dc.GetSafeHdc(), view.left, view.top, view.right, view.bottom);
    DrawSelectionBox(dc, rect, angle);
}

void CViewPrev::DrawFrame(const RECT& rect, float angle) {
    draw_selection_box_now(rect, angle);
}

void CViewPrev::InvalidateSelectionBox() {
    if (m_hWnd == nullptr)
        return;
    CRect client(m_box.rect);
    DocRectToClient(&client);
    // The right and bottom of a RECT are exclusive, so one is added to take in the last column and
    // row. A box from x 10 to 50 becomes 10 to 51, and its right strip covers just column 50.
    client.right += 1;
    client.bottom += 1;
    if (m_box.angle == 0.0f) {
        // Four strips one pixel wide cover the upright box, so its inside is not repainted on each
        // move.
        const RECT strips[4] = {
            {client.left, client.top, client.right, client.top + 1},
            {client.right - 1, client.top, client.right, client.bottom},
            {client.left, client.top, client.left + 1, client.bottom},
            {client.left, client.bottom - 1, client.right, client.bottom},
        };
        for (const RECT& strip : strips)
            InvalidateRect(&strip, FALSE);
    } else if (m_scratch != nullptr) {
        // Set from the record every time: the scratch frame may still hold
        // another place from a scroll or a drag since.
        m_scratch->Set(client.left, client.top, client.right, client.bottom, m_box.angle);
        CRect bounds(m_scratch->GetBoundingRect());
        bounds.InflateRect(2, 2);
        InvalidateRect(&bounds, FALSE);
        InvalidateRect(&client, TRUE);
    }
    // Paints immediately, so the old box is gone before the caller draws one in a new place.
    UpdateWindow();
}

void CViewPrev::RedrawSelectionBox() {
    InvalidateSelectionBox();
}

void CViewPrev::InvalidateFrame(const RECT& rect) {
    InvalidateFrameOutline(rect, m_outline_margin, 0.0f);
}

void CViewPrev::InvalidateFrameOutline(const RECT& rect, int margin, float angle) {
    if (m_hWnd == nullptr)
        return;
    // An upright outline invalidates only its four edges. Each begins with no thickness and is
    // then inflated: with margin 0, m is 2, and a top edge at y 50 from x 10 to 90 becomes (8, 48,
    // 92, 52).
    if (angle == 0.0f) {
        const int m = margin + 2;
        CRect c(rect);
        DocRectToClient(&c);
        CRect edges[4] = {
            {c.left, c.top, c.right, c.top},
            {c.left, c.bottom, c.right, c.bottom},
            {c.left, c.top, c.left, c.bottom},
            {c.right, c.top, c.right, c.bottom},
        };
        for (CRect& edge : edges) {
            edge.InflateRect(m, m);
            InvalidateRect(&edge, FALSE);
        }
    } else {
        // Slanted edges do not fit narrow upright strips, so the whole bounding rectangle is
        // invalidated, interior included.
        const CScanFrame frame(rect, angle, 0.0f);
        CRect bounds(frame.GetBoundingRect());
        DocRectToClient(&bounds);
        InvalidateRect(&bounds, FALSE);
    }
    UpdateWindow();
}

// Each outline is invalidated and repainted in turn, since InvalidateFrameOutline ends with
// UpdateWindow. Without a job list nothing happens.
void CViewPrev::InvalidateAllFrames() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CJobList* jobs = calls != nullptr ? calls->GetJobList() : nullptr;
    if (jobs == nullptr)
        return;
    for (int i = 0; i < jobs->GetCount(); ++i) {
        const CJob* job = jobs->GetJob(i);
        InvalidateFrameOutline(job->GetScanRect(), 0, job->GetRotation());
    }
}

void CViewPrev::paint() {
    // The paint device context is clipped to the invalid region, which the mixed outlines rely on:
    // lines outside it are still on screen, and drawing them again would wipe them out. The image
    // must come first for the same reason.
    platform::CPaintDC dc(this);
    PaintRect(&dc, CRect(dc.m_ps.rcPaint));
    if (m_rulers_shown != 0) {
        // The square where the rulers meet lies behind the unit button,
        // which draws only its bitmap: give it the face of a button.
        dc.FillSolidRect(CRect(0, 0, m_ruler_width, m_ruler_width), platform::GetSysColor(COLOR_BTNFACE));
    }
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CJobList* jobs = calls != nullptr ? calls->GetJobList() : nullptr;
    if (jobs != nullptr) {
        std::vector<views::FrameOutline> frames;
        frames.reserve(static_cast<size_t>(jobs->GetCount()));
        for (int i = 0; i < jobs->GetCount(); ++i) {
            const CJob* job = jobs->GetJob(i);
            frames.push_back(views::FrameOutline{job->GetScanRect(), job->GetRotation()});
        }
        // The index of the current job lets the selection below tell it from the others; the
        // current frame is drawn as the dashed box by the timer.
        const int current = jobs->IndexOf(jobs->GetCurrent());
        for (int index : views::other_frames_to_draw(frames, current, control::IsPreviewRunning()))
            DrawOtherFrame(dc, frames[index].rect, frames[index].angle);
    }
    if (QPreferences* prefs = preferences())
        DrawPreviewRect(dc, prefs->GetPreviewRect());
    // The repaint covered the box; the next tick of its timer draws it again.
    views::note_selection_box_covered(m_box);
}

// Rulers and readouts ------------------------------------------------------

void CViewPrev::OnViewChanged() {
    CRect area;
    GetArea(&area);
    CRect scrolled;
    GetScrolledViewRect(&scrolled);
    CWndRuler* rulers[2] = {m_horizontal_ruler.get(), m_vertical_ruler.get()};
    if (rulers[0] != nullptr) {
        rulers[0]->SetLength(area.Width());
        rulers[0]->SetOffset(scrolled.left);
    }
    if (rulers[1] != nullptr) {
        rulers[1]->SetLength(area.Height());
        rulers[1]->SetOffset(scrolled.top);
    }
    for (CWndRuler* ruler : rulers) {
        if (ruler == nullptr)
            continue;
        ruler->SetDisplayDpi(GetDisplayDpi());
        if (ruler->m_hWnd != nullptr && ruler->IsWindowVisible()) {
            ruler->InvalidateRect(nullptr, FALSE);
            ruler->UpdateWindow();
        }
    }
    if (PreviewReports* reports = GetPreviewReports())
        reports->SetZoomSlider(GetZoom());
}

// Scrolling moves only the visible origin, so length and resolution are left alone here, in
// contrast to OnViewChanged.
void CViewPrev::scroll_rulers() {
    CRect scrolled;
    GetScrolledViewRect(&scrolled);
    if (m_horizontal_ruler != nullptr)
        m_horizontal_ruler->SetOffset(scrolled.left);
    if (m_vertical_ruler != nullptr)
        m_vertical_ruler->SetOffset(scrolled.top);
}

CPoint* CViewPrev::ScrollBy(CPoint* applied, int dx, int dy) {
    CPoint* result = CZoomView::ScrollBy(applied, dx, dy);
    scroll_rulers();
    return result;
}

void CViewPrev::place_rulers(int cx, int cy) {
    if (m_horizontal_ruler != nullptr && m_horizontal_ruler->m_hWnd != nullptr) {
        // The ruler starts two pixels inside the corner square, matching the button's side in
        // OnCreate. With a ruler width of 23 and cx of 800 it starts at 21 and is 779 wide, ending
        // exactly at the client edge.
        const int left = m_ruler_width - 2;
        m_horizontal_ruler->MoveWindow(left, 0, cx - left, m_ruler_width, TRUE);
        m_horizontal_ruler->InvalidateRect(nullptr, TRUE);
        m_horizontal_ruler->UpdateWindow();
    }
    if (m_vertical_ruler != nullptr && m_vertical_ruler->m_hWnd != nullptr) {
        const int top = m_ruler_width - 2;
        m_vertical_ruler->MoveWindow(0, top, m_ruler_width, cy - top, TRUE);
        m_vertical_ruler->InvalidateRect(nullptr, TRUE);
        m_vertical_ruler->UpdateWindow();
    }
}

void CViewPrev::OnSize(UINT, int cx, int cy) {
    // A scroll bar coming or going changes the client size; that is no
    // reason to refit the area.
    if (!scroll_bars_settled())
        return;
    if (cx == g_remembered_size.cx && cy == g_remembered_size.cy)
        return;
    // Stored before the refit, so a nested size message with the same dimensions returns early
    // instead of fitting again.
    g_remembered_size = SIZE{cx, cy};
    CRect area;
    GetArea(&area);
    const int rulers = m_rulers_shown != 0 ? m_ruler_width : 0;
    // The strip width goes into the fit so that the whole area fits beside the rulers; hidden
    // rulers take up no room.
    SetDisplayDpi(views::fit_display_dpi(cx, cy, rulers, area.Width(), area.Height()));
    Refresh(1);
    OnViewChanged();
    place_rulers(cx, cy);
}

// The position is reported at once, but the colour lookup waits. Setting a timer that is already
// running restarts it, so during steady movement sampling is put off until the cursor has rested
// for 30 ms.
void CViewPrev::report_cursor(CPoint point) {
    CPoint document = point;
    ClientToDoc(&document);
    CRect area;
    GetArea(&area);
    const views::CursorReadout readout =
        views::cursor_readout(document, area.Width(), m_view_unit, m_pixel_dpi);
    if (PreviewReports* reports = GetPreviewReports())
        reports->SetCursorPosition(readout.x, readout.y, readout.whole ? TRUE : FALSE);
    SetTimer(kReadoutTimer, kReadoutDelay);
}

void CViewPrev::mark_rulers(CPoint document) {
    if (m_horizontal_ruler == nullptr || m_vertical_ruler == nullptr)
        return;
    CRect area;
    GetArea(&area);
    const int tool = GetToolMode();
    const bool framing = tool == views::kFrameTool || tool == views::kNewFrameTool;
    RECT frame{};
    float angle = 0.0f;
    // While a frame is being dragged with a frame tool, the rulers mark both of its edges relative
    // to the area: with the area starting at 100, a frame from 300 to 700 gives 200 and 600.
    // Otherwise they mark the cursor alone, with -1 as the second marker.
    if (is_dragging() && m_editing_preview_rect == 0 && framing && current_frame(&frame, &angle)) {
        m_horizontal_ruler->SetMarkers(frame.left - area.left, frame.right - area.left);
        m_vertical_ruler->SetMarkers(frame.top - area.top, frame.bottom - area.top);
        return;
    }
    m_horizontal_ruler->SetMarkers(document.x - area.left, -1);
    m_vertical_ruler->SetMarkers(document.y - area.top, -1);
}

// Feeds the magnifier and the colour picker for one document point. The magnifier shows the
// displayed image converted to display colours, while the picker reads a single raw pixel, from
// the reference image if there is one. Without an image both keep what they last showed.
void CViewPrev::UpdatePixelInfo(CPoint document) {
    CImageBuffer* image = GetImage();
    if (image == nullptr || image->IsEmpty())
        return;
    PreviewReports* reports = GetPreviewReports();
    if (reports != nullptr) {
        const SIZE size = reports->GetMagnifierSize();
        if (size.cx > 0 && size.cy > 0) {
            // The block starts out white, so pixels that the pick does not write look the same as
            // those outside the image.
            std::vector<int> block(static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy),
                                   kOutsideColour);
            image->PickPixels(PixelPickRequest{document, block.data(), size.cx, size.cy, kOutsideColour});
            ToDisplayColors(reinterpret_cast<unsigned*>(block.data()), static_cast<int>(block.size()));
            reports->SetMagnifierPixels(reinterpret_cast<const COLORREF*>(block.data()), size.cx, size.cy);
        }
    }
    // Black stays when the read fails; outside the image is white.
    const CImageBuffer* source = m_reference != nullptr ? m_reference : image;
    int read = 0;
    source->PickPixels(PixelPickRequest{document, &read, 1, 1, kOutsideColour});
    const COLORREF sample = static_cast<COLORREF>(read);
    // Without a current job the sample is treated as Other, the same as for a job in neither line
    // art nor grey mode.
    views::SampleKind kind = views::SampleKind::Other;
    if (const CJob* job = current_job()) {
        if (job->IsLineArtMode())
            kind = views::SampleKind::LineArt;
        else if (job->IsGrayMode())
            kind = views::SampleKind::Grey;
    }
    const views::DisplayMapping mapping{m_red_table.get(), m_green_table.get(), m_blue_table.get(),
                                        IsColorMode() != 0, GetDisplayBits()};
    const views::PickerValues values = views::picker_values(sample, kind, mapping);
    if (reports == nullptr)
        return;
    const BYTE before[3] = {GetRValue(values.before), GetGValue(values.before), GetBValue(values.before)};
    const BYTE after[3] = {GetRValue(values.after), GetGValue(values.after), GetBValue(values.after)};
    reports->SetPickerValues(before, after);
}

// With flag 0 a null table leaves that channel unchanged, and a source shorter than 256 entries
// replaces only the start: 100 entries change 0 to 99 and leave the rest. Values are copied, so
// the caller keeps its tables.
void CViewPrev::SetLuts(const CLkTable* red, const CLkTable* green, const CLkTable* blue, int flag) {
    if (flag != 0) {
        CViewEasy::SetLuts(red, green, blue);
        return;
    }
    const CLkTable* sources[3] = {red, green, blue};
    CLkTable* tables[3] = {m_red_table.get(), m_green_table.get(), m_blue_table.get()};
    for (int c = 0; c < 3; ++c) {
        if (sources[c] == nullptr)
            continue;
        for (int i = 0; i < 256 && i < sources[c]->GetSize(); ++i)
            *tables[c]->At(i) = *sources[c]->At(i);
    }
}

// The mirror of SetLuts: null targets are skipped, and a target shorter than 256 entries receives
// only as many as it holds.
void CViewPrev::GetLuts(CLkTable* red, CLkTable* green, CLkTable* blue, int flag) const {
    if (flag != 0) {
        CViewEasy::GetLuts(red, green, blue);
        return;
    }
    CLkTable* targets[3] = {red, green, blue};
    const CLkTable* tables[3] = {m_red_table.get(), m_green_table.get(), m_blue_table.get()};
    for (int c = 0; c < 3; ++c) {
        if (targets[c] == nullptr)
            continue;
        for (int i = 0; i < 256 && i < targets[c]->GetSize(); ++i)
            *targets[c]->At(i) = *tables[c]->At(i);
    }
}

// Window life --------------------------------------------------------------

int CViewPrev::OnCreate(platform::LPCREATESTRUCT cs) {
    // The base must succeed first; returning -1 makes Windows abandon the creation of the window.
    if (CZoomView::OnCreate(cs) == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    const int side = m_ruler_width - 2;

    m_corner_button = std::make_unique<CWndTools>();
    m_corner_button->SetBitmapId(295);
    m_corner_button->SetPressedBitmapId(293);
    m_corner_button->SetHoverBitmapId(294);
    m_corner_button->Create("", BS_OWNERDRAW | WS_CHILD | WS_VISIBLE, CRect(0, 0, side, side), this,
                            kCornerButtonId);

    m_horizontal_ruler = std::make_unique<CWndRuler>(0);
    m_horizontal_ruler->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_DLGFRAME,
                               CRect(side, 0, client.right, m_ruler_width), this, kHorizontalRulerId);
    m_vertical_ruler = std::make_unique<CWndRuler>(1);
    m_vertical_ruler->Create(platform::AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE | WS_DLGFRAME,
                             CRect(0, side, m_ruler_width, client.bottom), this, kVerticalRulerId);
    m_horizontal_ruler->SetOrigin(0);
    m_vertical_ruler->SetOrigin(0);
    // The children are created visible, so the stored flag is applied once all three exist.
    ShowRulers(m_rulers_shown);
    add_tooltips();

    const RECT area = CScannerModel().GetScanArea1200(CScannerModel::kKindFlatbed, FALSE);
    // This needs the rulers in place, because SetArea passes their length and offset on through
    // OnViewChanged.
    SetArea(area.left, area.top, area.right, area.bottom);
    enable_scroll_bars(true);
    set_click_zoom(false);

    m_scratch = std::make_unique<CScanFrame>();
    Invalidate();
    UpdateWindow();
    SetTimer(kSelectionBoxTimer, kSelectionBoxPeriod);
    return 0;
}

// Runs after the button and rulers have been created, since each tool is registered by its window.
void CViewPrev::add_tooltips() {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    QVgToolTip* tips = calls != nullptr ? calls->GetToolTip() : nullptr;
    // The shared tooltip control may have no window yet; then none are added.
    if (tips == nullptr || tips->m_hWnd == nullptr)
        return;
    const CLocalizer texts;
    tips->AddTool(m_corner_button.get(), texts.GetText(text::kTextTipRulerUnit).c_str());
    tips->AddTool(m_horizontal_ruler.get(), texts.GetText(text::kTextTipRulerX).c_str());
    tips->AddTool(m_vertical_ruler.get(), texts.GetText(text::kTextTipRulerY).c_str());
}

// The base goes first, then the scratch frame and child objects are released. The null pointers
// left behind turn later calls to the ruler and drawing methods into no-ops.
void CViewPrev::OnDestroy() {
    CZoomView::OnDestroy();
    m_scratch.reset();
    if (m_reference_owned != 0)
        delete m_reference;
    m_reference = nullptr;
    m_reference_owned = 0;
    m_vertical_ruler.reset();
    m_horizontal_ruler.reset();
    m_corner_button.reset();
}

void CViewPrev::OnTimer(UINT_PTR id) {
    if (id == kSelectionBoxTimer) {
        RECT frame{};
        float angle = 0.0f;
        if (current_frame(&frame, &angle))
            DrawFrame(frame, angle);
    } else if (id == kReadoutTimer) {
        // Windows timers repeat, so this one is stopped on its first tick to act once per pause.
        // The cursor is read afresh, as it may have moved since the timer was set.
        KillTimer(kReadoutTimer);
        CPoint cursor;
        platform::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        ClientToDoc(&cursor);
        UpdatePixelInfo(cursor);
    }
    CZoomView::OnTimer(id);
}

BOOL CViewPrev::OnSetCursor(HWND wnd, UINT hitTest, UINT message) {
    CPoint cursor;
    platform::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect view;
    GetViewRect(&view);
    // The tool's cursor applies only over the image; above the ruler strips an arrow is set, and
    // TRUE ends the handling so nothing replaces it.
    if (view.PtInRect(cursor))
        return CZoomView::OnSetCursor(wnd, hitTest, message);
    platform::SetCursor(platform::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

// Menus --------------------------------------------------------------------

void CViewPrev::OnRButtonDown(UINT, CPoint point) {
    set_tool_mode(GetToolMode());
    // With the zoom tool a right click zooms out one step about the clicked point; with other
    // tools it opens the windows menu.
    if (GetToolMode() == views::kZoomTool) {
        GetToolCursor();
        SetZoom(views::zoom_out_step(GetZoom()), point.x, point.y, 0);
        return;
    }
    show_windows_menu(point);
}

void CViewPrev::show_windows_menu(CPoint point) {
    HMENU menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
    if (menu == nullptr)
        return;
    HMENU windows = platform::GetSubMenu(menu, kWindowsPopupPosition);
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (windows != nullptr) {
        if (calls != nullptr)
            calls->TranslateMenu(windows);
        for (UINT item : kWindowItems) {
            const BOOL shown = calls != nullptr && calls->IsWindowShown(item);
            platform::CheckMenuItem(windows, item, MF_BYCOMMAND | (shown ? MF_CHECKED : MF_UNCHECKED));
        }
        // TrackPopupMenu expects screen coordinates. It returns once the menu is closed, and the
        // choice reaches this window as a WM_COMMAND, handled in OnCommand.
        ClientToScreen(&point);
        platform::TrackPopupMenu(windows, 0, point.x, point.y, 0, m_hWnd, nullptr);
    }
    // Destroying the loaded menu also destroys its popups, so the popup handle needs no release of
    // its own. The menu is loaded anew each time, so ticks never carry over.
    platform::DestroyMenu(menu);
}

void CViewPrev::show_unit_menu() {
    if (m_corner_button == nullptr || m_corner_button->m_hWnd == nullptr)
        return;
    m_corner_button->InvalidateRect(nullptr, TRUE);
    m_corner_button->UpdateWindow();
    HMENU menu = platform::LoadMenuA(nullptr, MAKEINTRESOURCEA(kMenuId));
    if (menu == nullptr)
        return;
    HMENU first = platform::GetSubMenu(menu, 0);
    HMENU units = first != nullptr ? platform::GetSubMenu(first, kUnitPopupPosition) : nullptr;
    if (units != nullptr) {
        if (ControlWindowCallsBase* calls = ControlWindowCalls())
            calls->TranslateMenu(units);
        // The stored view unit doubles as the command id of its menu entry, which is why it can be
        // ticked by command.
        if (QPreferences* prefs = preferences())
            platform::CheckMenuItem(units, static_cast<UINT>(prefs->GetViewUnit()), MF_BYCOMMAND | MF_CHECKED);
        CRect button;
        m_corner_button->GetWindowRect(&button);
        platform::TrackPopupMenu(units, 0, button.left, button.bottom, 0, m_hWnd, nullptr);
    }
    platform::DestroyMenu(menu);
}

BOOL CViewPrev::OnCommand(WPARAM wParam, LPARAM) {
    const UINT id = LOWORD(wParam);
    if (id == static_cast<UINT>(kCornerButtonId)) {
        show_unit_menu();
        return TRUE;
    }
    // The view handles no command of its own: everything else is the
    // control window's, and handing it on up as well would run it twice.
    if (ControlWindowCallsBase* calls = ControlWindowCalls())
        calls->DispatchCommand(id);
    // Reports the command as handled even when there is no control window to dispatch it to.
    return TRUE;
}

LRESULT CViewPrev::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        paint();
        return 0;
    case WM_SIZE:
        // The size is handled here and then goes to DefWindowProc, not to the base's WindowProc,
        // so the fit made in OnSize stands.
        OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
        return DefWindowProc(msg, wParam, lParam);
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam),
                      CPoint(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))));
        return 0;
    default:
        return CZoomView::WindowProc(msg, wParam, lParam);
    }
}
