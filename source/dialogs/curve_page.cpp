/*
 * Edits four tone curves on one graph and keeps the picture in step by drawing in not-XOR. A
 * change to the shown curve runs as redraw_curve(false), which takes the old line away, then the
 * edit, then redraw_curve(true), which rebuilds the lookup table and draws the new line. The first
 * call needs the curve, its table and m_channel just as they were when last drawn, or a ghost
 * stays behind. The mouse handlers share m_dragging, the two end flags and m_picked. Only the
 * shown channel's table is brought up to date; the others wait until they are chosen.
 */
#include "source/dialogs/curve_page.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/cfile_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "platform/win/responder.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/panel_support.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// map_pointer clamps both coordinates to 0..255, so a negative x cannot be a grid position and
// picked.x >= 0 tells whether an inner point is held.
constexpr POINT kNoPoint{-1, -1};
constexpr int kLevels = 256;
constexpr char kExtension[] = "ACV";
constexpr char kFilter[] = "Curve Files (*.ACV)|*.ACV||";

COLORREF channel_colour(int channel, int level) {
    switch (channel) {
    case 1: return RGB(level, 0, 0);
    case 2: return RGB(0, level, 0);
    case 3: return RGB(0, 0, level);
    default: return RGB(level, level, level);
    }
}

int clamp_level(int v) { return v < 0 ? 0 : (v > kLevels - 1 ? kLevels - 1 : v); }

}  // namespace

QDlgCurve::QDlgCurve(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {
    for (auto& table : m_tables)
        table = std::make_unique<CLkTable>(kLevels);
    for (POINT& p : m_picked)
        p = kNoPoint;
}

QDlgCurve::~QDlgCurve() = default;

BOOL QDlgCurve::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    const CLocalizer localizer;
    const struct {
        int id;
        int text;
    } labels[] = {
        {kIdMaster, text::kTextDlgTextMaster},          {kIdMaster + 1, text::kTextDlgTextRed},
        {kIdMaster + 2, text::kTextDlgTextGreen},       {kIdBlue, text::kTextDlgTextBlue},
        {kIdLoad, text::kTextDlgButtonLoad},            {kIdSave, text::kTextDlgButtonSave},
        {kIdInputLabel, text::kTextDlgCurveInput},      {kIdOutputLabel, text::kTextDlgCurveOutput},
        {kIdInputCaption, text::kTextDlgCurveValueInput}, {kIdOutputCaption, text::kTextDlgCurveValueOutput},
    };
    for (const auto& label : labels)
        platform::SetDlgItemTextA(self, label.id, localizer.GetText(label.text).c_str());

    // All four curves start afresh with the window, so curves handed to SetCurves before this runs
    // are lost; set them afterwards.
    for (CDlgCurve& curve : m_curves)
        curve.Reset();
    m_dragging = false;
    platform::CheckRadioButton(self, kIdMaster, kIdBlue, kIdMaster);
    m_channel = 0;
    m_ramp = dialogs::child_client_rect(this, kIdRamp);
    m_graph = dialogs::child_client_rect(this, kIdGraph);
    // The longer side is cut to make the graph square while the top left corner stays put: 300 by
    // 260 becomes 260 by 260.
    const int width = m_graph.right - m_graph.left;
    const int height = m_graph.bottom - m_graph.top;
    if (width > height)
        m_graph.right = m_graph.left + height;
    else
        m_graph.bottom = m_graph.top + width;
    m_grid_size = m_curves[0].GetSize();
    return TRUE;
}

void QDlgCurve::SetCurves(const CDlgCurve& master, const CDlgCurve& red, const CDlgCurve& green,
                          const CDlgCurve& blue) {
    // The old line has to go before the first assignment: draw_curve takes the line from the table
    // but the point marks from the curve itself.
    redraw_curve(false);
    m_curves[0] = master;
    m_curves[1] = red;
    m_curves[2] = green;
    m_curves[3] = blue;
    redraw_curve(true);
    refresh_samples();
}

