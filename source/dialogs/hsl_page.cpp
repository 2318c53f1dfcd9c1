/*
 * Keeps one hue, saturation and lightness value in step with a colour wheel, its swatches, a
 * lightness strip and three edits. Mouse actions write what they pick into the edits, whose
 * EN_UPDATE notifications come back through OnCommand to the update handlers. Those clamp the
 * text, store the value, recompute the RGB colour and, where needed, redraw and refresh the
 * samples, so typing and dragging share one path. OnInitDialog has to run first, because drawing
 * and hit testing rely on the geometry it builds.
 */
#include "source/dialogs/hsl_page.h"

#include <cstdio>
#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/panel_support.h"
#include "source/jobs/tone/hsl_color.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/drawing_helpers.h"

namespace {

// The colour passed to DrawBitmapTransparent as the see-through one for the wheel and the strip's
// marker.
constexpr COLORREF kTransparent = RGB(192, 192, 192);
constexpr int kEditCharacters = 9;
constexpr int kBarSteps = 64;

// The right and bottom edges are outside, as in GDI rectangles, so two rectangles that touch never
// both claim a point.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT grown(RECT r, int by) { return RECT{r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// Reads at most nine characters plus the terminator; longer text is cut, and an empty edit gives
// an empty string.
std::string edit_text(HWND dialog, int id) {
    char text[kEditCharacters + 1] = "";
    platform::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

}  // namespace

HslWheelPage::HslWheelPage(UINT templateId, platform::CWnd* parent, Labels labels, int wheel_grow)
    : platform::CDialog(templateId, parent), m_labels(labels), m_wheel_grow(wheel_grow) {}

BOOL HslWheelPage::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    const HWND self = GetSafeHwnd();
    const CLocalizer localizer;
    const struct {
        int id;
        int text;
    } labels[] = {
        {m_labels.hue_label, m_labels.hue_text},
        {m_labels.saturation_label, m_labels.saturation_text},
        {24500, text::kTextStrLightness},
        {22193, text::kTextDlgRangeRed},
        {22194, text::kTextDlgRangeGreen},
        {22195, text::kTextDlgRangeBlue},
    };
    for (const auto& label : labels)
        platform::SetDlgItemTextA(self, label.id, localizer.GetText(label.text).c_str());
    m_wheel = dialogs::child_client_rect(this, kIdWheel);
    m_bar = dialogs::child_client_rect(this, kIdBar);
    // The geometry is built from the bar as measured, because make_geometry adds the extra pixel
    // on the right itself. Widening m_bar before this call would count that pixel twice and make
    // the strip wider than the bar.
    m_geometry = hsl_wheel::make_geometry(m_wheel, m_bar);
    m_bar.right += 1;
    m_colour_swatch = dialogs::child_client_rect(this, kIdSwatch);
    m_value.Reset();
    place_lightness_marker();
    m_swatches = hsl_wheel::swatch_rects(m_geometry);
    // The colour has to be ready before update_controls, which paints the swatch and writes the
    // readouts from it.
    compute_rgb();
    m_marker = hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), m_value.GetSaturation());
    update_controls();
    return TRUE;
}

// Needs the window and the geometry from OnInitDialog, since both markers are placed from
// m_geometry.
void HslWheelPage::SetHsl(const CHslAdjust& value) {
    m_value.Set(value.GetHue(), value.GetSaturation(), value.GetLightness());
    compute_rgb();
    m_marker = hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), m_value.GetSaturation());
    // The same rectangle member is invalidated twice: first at the old place with erasing, then,
    // once it has moved, at the new place.
    platform::InvalidateRect(GetSafeHwnd(), &m_lightness_marker, TRUE);
    place_lightness_marker();
    platform::InvalidateRect(GetSafeHwnd(), &m_lightness_marker, FALSE);
    update_controls();
}

BOOL HslWheelPage::PreTranslateMessage(MSG* msg) {
    dialogs::end_on_enter_or_escape(msg);
    return platform::CDialog::PreTranslateMessage(msg);
}

