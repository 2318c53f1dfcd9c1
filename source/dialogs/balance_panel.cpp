/*
 * Keeps a colour balance and shows one of its three tonal ranges at a time through bars, knobs and
 * number edits. The edits are the centre of the data flow: a drag writes a number into an edit,
 * and the resulting notification checks it, stores it in the balance, moves the knob and refreshes
 * the samples. Knobs are drawn by inversion, so the remembered knob positions must match what is
 * on screen at all times. The current range has to be set before the edits are written, because
 * their notifications store into that range.
 */
#include "source/dialogs/balance_panel.h"

#include <algorithm>

#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "platform/ui/rect_ops.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/panel_support.h"
#include "source/dialogs/tone_geometry.h"

namespace {

// The three radio ids follow one another, so an id minus this one is the range, 0 to 2.
constexpr int kFirstRadio = 22053;  // Shadow, Midtone, Highlight
// Bars and edits share their index: entry i of both tables, of the rectangles and of the knob
// positions belongs to the same colour pair.
constexpr int kBars[3] = {20431, 20435, 20439};
constexpr int kEdits[3] = {20433, 20437, 20441};
constexpr UINT kKnobBitmap = 143;
constexpr int kKnobWidth = 10;
constexpr int kKnobHeight = 15;
constexpr int kEditTextLimit = 10;  // nine characters and the terminator

const int kTextIds[] = {22053, 22054, 22055, 22050, 22047, 22051, 22048, 22052, 22049};

}  // namespace

CDlgBalance::CDlgBalance(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {
    m_balance.Reset();
}

CDlgBalance::~CDlgBalance() = default;

BOOL CDlgBalance::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    dialogs::set_texts_by_key(this, kTextIds, sizeof kTextIds / sizeof kTextIds[0]);
    for (int i = 0; i < 3; ++i) {
        m_bar_rects[i] = dialogs::child_client_rect(this, kBars[i]);
        const RECT& bar = m_bar_rects[i];
        // The zone starts one pixel below the bar and is 15 pixels high, like the knob. A bar with
        // left 20, right 220 and bottom 40 gives a zone from 20, 41 to 221, 56 and a first knob
        // position of x = 120.
        m_knob_zones[i] = RECT{bar.left, bar.bottom + 1, bar.right + 1, bar.bottom + 16};
        m_knob_pos[i] = POINT{(m_knob_zones[i].left + m_knob_zones[i].right) / 2, m_knob_zones[i].top};
        platform::SendDlgItemMessageA(m_hWnd, kEdits[i], EM_LIMITTEXT, kEditTextLimit - 1, 0);
    }
    // This comes last because it moves the knobs, which needs the zones and a starting position
    // for each.
    show_range();
    return TRUE;
}

int CDlgBalance::get_shift(int bar) const {
    switch (bar) {
    case 0: return m_balance.GetCyan(m_range);
    case 1: return m_balance.GetMagenta(m_range);
    default: return m_balance.GetYellow(m_range);
    }
}

void CDlgBalance::set_shift(int bar, int value) {
    switch (bar) {
    case 0: m_balance.SetCyan(m_range, value); break;
    case 1: m_balance.SetMagenta(m_range, value); break;
    default: m_balance.SetYellow(m_range, value); break;
    }
}

// This may be called before the dialog has a window: the values are then only stored, and
// OnInitDialog shows them later.
void CDlgBalance::SetBalance(const CColorBalance& balance, int range) {
    m_balance.Assign(balance);
    m_range = range;
    show_range();
    RefreshEnhanceSamples(0);
}

void CDlgBalance::GetBalance(CColorBalance& balance) const { balance.Assign(m_balance); }

// The position is the middle of the knob's top edge, hence the shift by half its width.
void CDlgBalance::draw_knob(platform::CDC* dc, POINT at) {
    platform::CBitmap knob;
    if (!knob.LoadBitmap(kKnobBitmap)) return;
    platform::CDC memory;
    memory.CreateCompatibleDC(dc);
    const HGDIOBJ old = memory.SelectObject(&knob);
    dc->BitBlt(at.x - kKnobWidth / 2, at.y, kKnobWidth, kKnobHeight, &memory, 0, 0, SRCINVERT);
    // The bitmap must be out of the memory context before it is destroyed, as GDI does not delete
    // a bitmap that is still selected.
    memory.SelectObject(old);
}