void QDlgCurve::SetCurve(const CDlgCurve& curve) {
    redraw_curve(false);
    m_curves[0] = curve;
    redraw_curve(true);
    for (int id = kIdMaster + 1; id <= kIdBlue; ++id)
        platform::EnableWindow(platform::GetDlgItem(GetSafeHwnd(), id), FALSE);
    refresh_samples();
}

void QDlgCurve::GetCurves(CDlgCurve& master, CDlgCurve& red, CDlgCurve& green, CDlgCurve& blue) const {
    master = m_curves[0];
    red = m_curves[1];
    green = m_curves[2];
    blue = m_curves[3];
}

void QDlgCurve::GetCurve(CDlgCurve& curve) const { curve = m_curves[0]; }

BOOL QDlgCurve::PreTranslateMessage(MSG* msg) {
    dialogs::end_on_enter_or_escape(msg);
    return platform::CDialog::PreTranslateMessage(msg);
}

BOOL QDlgCurve::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id >= kIdMaster && id <= kIdBlue) {
            on_channel(id);
            return TRUE;
        }
        if (id == kIdLoad) {
            on_load();
            return TRUE;
        }
        if (id == kIdSave) {
            on_save();
            return TRUE;
        }
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT QDlgCurve::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT client = dialogs::point_of(lParam);
    switch (msg) {
    case WM_PAINT:
        // Returns without the base class, as BeginPaint has already validated the window. Mouse
        // messages do go on to the base after their handler.
        on_paint();
        return 0;
    case WM_LBUTTONDOWN:
        on_left_down(client);
        break;
    case WM_MOUSEMOVE:
        on_mouse_move(client);
        break;
    case WM_LBUTTONUP:
        on_left_up();
        break;
    default:
        break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

void QDlgCurve::on_paint() {
    platform::PAINTSTRUCT paint;
    const HDC dc = platform::BeginPaint(GetSafeHwnd(), &paint);
    draw_color_bar(dc);
    // Rectangle fills with the device context's default white brush, so any curve in the update
    // region is wiped first. Without that, the not-XOR drawing in draw_curve would take the curve
    // away instead of showing it.
    platform::Rectangle(dc, m_graph.left - 1, m_graph.top - 1, m_graph.right + 1, m_graph.bottom + 1);
    draw_grid(dc);
    draw_curve(dc, true);
    platform::EndPaint(GetSafeHwnd(), &paint);
}

void QDlgCurve::draw_color_bar(HDC dc) const {
    const int width = m_ramp.right - m_ramp.left;
    if (width <= 0)
        return;
    // Stretches the levels over the ramp's width: with a grid of 256 and 512 columns the step is
    // 0.5, so column 300 has level 150 and column 511 level 255.
    const double step = static_cast<double>(m_grid_size) / width;
    for (int c = 0; c < width; ++c) {
        int level = static_cast<int>(c * step);
        if (level > kLevels - 1)
            level = kLevels - 1;
        const HPEN pen = platform::CreatePen(PS_SOLID, 1, channel_colour(m_channel, level));
        const HGDIOBJ old = platform::SelectObject(dc, pen);
        platform::MoveToEx(dc, m_ramp.left + c, m_ramp.top, nullptr);
        platform::LineTo(dc, m_ramp.left + c, m_ramp.bottom);
        platform::SelectObject(dc, old);
        platform::DeleteObject(pen);
    }
}

void QDlgCurve::draw_grid(HDC dc) const {
    const HPEN pen = platform::CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    const HGDIOBJ old = platform::SelectObject(dc, pen);
    const int width = m_graph.right - m_graph.left;
    const int height = m_graph.bottom - m_graph.top;
    for (int i = 1; i <= 3; ++i) {
        // Dividing before multiplying keeps the three lines evenly spaced; the rounding rest falls
        // into the last band. A width of 260 gives 258 / 4 = 64, so the lines stand 64, 128 and
        // 192 from the left edge.
        const int x = m_graph.left + ((width - 2) / 4) * i;
        platform::MoveToEx(dc, x, m_graph.top, nullptr);
        platform::LineTo(dc, x, m_graph.bottom);
        const int y = m_graph.top + ((height - 2) / 4) * i;
        platform::MoveToEx(dc, m_graph.left, y, nullptr);
        platform::LineTo(dc, m_graph.right, y);
    }
    platform::SelectObject(dc, old);
    platform::DeleteObject(pen);
}

void QDlgCurve::draw_curve(HDC dc, bool recompute) {
    const int width = m_graph.right - m_graph.left;
    const int height = m_graph.bottom - m_graph.top;
    if (width <= 0 || height <= 0)
        return;
    CDlgCurve& curve = m_curves[m_channel];
    CLkTable& table = *m_tables[m_channel];
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

    // With not-XOR, a black pen turns white pixels black and a second pass turns them white again.
    // This covers the brush fill of the point marks as well as the lines.
    const int old_rop = platform::SetROP2(dc, R2_NOTXORPEN);
    const int old_mode = platform::SetMapMode(dc, MM_ANISOTROPIC);
    const HGDIOBJ old_brush = platform::SelectObject(dc, platform::GetStockObject(BLACK_BRUSH));
    const HPEN pen = platform::CreatePen(PS_SOLID, 1, colours[m_channel]);
    const HGDIOBJ old_pen = platform::SelectObject(dc, pen);
    POINT old_origin{};
    SIZE old_window{}, old_viewport{};
    // The origin is one pixel left of the graph, so x = 1 is its first column. Both extents are
    // positive, which leaves y growing downwards; that is why the heights below are negated.
    platform::SetViewportOrgEx(dc, m_graph.left - 1, m_graph.bottom - 1, &old_origin);
    platform::SetWindowExtEx(dc, width, width, &old_window);
    platform::SetViewportExtEx(dc, width, height, &old_viewport);

    // Erasing skips this, so that the table still holds the line now on screen.
    if (recompute)
        curve.ApplyToTable(table);
    std::vector<int> values(static_cast<size_t>(width));
    table.ResampleTo(values.data(), width, width);
    std::vector<POINT> marks(static_cast<size_t>(curve.GetCount()));
    curve.SampleTable(values.data(), width, marks.data());

    platform::MoveToEx(dc, 1, -values[0], nullptr);
    for (int i = 0; i < width; ++i)
        platform::LineTo(dc, i + 1, -values[static_cast<size_t>(i)]);
    for (const POINT& m : marks)
        platform::Rectangle(dc, m.x - 1, -(m.y + 1), m.x + 3, 3 - m.y);

    // The extents go back while the mode is still anisotropic, because a fixed mode such as
    // MM_TEXT ignores calls that set them.
    platform::SetViewportExtEx(dc, old_viewport.cx, old_viewport.cy, nullptr);
    platform::SetWindowExtEx(dc, old_window.cx, old_window.cy, nullptr);
    platform::SetViewportOrgEx(dc, old_origin.x, old_origin.y, nullptr);
    platform::SetMapMode(dc, old_mode);
    platform::SetROP2(dc, old_rop);
    platform::SelectObject(dc, old_brush);
    platform::SelectObject(dc, old_pen);
    platform::DeleteObject(pen);
}

void QDlgCurve::redraw_curve(bool recompute) {
    const HWND self = GetSafeHwnd();
    // With no window there is nothing to erase or draw, yet the table still has to follow the
    // curve when recompute is set.
    if (self == nullptr) {
        if (recompute)
            m_curves[m_channel].ApplyToTable(*m_tables[m_channel]);
        return;
    }
    const HDC dc = platform::GetDC(self);
    draw_curve(dc, recompute);
    platform::ReleaseDC(self, dc);
}

POINT QDlgCurve::map_pointer(POINT client) const {
    const HWND self = GetSafeHwnd();
    const HDC dc = platform::GetDC(self);
    platform::SetMapMode(dc, MM_ANISOTROPIC);
    platform::SetViewportOrgEx(dc, m_graph.left - 1, m_graph.bottom - 1, nullptr);
    // Window extents in grid units make DPtoLP do the scaling. With a grid of 256 and a graph 512
    // pixels square at (10, 10), the origin is (9, 521), and client point (137, 265) becomes (64,
    // -128), returned as (64, 128).
    platform::SetWindowExtEx(dc, m_grid_size, m_grid_size, nullptr);
    platform::SetViewportExtEx(dc, m_graph.right - m_graph.left, m_graph.bottom - m_graph.top, nullptr);
    POINT p = client;
    platform::DPtoLP(dc, &p, 1);
    platform::ReleaseDC(self, dc);
    // Heights above the bottom edge are negative here. A pointer in the margin below is positive
    // and has to become 0 first, or abs would turn it into a height above the edge.
    if (p.y > 0)
        p.y = 0;
    return POINT{clamp_level(p.x), clamp_level(std::abs(p.y))};
}

bool QDlgCurve::in_hit_area(POINT client) const {
    platform::CRect area(m_graph);
    area.InflateRect(kHitMargin, kHitMargin);
    return area.PtInRect(client);
}

void QDlgCurve::refresh_samples() const {
    RefreshEnhanceSamples(0);
}

void QDlgCurve::set_cursor(HCURSOR cursor) const { platform::SetCursor(cursor); }

void QDlgCurve::on_left_down(POINT client) {
    // The picks of all channels are dropped, even when the click misses the graph, so a later move
    // cannot act on a point from an earlier drag.
    for (POINT& p : m_picked)
        p = kNoPoint;
    if (!in_hit_area(client))
        return;
    // Capture keeps the moves coming when the pointer leaves the window, which on_mouse_move needs
    // to notice a point dragged out.
    if (!m_dragging)
        platform::SetCapture(GetSafeHwnd());
    const POINT at = map_pointer(client);
    m_low_end_drag = false;
    m_high_end_drag = false;
    redraw_curve(false);
    CDlgCurve& curve = m_curves[m_channel];
    // The low end wins when the click is as near both ends.
    if (curve.IsNearLowEnd(at.x, at.y, kNear)) {
        curve.SetLowEnd(at.x, at.y);
        m_low_end_drag = true;
    } else if (curve.IsNearHighEnd(at.x, at.y, kNear)) {
        curve.SetHighEnd(at.x, at.y);
        m_high_end_drag = true;
    } else if (curve.GetCount() < curve_file::kMaxCurvePoints) {
        curve.AddPoint(at.x, at.y, FALSE);
        m_picked[m_channel] = at;
    }
    redraw_curve(true);
    // Set even when a full curve took no point; m_picked is then still kNoPoint and the move
    // handler changes nothing in the curve.
    m_dragging = true;
    refresh_samples();
}

void QDlgCurve::on_mouse_move(POINT client) {
    const HWND self = GetSafeHwnd();
    CDlgCurve& curve = m_curves[m_channel];
    POINT& picked = m_picked[m_channel];
    if (!in_hit_area(client)) {
        set_cursor(platform::LoadCursorA(nullptr, IDC_ARROW));
        if (!m_dragging)
            return;
        // An inner point dragged out goes; an end point stays where it was.
        redraw_curve(false);
        curve.RemovePoint(picked.x, picked.y);
        redraw_curve(true);
        picked = kNoPoint;
        // on_left_up does nothing once this is false, so the button release that follows neither
        // releases the capture again nor changes the cursor.
        m_dragging = false;
        m_low_end_drag = false;
        m_high_end_drag = false;
        refresh_samples();
        platform::ReleaseCapture();
        return;
    }
    const POINT at = map_pointer(client);
    const CLkTable& table = *m_tables[m_channel];
    m_on_curve = false;
    // The pointer is on the curve when some table entry lies within 6 units in both directions: an
    // entry of 100 at index 50 is reached from (56, 95) but not from (57, 100). The result decides
    // only the cursor.
    for (int i = 0; i < m_grid_size && i < table.GetSize(); ++i) {
        if (std::abs(i - at.x) <= kNear && std::abs(*table.At(i) - at.y) <= kNear) {
            m_on_curve = true;
            break;
        }
    }
    if (m_dragging || m_on_curve)
        set_cursor(platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kHandCursor)));
    else
        set_cursor(platform::LoadCursorA(nullptr, IDC_CROSS));
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at.x));
    platform::SetDlgItemTextA(self, kIdInputValue, text);
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(at.y));
    platform::SetDlgItemTextA(self, kIdOutputValue, text);
    if (!m_dragging)
        return;
    redraw_curve(false);
    if (m_high_end_drag) {
        curve.SetHighEnd(at.x, at.y);
    } else if (m_low_end_drag) {
        curve.SetLowEnd(at.x, at.y);
    } else if (picked.x >= 0) {
        // A drag that began on a full curve holds no point and adds none.
        curve.RemovePoint(picked.x, picked.y);
        // The old point is removed first, so a curve of 20 stands at 19 here and the drag can go
        // on.
        if (curve.GetCount() < curve_file::kMaxCurvePoints)
            curve.AddPoint(at.x, at.y, FALSE);
        // The next move removes the point by these coordinates, so they must be the ones AddPoint
        // was just given: after a drag from (100, 120) to (103, 118), it is (103, 118) that goes
        // next.
        picked = at;
    }
    redraw_curve(true);
    refresh_samples();
}