// Scales the stored units to what HslToRgb takes: saturation 0..100 and lightness 0..200 both
// become 0..1. The neutral lightness 100 gives 0.5.
void HslWheelPage::compute_rgb() {
    HslToRgb(static_cast<float>(m_value.GetHue()), m_value.GetSaturation() / 100.0f, m_value.GetLightness() / 200.0f,
             &m_red, &m_green, &m_blue);
}

void HslWheelPage::set_edit_number(int id, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    platform::SetDlgItemTextA(GetSafeHwnd(), id, text);
}

void HslWheelPage::write_readouts() {
    set_edit_number(kIdRed, m_red);
    set_edit_number(kIdRed + 1, m_green);
    set_edit_number(kIdRed + 2, m_blue);
}

// Repaints at once from the current value and then writes the edits. Each write re-enters the
// matching update handler, which reads the same number back, so m_value must already hold the
// final value when this is called.
void HslWheelPage::update_controls() {
    const HWND self = GetSafeHwnd();
    const RECT wheel = grown(m_wheel, m_wheel_grow);
    platform::InvalidateRect(self, &wheel, FALSE);
    platform::InvalidateRect(self, &m_bar, FALSE);
    platform::InvalidateRect(self, &m_colour_swatch, FALSE);
    platform::UpdateWindow(self);
    set_edit_number(kIdSaturation, m_value.GetSaturation());
    set_edit_number(kIdHue, m_value.GetHue());
    // The edit shows lightness as -100..100 while the value stores 0..200; a stored 130 reads as
    // 30.
    set_edit_number(kIdLightness, m_value.GetLightness() - 100);
    write_readouts();
}

void HslWheelPage::place_lightness_marker() {
    m_lightness_marker = hsl_wheel::lightness_marker_rect(m_geometry, m_value.GetLightness());
}

void HslWheelPage::refresh_samples() const {
    RefreshEnhanceSamples(0);
}

// While a drag goes on, every change restarts the timer, so the samples are refreshed only after
// the pointer has rested for kRefreshDelayMs. Changes outside a drag refresh at once.
void HslWheelPage::refresh_or_wait(bool dragging) {
    if (dragging) {
        KillTimer(kRefreshTimer);
        SetTimer(kRefreshTimer, kRefreshDelayMs);
        return;
    }
    refresh_samples();
}

// Draws straight to the window instead of invalidating, so bar and swatch follow the new colour
// without waiting for a paint message.
void HslWheelPage::redraw_bar_and_swatch() {
    const HWND self = GetSafeHwnd();
    const HDC dc = platform::GetDC(self);
    draw_lightness_bar(dc);
    draw_swatch(dc);
    platform::ReleaseDC(self, dc);
}

void HslWheelPage::move_marker(POINT to) {
    const HWND self = GetSafeHwnd();
    const RECT old{m_marker.x - 9, m_marker.y - 9, m_marker.x + 11, m_marker.y + 11};
    platform::InvalidateRect(self, &old, FALSE);
    platform::UpdateWindow(self);
    m_marker = to;
    const HDC dc = platform::GetDC(self);
    draw_marker(dc, m_marker, m_value.GetLightness());
    platform::ReleaseDC(self, dc);
}

// Stores the hue in every case but redraws only when the user typed it. Code that writes the hue
// edit writes the saturation edit too, or repaints by itself, so the drawing and the refresh are
// not done twice.
void HslWheelPage::on_hue_update() {
    if (m_rewriting)
        return;
    const HWND self = GetSafeHwnd();
    const HWND edit = platform::GetDlgItem(self, kIdHue);
    // The modify flag is read before the rewrite below, because setting an edit's text clears it.
    const bool typed = platform::SendMessageA(edit, EM_GETMODIFY, 0, 0) != 0;
    const hsl_wheel::EditValue read = hsl_wheel::read_edit(edit_text(self, kIdHue), 0, 359);
    if (!read.rewritten.empty()) {
        // Setting the text sends EN_UPDATE again before the call returns. The flag makes that
        // nested call leave at once, and this one goes on with the clamped number.
        m_rewriting = true;
        platform::SetDlgItemTextA(self, kIdHue, read.rewritten.c_str());
        m_rewriting = false;
    }
    m_value.SetHue(read.value);
    compute_rgb();
    write_readouts();
    if (!typed)
        return;
    redraw_bar_and_swatch();
    move_marker(hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), m_value.GetSaturation()));
    refresh_samples();
}

