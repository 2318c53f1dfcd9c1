/*
 * Shows one channel's histogram with its statistics, and reads levels and shares off the graph
 * under the mouse. SetHistograms or SetHistogram stores the data, the radios pick m_channel, and
 * painting, statistics and readouts use the histogram at that index. WindowProc passes mouse
 * messages to the drag handlers, which mark a range by inverting pixels on the screen.
 * OnInitDialog measures the graph and creates the painter; until then WM_PAINT goes to the base
 * class.
 */
#include "source/dialogs/hist_dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/ui/input.h"
#include "platform/ui/rect_ops.h"
#include "platform/win/responder.h"
#include "source/dialogs/panel_support.h"
#include "source/dialogs/tone_geometry.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr int kFirstRadio = 22046;  // Master, Red, Green, Blue
constexpr int kGraphStatic = 20418;
constexpr int kGradientStatic = 20430;
constexpr int kMean = 20552;
constexpr int kDeviation = 20553;
constexpr int kMedian = 20554;
constexpr int kLevelReadout = 20555;
constexpr int kPercentReadout = 20556;
constexpr int kTitleKey = 22300;
constexpr int kOkButton = 22000;

const int kTextIds[] = {22046, 22047, 22048, 22049, 22301, 22302, 22303, 22304, 22305, 22000};

// The share of total as the readout shows it; "0" for an empty histogram.
void format_share(char* out, size_t size, uint32_t count, uint32_t total) {
    if (total == 0) {
        std::snprintf(out, size, "0");
        return;
    }
    // The cast makes this a floating-point division: 1 of 3 shows as "33.33%", where integers
    // would give 0.
    std::snprintf(out, size, "%.2f%%", static_cast<double>(count) / total * 100.0);
}

}  // namespace

CDlgHist::CDlgHist(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {
    for (CHistogram& h : m_histograms) h.Clear();
}

CDlgHist::~CDlgHist() = default;

BOOL CDlgHist::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    dialogs::set_texts_by_key(this, kTextIds, sizeof kTextIds / sizeof kTextIds[0]);
    std::string title;
    if (CLocalizer().Lookup(kTitleKey, title)) SetWindowText(title.c_str());
    platform::CheckRadioButton(m_hWnd, kFirstRadio, kFirstRadio + 3, kFirstRadio);
    // SetHistogram may have run before the window existed, when it could only store the count, so
    // the colour radios are greyed here.
    if (m_count == 1)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(FALSE);

    m_graph_rect = dialogs::child_client_rect(this, kGraphStatic);
    // Taken before m_graph_rect grows by one, so the range ends one pixel below the enlarged
    // graph. kNoRange stands for no range marked.
    m_range_rect = RECT{kNoRange, m_graph_rect.top, kNoRange, m_graph_rect.bottom + 2};
    m_graph_rect.right += 1;
    m_graph_rect.bottom += 1;
    m_gradient_rect = dialogs::child_client_rect(this, kGradientStatic);
    // Created after the rectangles have their final size, since the painter is given them here.
    m_painter = std::make_unique<CHistGraph>(m_graph_rect, m_gradient_rect);
    show_statistics();
    return TRUE;
}

void CDlgHist::SetHistograms(const CHistogram& master, const CHistogram& red, const CHistogram& green,
                             const CHistogram& blue) {
    m_count = 4;
    m_histograms[0].Assign(master);
    m_histograms[1].Assign(red);
    m_histograms[2].Assign(green);
    m_histograms[3].Assign(blue);
    // Before the window exists there are no radios to switch; OnInitDialog then goes by m_count.
    if (m_hWnd != nullptr)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(TRUE);
}

void CDlgHist::SetHistogram(const CHistogram& histogram) {
    m_count = 1;
    m_histograms[0].Assign(histogram);
    if (m_hWnd != nullptr)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(FALSE);
}

int CDlgHist::level_at(int x) const {
    const int width = m_graph_rect.right - m_graph_rect.left;
    // A drag may be released outside the graph, where the computed level could leave 0 to 255; the
    // clamp keeps it in range.
    return std::clamp(dialogs::x_to_level(m_graph_rect.left, width, x), 0, 255);
}

bool CDlgHist::in_graph(POINT p) const { return platform::PtInRect(&m_graph_rect, p) != 0; }

void CDlgHist::set_text(int id, const char* text) { platform::SetDlgItemTextA(m_hWnd, id, text); }

void CDlgHist::show_statistics() {
    CHistogram& h = m_histograms[m_channel];
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", h.GetMean());
    set_text(kMean, text);
    std::snprintf(text, sizeof text, "%.1f", h.GetStdDev());
    set_text(kDeviation, text);
    std::snprintf(text, sizeof text, "%d", h.GetMedian());
    set_text(kMedian, text);
}

void CDlgHist::ShowChannel() {
    show_statistics();
    platform::CRect graph(m_graph_rect);
    graph.InflateRect(1, 1);
    platform::CRect gradient(m_gradient_rect);
    gradient.InflateRect(1, 1);
    // TRUE has the background erased, so the previous channel's drawing does not remain;
    // UpdateWindow then paints at once.
    InvalidateRect(&graph, TRUE);
    InvalidateRect(&gradient, TRUE);
    UpdateWindow();
}