void QDlgCurve::on_left_up() {
    if (!m_dragging)
        return;
    m_dragging = false;
    platform::ReleaseCapture();
    set_cursor(platform::LoadCursorA(nullptr, IDC_CROSS));
}

void QDlgCurve::on_channel(int id) {
    // Must run while m_channel still names the old curve; afterwards it would toggle the new
    // channel's line and leave the old one standing.
    redraw_curve(false);
    // The button ids are consecutive in slot order: 22048 gives 2, the green curve.
    m_channel = id - kIdMaster;
    platform::CheckRadioButton(GetSafeHwnd(), kIdMaster, kIdBlue, id);
    const HWND self = GetSafeHwnd();
    const HDC dc = platform::GetDC(self);
    draw_color_bar(dc);
    platform::ReleaseDC(self, dc);
    // Only the ramp is marked for painting, so this request has on_paint neither wipe the graph
    // nor draw there; redraw_curve(true) puts the new line on directly.
    platform::InvalidateRect(self, &m_ramp, TRUE);
    redraw_curve(true);
}

void QDlgCurve::on_load() {
    platform::CFileDialog dialog(TRUE, kExtension, nullptr,
                                 OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                                 kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The comparison is case-sensitive: tones.acv is refused with the warning and never opened,
    // while tones.ACV goes on.
    if (dialog.GetFileExt() != kExtension) {
        ShowWarning(text::kTextErrorBadfile);
        return;
    }
    LoadCurveFile(dialog.GetPathName());
    refresh_samples();
}

void QDlgCurve::on_save() {
    platform::CFileDialog dialog(FALSE, kExtension, nullptr,
                                 OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT,
                                 kFilter, this);
    if (dialog.DoModal() != IDOK)
        return;
    SaveCurveFile(dialog.GetPathName());
}

void QDlgCurve::LoadCurveFile(const std::string& path) {
    // Both redraws run whatever the result. After a failed load the curves are unchanged, so the
    // same line comes back.
    redraw_curve(false);
    const curve_file::Result result = curve_file::load(path, m_curves);
    redraw_curve(true);
    // A file that cannot be opened says nothing, as the chooser found it;
    // a damaged one is refused aloud and has changed no curve.
    if (result == curve_file::Result::BadFile)
        ShowWarning(text::kTextErrorBadfile);
}

void QDlgCurve::SaveCurveFile(const std::string& path) {
    switch (curve_file::save(path, m_curves)) {
    case curve_file::Result::Ok:
    case curve_file::Result::BadFile:
        return;
    case curve_file::Result::OpenFailed:
        ShowWarning(text::kTextMsgErrorOpenFile);
        return;
    case curve_file::Result::WriteFailed:
        ShowWarning(text::kTextMsgErrorWriteFile);
        return;
    }
}