// The first drawing removes the knob from its old place and the second puts it at the new one. If
// both places are the same, the knob vanishes and returns unchanged.
void CDlgBalance::move_knob(int bar, int value) {
    const RECT& zone = m_knob_zones[bar];
    const POINT next{dialogs::shift_to_x(zone.left, zone.right, value), zone.top};
    // A hidden page has nothing on screen to take away; its first paint
    // draws the knobs where they are now.
    if (m_hWnd != nullptr && IsWindowVisible()) {
        platform::CClientDC dc(this);
        draw_knob(&dc, m_knob_pos[bar]);
        draw_knob(&dc, next);
    }
    m_knob_pos[bar] = next;
}

// Writing an edit notifies on_edit_update at once, which stores the same number back under
// m_range. The last loop then places all knobs from the stored shifts.
void CDlgBalance::show_range() {
    if (m_hWnd == nullptr) return;
    platform::CheckRadioButton(m_hWnd, kFirstRadio, kFirstRadio + 2, kFirstRadio + m_range);
    for (int i = 0; i < 3; ++i) platform::SetDlgItemTextA(m_hWnd, kEdits[i], std::to_string(get_shift(i)).c_str());
    for (int i = 0; i < 3; ++i) move_knob(i, get_shift(i));
}

BOOL CDlgBalance::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kFirstRadio && id <= kFirstRadio + 2 && code == BN_CLICKED) {
        // The range changes before the edits are rewritten; in the other order the new texts would
        // be stored in the old range.
        m_range = id - kFirstRadio;
        show_range();
        return TRUE;
    }
    for (int i = 0; i < 3; ++i) {
        if (id == kEdits[i] && code == EN_UPDATE) {
            on_edit_update(i);
            return TRUE;
        }
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

// Typed, dragged and program-written numbers all pass through here. A text that needs correcting
// is rewritten and left to the nested notification, so only a clean number within the limits
// reaches the balance.
void CDlgBalance::on_edit_update(int bar) {
    const int id = kEdits[bar];
    char buffer[kEditTextLimit] = {};
    platform::GetDlgItemTextA(m_hWnd, id, buffer, sizeof buffer);
    const std::string text = buffer;
    const std::string checked = dialogs::filter_signed_number(text);
    if (checked != text) {
        // Writing the checked text notifies again, and that round stores it.
        platform::SetDlgItemTextA(m_hWnd, id, checked.c_str());
        const auto end = static_cast<LPARAM>(checked.size());
        platform::SendDlgItemMessageA(m_hWnd, id, EM_SETSEL, static_cast<WPARAM>(end), end);
        return;
    }
    const int v = dialogs::leading_integer(checked);
    // An entry of 250 is replaced by "100", and the notification from that write stores 100 and
    // moves the knob.
    if (v > 100 || v < -100) {
        platform::SetDlgItemTextA(m_hWnd, id, v > 100 ? "100" : "-100");
        return;
    }
    set_shift(bar, v);
    move_knob(bar, v);
    // Stopping and starting the timer begins the 100 ms again, so a quick drag leads to one
    // refresh instead of one per mouse message.
    if (m_drag_bar != 0) {
        KillTimer(kRefreshTimer);
        SetTimer(kRefreshTimer, 100);
        return;
    }
    RefreshEnhanceSamples(0);
}

void CDlgBalance::OnTimer(UINT_PTR id) {
    // Windows timers repeat until they are killed, so this makes each one fire once.
    KillTimer(id);
    if (id == kRefreshTimer) RefreshEnhanceSamples(0);
    platform::CDialog::OnTimer(id);
}

// The ends of the first zone serve for every bar, just as they do for the clip rectangle of a
// drag. Setting the text is enough, since its notification does the storing and drawing.
void CDlgBalance::write_value_of_x(int bar, int x) {
    const RECT& first = m_knob_zones[0];
    const int v = dialogs::x_to_shift(first.left, first.right, x);
    platform::SetDlgItemTextA(m_hWnd, kEdits[bar], std::to_string(v).c_str());
}

// Bars count from 1 here, so that 0 can mean that no knob zone was hit. m_drag_bar is set before
// the first value is written, which makes that write use the delayed refresh too.
void CDlgBalance::on_left_down(POINT p) {
    int bar = 0;
    for (int i = 0; i < 3 && bar == 0; ++i)
        if (platform::PtInRect(&m_knob_zones[i], p)) bar = i + 1;
    if (bar == 0) return;
    m_drag_bar = bar;
    const RECT& zone = m_knob_zones[bar - 1];
    // One pixel of height lets the cursor slide only sideways along the zone. ClipCursor expects
    // screen coordinates, hence the conversion.
    m_clip_rect = RECT{m_knob_zones[0].left, zone.top, m_knob_zones[0].right, zone.top + 1};
    ClientToScreen(&m_clip_rect);
    platform::ClipCursor(&m_clip_rect);
    write_value_of_x(bar - 1, p.x);
}

void CDlgBalance::on_mouse_move(POINT p) {
    if (m_drag_bar != 0) write_value_of_x(m_drag_bar - 1, p.x);
}

// The cursor is freed only if a drag was running. A refresh timer still pending is left alone and
// delivers the final value.
void CDlgBalance::on_left_up() {
    if (m_drag_bar == 0) return;
    m_drag_bar = 0;
    platform::ClipCursor(nullptr);
}

void CDlgBalance::on_paint() {
    platform::CPaintDC dc(this);
    const HGDIOBJ old_pen = dc.SelectStockObject(NULL_PEN);
    const RECT& first = m_bar_rects[0];
    // The step stays fractional, so a bar whose width is not a multiple of 64 is still filled
    // evenly. The loop makes 65 strips; the last has 4 * 64 = 256, capped to 255, for the pure end
    // colour.
    const double step = (first.right - first.left) / 64.0;
    const int h = first.bottom - first.top;
    double x = first.left;
    for (int a = 0; a <= 64; ++a) {
        const int v = std::min(4 * a, 255);
        const int left = static_cast<int>(x);
        const int right = std::min(static_cast<int>(x + step), static_cast<int>(first.right) + 1);
        // Each bar runs from the opposite colour at -100 to the primary at
        // +100; without a pen each fill stops one short, hence the + 1s.
        const COLORREF colours[3] = {RGB(v, 255 - v, 255 - v), RGB(255 - v, v, 255 - v), RGB(255 - v, 255 - v, v)};
        for (int i = 0; i < 3; ++i) {
            const int top = m_bar_rects[i].top;
            platform::CBrush brush(colours[i]);
            const HGDIOBJ old_brush = dc.SelectObject(&brush);
            dc.Rectangle(i == 0 ? left : left - 1, top, right + 1, top + h + 1);
            dc.SelectObject(old_brush);
        }
        x += step;
    }
    dc.SelectObject(old_pen);
    // The knobs come after the bars and at the remembered positions, where move_knob will later
    // invert them away.
    for (const POINT& at : m_knob_pos) draw_knob(&dc, at);
}

// Returning TRUE keeps the default handling from setting another cursor afterwards.
BOOL CDlgBalance::on_set_cursor() {
    const POINT p = dialogs::cursor_in(this);
    bool over = false;
    for (const RECT& zone : m_knob_zones) over = over || platform::PtInRect(&zone, p) != 0;
    dialogs::set_drag_cursor(over);
    return TRUE;
}

BOOL CDlgBalance::PreTranslateMessage(MSG* msg) {
    dialogs::end_on_enter_or_escape(msg);
    return platform::CDialog::PreTranslateMessage(msg);
}

LRESULT CDlgBalance::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    const POINT p = dialogs::point_of(lParam);
    switch (msg) {
    case WM_PAINT: on_paint(); return 0;
    case WM_LBUTTONDOWN:
        on_left_down(p);
        // A click outside the zones ends here, while one that starts a drag also goes on to the
        // base class.
        if (m_drag_bar == 0) return 0;
        break;
    case WM_MOUSEMOVE: on_mouse_move(p); break;
    case WM_LBUTTONUP: on_left_up(); break;
    case WM_SETCURSOR: return on_set_cursor();
    default: break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}