// Unlike the hue handler, this one also redraws for numbers written by code. A wheel drag or a
// swatch click therefore writes the hue first and lets this handler draw with both values in
// place.
void HslWheelPage::on_saturation_update() {
    if (m_rewriting)
        return;
    const HWND self = GetSafeHwnd();
    const hsl_wheel::EditValue read = hsl_wheel::read_edit(edit_text(self, kIdSaturation), 0, 100);
    if (!read.rewritten.empty()) {
        m_rewriting = true;
        platform::SetDlgItemTextA(self, kIdSaturation, read.rewritten.c_str());
        m_rewriting = false;
    }
    m_value.SetSaturation(read.value);
    compute_rgb();
    write_readouts();
    // While a picked colour is being written, the value is only stored here; drawing is left to
    // the lightness handler.
    if (m_setting_colour)
        return;
    redraw_bar_and_swatch();
    move_marker(hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), m_value.GetSaturation()));
    // A wheel drag delays the refresh; typing or a swatch click gets it at once.
    refresh_or_wait(m_wheel_drag);
}

void HslWheelPage::on_lightness_update() {
    if (m_rewriting)
        return;
    const HWND self = GetSafeHwnd();
    const HWND edit = platform::GetDlgItem(self, kIdLightness);
    std::string text = edit_text(self, kIdLightness);
    // Characters that cannot belong to a signed number are cut off as they arrive. A lone minus
    // sign passes and reads as 0, so a negative number can be typed.
    if (!hsl_wheel::filter_signed_integer(text)) {
        m_rewriting = true;
        platform::SetDlgItemTextA(self, kIdLightness, text.c_str());
        m_rewriting = false;
        const int end = static_cast<int>(text.size());
        // Replacing the text sends the caret to the start, so it is put back at the end where
        // typing goes on.
        platform::SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
    }
    const hsl_wheel::EditValue read = hsl_wheel::read_edit(text, -100, 100);
    if (!read.rewritten.empty()) {
        m_rewriting = true;
        platform::SetDlgItemTextA(self, kIdLightness, read.rewritten.c_str());
        m_rewriting = false;
    }
    // Back from the edit's -100..100 to the stored 0..200: an entry of -100 is stored as 0.
    m_value.SetLightness(read.value + 100);
    compute_rgb();
    write_readouts();
    // The old place must be invalidated before place_lightness_marker overwrites the rectangle, or
    // the marker would stay visible there.
    platform::InvalidateRect(self, &m_lightness_marker, TRUE);
    place_lightness_marker();
    platform::InvalidateRect(self, &m_lightness_marker, FALSE);
    platform::UpdateWindow(self);
    // The marker's pen follows the lightness; a picked colour also moves it.
    if (m_setting_colour)
        m_marker = hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), m_value.GetSaturation());
    move_marker(m_marker);
    redraw_bar_and_swatch();
    if (!m_setting_colour)
        refresh_or_wait(m_lightness_drag);
}

BOOL HslWheelPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    // EN_UPDATE comes before the edit shows its new text, so a handler can correct the text before
    // the wrong one is seen.
    if (HIWORD(wParam) == EN_UPDATE) {
        switch (LOWORD(wParam)) {
        case kIdHue: on_hue_update(); return TRUE;
        case kIdSaturation: on_saturation_update(); return TRUE;
        case kIdLightness: on_lightness_update(); return TRUE;
        default: break;
        }
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT HslWheelPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Only the mouse messages carry a position in lParam; for the others this point is not used.
    const POINT p = dialogs::point_of(lParam);
    switch (msg) {
    case WM_PAINT:
        on_paint();
        // BeginPaint and EndPaint have already validated the window, so the message ends here and
        // does not reach the base class.
        return 0;
    case WM_LBUTTONDOWN:
        on_left_down(p);
        break;
    case WM_MOUSEMOVE:
        on_mouse_move(p);
        break;
    case WM_LBUTTONUP:
        on_left_up(p);
        break;
    case WM_TIMER:
        // Windows timers repeat, so the timer is stopped first to make the delayed refresh happen
        // once.
        KillTimer(wParam);
        if (wParam == kRefreshTimer)
            refresh_samples();
        break;
    case WM_SETCURSOR:
        cursor_rule(dialogs::cursor_in(this));
        break;
    default:
        break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

bool HslWheelPage::cursor_rule(POINT p) const {
    bool hand = hsl_wheel::on_wheel(m_geometry, p.x, p.y) || inside(m_geometry.strip, p) ||
                inside(m_lightness_marker, p);
    for (const RECT& r : m_swatches)
        hand = hand || inside(r, p);
    if (hand)
        platform::SetCursor(platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kHandCursor)));
    else
        platform::SetCursor(platform::LoadCursorA(nullptr, IDC_ARROW));
    return hand;
}