BOOL CDlgHist::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    if (id >= kFirstRadio && id <= kFirstRadio + 3 && HIWORD(wParam) == BN_CLICKED) {
        const int channel = id - kFirstRadio;
        if (channel != m_channel) {
            m_channel = channel;
            platform::CheckRadioButton(m_hWnd, kFirstRadio, kFirstRadio + 3, id);
        }
        // Runs for a click on the radio already chosen too, which just refreshes the display.
        ShowChannel();
        return TRUE;
    }
    if (id == kOkButton) {
        EndDialog(IDOK);
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

void CDlgHist::on_paint() {
    platform::CPaintDC dc(this);
    platform::CRect frame(m_graph_rect);
    frame.InflateRect(2, 2);
    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ old_pen = dc.SelectObject(&pen);
    // The empty brush makes Rectangle draw the outline only.
    const HGDIOBJ old_brush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(frame.left, frame.top, frame.right, frame.bottom);
    // The old objects go back before pen is destroyed, because GDI cannot properly delete a pen
    // still selected into a device context.
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
    RECT meet{};
    // Graph and gradient are each drawn only if they meet the area to be repainted.
    if (platform::IntersectRect(&meet, &m_graph_rect, &dc.m_ps.rcPaint))
        m_painter->DrawHistogram(&dc, m_channel, m_histograms[m_channel], 0);
    if (platform::IntersectRect(&meet, &m_gradient_rect, &dc.m_ps.rcPaint)) m_painter->DrawGradient(&dc, m_channel);
}

// Inverting the same pixels twice restores them, so this both shows and removes the mark.
// m_range_rect must not change between the two calls.
void CDlgHist::invert_range() {
    platform::CClientDC dc(this);
    platform::InvertRect(dc, &m_range_rect);
}

void CDlgHist::show_level(int level) {
    CHistogram& h = m_histograms[m_channel];
    char text[32];
    std::snprintf(text, sizeof text, "%d", level);
    set_text(kLevelReadout, text);
    format_share(text, sizeof text, h.GetCumulative(level), h.GetTotal());
    set_text(kPercentReadout, text);
}

// A press outside the graph starts no drag. The start is kept as a level for the count and as an x
// for the mark.
void CDlgHist::on_left_down(POINT p) {
    if (!in_graph(p)) return;
    m_dragging = true;
    m_drag_start_level = level_at(p.x);
    m_drag_start_x = p.x;
}

void CDlgHist::on_mouse_move(POINT p) {
    // Leaving the graph blanks the readouts but keeps the drag and its mark, so the drag can go on
    // when the pointer returns.
    if (!in_graph(p)) {
        set_text(kLevelReadout, "");
        set_text(kPercentReadout, "");
        return;
    }
    platform::SetCursor(platform::LoadCursorA(nullptr, IDC_CROSS));
    if (!m_dragging) {
        show_level(level_at(p.x));
        return;
    }
    // The old mark must go before m_range_rect changes, or its pixels would stay inverted.
    if (range_shown()) invert_range();
    const int level = level_at(p.x);
    const int lo = std::min(m_drag_start_level, level);
    const int hi = std::max(m_drag_start_level, level);
    CHistogram& h = m_histograms[m_channel];
    char text[32];
    std::snprintf(text, sizeof text, "%d -> %d", lo, hi);
    set_text(kLevelReadout, text);
    // The cumulative counts include their own level, so the difference loses level lo and At(lo)
    // puts it back. With counts 5, 3 and 2 at levels 0 to 2, the range 1 to 2 gives 10 - 8 + 3 =
    // 5.
    const uint32_t count = h.GetCumulative(hi) - h.GetCumulative(lo) + *h.At(lo);
    if (m_drag_start_level <= level) {
        m_range_rect.left = m_drag_start_x;
        // InvertRect leaves out the right edge, so 1 is added to include the pointer's own column.
        m_range_rect.right = p.x + 1;
    } else {
        m_range_rect.left = p.x;
        m_range_rect.right = m_drag_start_x + 1;
    }
    format_share(text, sizeof text, count, h.GetTotal());
    set_text(kPercentReadout, text);
    invert_range();
}

void CDlgHist::on_left_up(POINT p) {
    if (!m_dragging) return;
    m_dragging = false;
    show_level(level_at(p.x));
    // The mark is removed with its old rectangle first; only then does kNoRange record that none
    // is shown.
    if (range_shown()) {
        invert_range();
        m_range_rect.left = kNoRange;
    }
}

BOOL CDlgHist::on_set_cursor() {
    // WM_SETCURSOR carries no position in lParam, so the cursor is asked for it. Returning TRUE
    // without calling the base class keeps the chosen shape.
    const POINT p = dialogs::cursor_in(this);
    platform::SetCursor(platform::LoadCursorA(nullptr, in_graph(p) ? IDC_CROSS : IDC_ARROW));
    return TRUE;
}

void CDlgHist::OnDestroy() {
    m_painter.reset();
    platform::CDialog::OnDestroy();
}

LRESULT CDlgHist::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the mouse cases use p; for the other messages lParam is not a point.
    const POINT p = dialogs::point_of(lParam);
    switch (msg) {
    case WM_PAINT:
        if (m_painter) {
            on_paint();
            return 0;
        }
        break;
    // The mouse cases break rather than return, so the base class sees these messages as well.
    case WM_LBUTTONDOWN: on_left_down(p); break;
    case WM_MOUSEMOVE: on_mouse_move(p); break;
    case WM_LBUTTONUP: on_left_up(p); break;
    case WM_SETCURSOR: return on_set_cursor();
    default: break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}