void HslWheelPage::on_left_down(POINT p) {
    cursor_rule(p);
    const HWND self = GetSafeHwnd();
    if (inside(m_geometry.strip, p) || inside(m_lightness_marker, p)) {
        RECT bar{};
        platform::GetWindowRect(platform::GetDlgItem(self, kIdBar), &bar);
        // A band one pixel high, in screen coordinates as ClipCursor needs. It holds the pointer
        // to sideways movement along the strip until the button is released.
        const RECT line{bar.left, bar.bottom + 2, bar.right + 2, bar.bottom + 3};
        platform::ClipCursor(&line);
        m_lightness_drag = true;
        // At the far right this can give 101; the lightness handler holds it to 100.
        set_edit_number(kIdLightness, hsl_wheel::x_to_lightness(m_geometry, p.x) - 100);
        return;
    }
    if (hsl_wheel::on_wheel(m_geometry, p.x, p.y)) {
        // Set before the edits are written, so that the saturation handler already treats the
        // click as a drag and delays the refresh.
        m_wheel_drag = true;
        const hsl_wheel::HueSat picked = hsl_wheel::point_to_hue_sat(m_geometry, p.x, p.y);
        m_value.SetHue(picked.hue);
        m_value.SetSaturation(picked.saturation);
        set_edit_number(kIdHue, picked.hue);
        set_edit_number(kIdSaturation, picked.saturation);
        // The saturation handler has placed the marker from the rounded hue and saturation; this
        // puts it exactly under the pointer.
        move_marker(p);
        return;
    }
    for (size_t i = 0; i < m_swatches.size(); ++i) {
        if (!inside(m_swatches[i], p))
            continue;
        // Swatch i stands for entry i of kSwatchHues, so both arrays must keep the same order.
        m_value.SetHue(hsl_wheel::kSwatchHues[i]);
        m_value.SetSaturation(100);
        set_edit_number(kIdHue, hsl_wheel::kSwatchHues[i]);
        set_edit_number(kIdSaturation, 100);
        move_marker(hsl_wheel::hue_sat_to_point(m_geometry, m_value.GetHue(), 100));
        return;
    }
}

void HslWheelPage::on_mouse_move(POINT p) {
    cursor_rule(p);
    if (m_wheel_drag) {
        if (!hsl_wheel::on_wheel(m_geometry, p.x, p.y)) {
            // Past the rim the hue stays and the marker sits on the rim.
            set_edit_number(kIdSaturation, 100);
            return;
        }
        const hsl_wheel::HueSat at = hsl_wheel::point_to_hue_sat(m_geometry, p.x, p.y);
        m_value.SetHue(at.hue);
        set_edit_number(kIdHue, at.hue);
        // Written after the hue, because this write triggers the redraw, which uses both values.
        set_edit_number(kIdSaturation, at.saturation);
        move_marker(p);
        return;
    }
    if (m_lightness_drag)
        set_edit_number(kIdLightness, hsl_wheel::x_to_lightness(m_geometry, p.x) - 100);
}

void HslWheelPage::on_left_up(POINT p) {
    cursor_rule(p);
    // The clip applies to the whole desktop, so it has to be lifted when the drag ends. A refresh
    // timer still running is left to fire and shows the final value.
    if (m_lightness_drag)
        platform::ClipCursor(nullptr);
    m_wheel_drag = false;
    m_lightness_drag = false;
}

void HslWheelPage::on_paint() {
    const HWND self = GetSafeHwnd();
    platform::PAINTSTRUCT paint;
    const HDC dc = platform::BeginPaint(self, &paint);
    platform::CDC cdc;
    cdc.Attach(dc);
    if (m_stretch_mode != 0)
        cdc.SetStretchBltMode(m_stretch_mode);
    // Nine pixels all round leave room for the marker's arms when it sits on the wheel's edge.
    const RECT frame = grown(m_wheel, 9);
    cdc.Draw3dRect(frame, RGB(0, 0, 0), RGB(255, 255, 255));
    DrawBitmapTransparent(&cdc, frame.left, frame.top, frame.right, frame.bottom, kWheelBitmap, FALSE, kTransparent);
    draw_lightness_bar(dc);
    DrawBitmapTransparent(&cdc, m_lightness_marker.left, m_lightness_marker.top, m_lightness_marker.right,
                          m_lightness_marker.bottom, kMarkerBitmap, FALSE, kTransparent);
    draw_swatch(dc);
    // Drawn after the wheel bitmap, which would otherwise cover it.
    draw_marker(dc, m_marker, m_value.GetLightness());
    // The device context belongs to BeginPaint and EndPaint, so the wrapper lets go of it first.
    cdc.Detach();
    platform::EndPaint(self, &paint);
}

void HslWheelPage::draw_swatch(HDC dc) const {
    const HBRUSH brush = platform::CreateSolidBrush(RGB(m_red, m_green, m_blue));
    platform::FillRect(dc, &m_colour_swatch, brush);
    platform::DeleteObject(brush);
    platform::draw_3d_rect(dc, m_colour_swatch, RGB(0, 0, 0), RGB(255, 255, 255));
}

void HslWheelPage::draw_lightness_bar(HDC dc) const {
    int red = 0, green = 0, blue = 0;
    // Computed at the middle lightness, so the bar shows the whole range for this hue and
    // saturation whatever lightness is set.
    HslToRgb(static_cast<float>(m_value.GetHue()), m_value.GetSaturation() / 100.0f, 0.5f, &red, &green, &blue);
    const float step = static_cast<float>(m_bar.right - m_bar.left) / kBarSteps;
    float position = static_cast<float>(m_bar.left);
    for (int i = 0; i <= kBarSteps; ++i) {
        // Turns the step into a lightness of 0..200: step 0 gives 0, step 32 gives 100, and step
        // 64 gives 201, which is clamped to 200.
        const int lightness = Clamp(static_cast<int>(4.0f * i * 200.0f / 255.0f + 0.5f), 0, 200);
        float next = position + step;
        if (next > m_bar.right)
            next = static_cast<float>(m_bar.right);
        // FillRect leaves out the right and bottom edges. The extra pixel on the right overlaps
        // the next step, so truncated positions leave no gaps.
        const RECT r{static_cast<int>(position), m_bar.top, static_cast<int>(next) + 1, m_bar.bottom + 1};
        const HBRUSH brush = platform::CreateSolidBrush(RGB(hsl_wheel::adjust_lightness(lightness, red),
                                                            hsl_wheel::adjust_lightness(lightness, green),
                                                            hsl_wheel::adjust_lightness(lightness, blue)));
        platform::FillRect(dc, &r, brush);
        platform::DeleteObject(brush);
        position = next;
    }
}

void HslWheelPage::draw_marker(HDC dc, POINT at, int lightness) const {
    const COLORREF colour = hsl_wheel::marker_pen_is_white(lightness) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const HPEN pen = platform::CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ old_pen = platform::SelectObject(dc, pen);
    // A hollow brush lets the wheel show through the circle.
    const HGDIOBJ old_brush = platform::SelectObject(dc, platform::GetStockObject(HOLLOW_BRUSH));
    platform::MoveToEx(dc, at.x - 9, at.y, nullptr);
    platform::LineTo(dc, at.x + 10, at.y);
    platform::MoveToEx(dc, at.x, at.y - 9, nullptr);
    platform::LineTo(dc, at.x, at.y + 10);
    platform::Ellipse(dc, at.x - 6, at.y - 6, at.x + 7, at.y + 7);
    platform::SelectObject(dc, old_brush);
    // A pen still selected into a device context cannot be deleted properly, so the old one goes
    // back first.
    platform::SelectObject(dc, old_pen);
    platform::DeleteObject(pen);
}
