/*
 * Lets the user set highlight, gamma, shadow and the two output ends of each channel by dragging
 * markers under a histogram and a gradient, by typing, or by an automatic setting. Each setting is
 * held as a value and as a marker position in pixels, and the marker boxes used for painting and
 * hit tests are built from the positions, so a change has to carry through all three. Window
 * messages lead to the mouse, edit and timer handlers, which update the current channel and
 * refresh the samples. The midtone is also kept as a ratio between shadow and highlight, so it
 * follows when either end moves. Histograms belong before levels, because the channel count
 * decides which job slot each displayed channel stands for.
 */
#include "source/dialogs/levels_panel.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "platform/ui/rect_ops.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/panel_support.h"
#include "source/dialogs/tone_geometry.h"

using platform::CRect;

namespace {

constexpr int kGraphStatic = 20418;
constexpr int kGradientStatic = 20430;
constexpr int kAutoButton = 22006;
constexpr int kFirstRadio = 22046;  // Master (or grey), Red, Green, Blue
constexpr UINT kWhiteMarker = 262;
constexpr UINT kGreyMarker = 263;
constexpr UINT kBlackMarker = 264;
constexpr int kTypingDelay = 1500;  // ms after the last keystroke before the text is corrected
// The size includes the terminator, so the edits are limited to one character less and edit_text
// can read a full edit without cutting it.
constexpr int kEditTextLimit = 10;  // nine characters and the terminator

// Edits in the order of the pending-fix bytes and their correction timers.
constexpr int kEdits[5] = {CDlgLevels::kIdHighlight, CDlgLevels::kIdGamma, CDlgLevels::kIdShadow,
                           CDlgLevels::kIdOutHighlight, CDlgLevels::kIdOutShadow};

const int kTextIds[] = {22072, 22046, 22047, 22048, 22049, 22073, kAutoButton};

// A 10 by 10 box around x at the top of the zone. For x = 100 it spans 95 to 104, as a RECT's
// right edge lies outside it.
RECT marker_rect(int x, const RECT& zone) { return RECT{x - 5, zone.top, x + 5, zone.top + 10}; }

}  // namespace

CDlgLevels::CDlgLevels(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

CDlgLevels::~CDlgLevels() = default;

// Maps a displayed channel to the job's slot. On a grey job the first channel stands for the grey
// slot and the last index for the master; on a colour job the two change places. Each index thus
// has its own slot, and SetLevels and GetLevels undo each other as long as the channel count stays
// the same between them.
int CDlgLevels::job_slot(int d) const {
    switch (d) {
    case 0: return m_channel_count == 1 ? QChannel::kGrey : QChannel::kMaster;
    case 1: return QChannel::kRed;
    case 2: return QChannel::kGreen;
    case 3: return QChannel::kBlue;
    default: return m_channel_count == 1 ? QChannel::kMaster : QChannel::kGrey;
    }
}

int CDlgLevels::level_x(const RECT& zone, int level) const {
    return dialogs::level_to_x(zone.left, zone.right - zone.left, level);
}

int CDlgLevels::x_level(const RECT& zone, int x) const {
    return dialogs::x_to_level(zone.left, zone.right - zone.left, x);
}

int CDlgLevels::marker_x(Marker marker) const {
    const int c = m_channel;
    switch (marker) {
    case kHighlight: return m_highlight_x[c];
    case kMidtone: return m_mid_x[c];
    case kShadow: return m_shadow_x[c];
    case kOutHighlight: return m_out_highlight_x[c];
    case kOutShadow: return m_out_shadow_x[c];
    default: return 0;
    }
}

// Sets neutral values itself, so levels meant to be shown have to be passed to SetLevels after the
// dialog is created.
BOOL CDlgLevels::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    std::fill(std::begin(m_pending_fix), std::end(m_pending_fix), false);
    for (int id : kEdits)
        platform::SendDlgItemMessageA(m_hWnd, id, EM_LIMITTEXT, kEditTextLimit - 1, 0);
    if (m_channel_count == 1)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(FALSE);

    m_graph_rect = dialogs::child_client_rect(this, kGraphStatic);
    m_gradient_rect = dialogs::child_client_rect(this, kGradientStatic);
    m_painter = std::make_unique<CHistGraph>(m_graph_rect, m_gradient_rect);
    // PtInRect leaves out the right edge of a rectangle; the extra pixel on the right lets a click
    // on the graph's own right edge still count.
    m_input_zone = RECT{m_graph_rect.left, m_graph_rect.bottom + 5, m_graph_rect.right + 1, m_graph_rect.bottom + 15};
    m_output_zone =
        RECT{m_gradient_rect.left, m_gradient_rect.bottom + 1, m_gradient_rect.right + 1, m_gradient_rect.bottom + 11};
    m_created = true;

    for (int c = 0; c < kChannels; ++c) {
        m_highlights[c] = 255;
        m_shadows[c] = 0;
        m_gammas[c] = 100;
        m_out_highlights[c] = 255;
        m_out_shadows[c] = 0;
    }
    // The positions are computed from the zones, so this has to follow their setup above.
    for (int c = 0; c < kShown; ++c) place_markers(c);
    m_histograms[0].Clear();
    show_channel();
    dialogs::set_texts_by_key(this, kTextIds, sizeof kTextIds / sizeof kTextIds[0]);
    return TRUE;
}

// Derives the midtone, its ratio, all positions and the boxes of one channel from its stored
// values. Nothing is clamped here, so highlight and shadow must already be in order.
void CDlgLevels::place_markers(int c) {
    const int h = m_highlights[c];
    const int s = m_shadows[c];
    m_mid_values[c] = dialogs::midtone_from_gamma(m_gammas[c], s, h);
    m_mid_ratios[c] = dialogs::midtone_ratio(m_mid_values[c], s, h);
    m_highlight_x[c] = level_x(m_input_zone, h);
    m_shadow_x[c] = level_x(m_input_zone, s);
    m_mid_x[c] = level_x(m_input_zone, m_mid_values[c]);
    m_out_highlight_x[c] = level_x(m_output_zone, m_out_highlights[c]);
    m_out_shadow_x[c] = level_x(m_output_zone, m_out_shadows[c]);
    rebuild_rects(c);
}

// The rows run in marker order, the row being the marker number minus one. Call this after each
// change of a position, or painting and hit tests keep using the old boxes.
void CDlgLevels::rebuild_rects(int c) {
    m_marker_rects[0][c] = marker_rect(m_highlight_x[c], m_input_zone);
    m_marker_rects[1][c] = marker_rect(m_mid_x[c], m_input_zone);
    m_marker_rects[2][c] = marker_rect(m_shadow_x[c], m_input_zone);
    m_marker_rects[3][c] = marker_rect(m_out_highlight_x[c], m_output_zone);
    m_marker_rects[4][c] = marker_rect(m_out_shadow_x[c], m_output_zone);
}

// Invalidates the box as it stands now. A moving marker therefore needs one call before its box is
// rebuilt, to erase the old picture, and one after, to draw the new one.
void CDlgLevels::invalidate_marker(int c, int marker) {
    if (m_hWnd != nullptr) InvalidateRect(&m_marker_rects[marker - 1][c], TRUE);
}

void CDlgLevels::invalidate_markers(int c) {
    for (int marker = kHighlight; marker <= kOutShadow; ++marker) invalidate_marker(c, marker);
}

void CDlgLevels::SetLevels(const QChannel& highlights, const QChannel& shadows, const QChannel& gammas,
                           const QChannel& outHighlights, const QChannel& outShadows) {
    // All slots are stored, even one without markers, so that GetLevels can hand it back as it
    // came.
    for (int d = 0; d < kChannels; ++d) {
        const int slot = job_slot(d);
        m_highlights[d] = *highlights.At(slot);
        m_shadows[d] = *shadows.At(slot);
        m_gammas[d] = *gammas.At(slot);
        m_out_highlights[d] = *outHighlights.At(slot);
        m_out_shadows[d] = *outShadows.At(slot);
    }
    // The first call covers the old boxes, the second below the new ones.
    invalidate_markers(m_channel);
    for (int c = 0; c < kShown; ++c) place_markers(c);
    invalidate_markers(m_channel);
    show_channel();
}

// Reads the stored values and not the edits. Typing has already updated them, clamped, so a
// pending text correction does not matter here.
void CDlgLevels::GetLevels(QChannel& highlights, QChannel& shadows, QChannel& gammas, QChannel& outHighlights,
                           QChannel& outShadows) const {
    for (int d = 0; d < kChannels; ++d) {
        const int slot = job_slot(d);
        *highlights.At(slot) = m_highlights[d];
        *shadows.At(slot) = m_shadows[d];
        *gammas.At(slot) = m_gammas[d];
        *outHighlights.At(slot) = m_out_highlights[d];
        *outShadows.At(slot) = m_out_shadows[d];
    }
}

// Switches to a colour job and back to the first channel, but repaints nothing; edits, radio
// buttons and graph follow at the next show_channel, for example through SetLevels. Without a
// window the radio buttons are left to OnInitDialog.
void CDlgLevels::SetHistograms(const CHistogram& luminance, const CHistogram& red, const CHistogram& green,
                               const CHistogram& blue) {
    m_channel_count = 4;
    m_channel = 0;
    m_histograms[0].Assign(luminance);
    m_histograms[1].Assign(red);
    m_histograms[2].Assign(green);
    m_histograms[3].Assign(blue);
    if (m_hWnd != nullptr)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(TRUE);
}

void CDlgLevels::SetHistogram(const CHistogram& grey) {
    m_channel_count = 1;
    m_channel = 0;
    m_histograms[0].Assign(grey);
    if (m_hWnd != nullptr)
        for (int i = 1; i < 4; ++i) GetDlgItem(kFirstRadio + i)->EnableWindow(FALSE);
}

void CDlgLevels::set_edit_int(int id, int value) { platform::SetDlgItemTextA(m_hWnd, id, std::to_string(value).c_str()); }

// Gamma is held in hundredths but shown with one decimal: 220 reads "2.2", and 234 reads "2.3"
// while the stored value keeps its 4.
void CDlgLevels::set_edit_gamma(int id, int gamma) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", gamma / 100.0);
    platform::SetDlgItemTextA(m_hWnd, id, text);
}

std::string CDlgLevels::edit_text(int id) const {
    char text[kEditTextLimit] = {};
    platform::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
    return text;
}

bool CDlgLevels::edit_modified(int id) const {
    return platform::SendDlgItemMessageA(m_hWnd, id, EM_GETMODIFY, 0, 0) != 0;
}

// Writes the current channel's values into the edits and repaints graph and gradient at once. The
// marker strips are not invalidated here; that is left to the caller.
void CDlgLevels::show_channel() {
    if (m_hWnd == nullptr) return;
    const int c = m_channel;
    platform::CheckRadioButton(m_hWnd, kFirstRadio, kFirstRadio + 3, kFirstRadio + c);
    set_edit_int(kIdHighlight, m_highlights[c]);
    set_edit_gamma(kIdGamma, m_gammas[c]);
    set_edit_int(kIdShadow, m_shadows[c]);
    set_edit_int(kIdOutHighlight, m_out_highlights[c]);
    set_edit_int(kIdOutShadow, m_out_shadows[c]);
    CRect graph(m_graph_rect);
    graph.InflateRect(1, 1);
    CRect gradient(m_gradient_rect);
    gradient.InflateRect(1, 1);
    InvalidateRect(&graph, TRUE);
    InvalidateRect(&gradient, TRUE);
    UpdateWindow();
}

void CDlgLevels::select_channel(int channel) {
    if (channel == m_channel) return;
    // Each channel has its own boxes, so the old channel's markers are invalidated before the
    // switch and the new channel's after it.
    invalidate_markers(m_channel);
    m_channel = channel;
    invalidate_markers(m_channel);
    show_channel();
}

BOOL CDlgLevels::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kFirstRadio && id <= kFirstRadio + 3 && code == BN_CLICKED) {
        // The radio ids run in channel order: 22048 minus 22046 gives 2, green.
        select_channel(id - kFirstRadio);
        return TRUE;
    }
    if (id == kAutoButton && code == BN_CLICKED) {
        on_auto();
        return TRUE;
    }
    if (code == EN_UPDATE && std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits)) {
        on_edit_update(id);
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

// Draws nothing when the bitmap cannot be loaded. Light grey, C0C0C0, is the colour left
// transparent.
void CDlgLevels::draw_marker(platform::CDC* dc, UINT bitmap, const RECT& rect) {
    platform::CBitmap picture;
    if (!picture.LoadBitmap(bitmap)) return;
    platform::CDC memory;
    memory.CreateCompatibleDC(dc);
    const HGDIOBJ old = memory.SelectObject(&picture);
    platform::TransparentBlt(*dc, rect.left, rect.top, 10, 10, memory, 0, 0, 10, 10, RGB(0xC0, 0xC0, 0xC0));
    // A bitmap has to be out of every device context before it is deleted, so the old object goes
    // back before picture is destroyed.
    memory.SelectObject(old);
}

void CDlgLevels::on_paint() {
    platform::CPaintDC dc(this);
    CRect frame(m_graph_rect);
    frame.InflateRect(3, 3);
    dc.Draw3dRect(frame, RGB(0, 0, 0), RGB(255, 255, 255));
    RECT meet{};
    // The graph is redrawn only when the area to paint touches it, so a marker moving in its strip
    // does not cost a new histogram.
    if (platform::IntersectRect(&meet, &m_graph_rect, &dc.m_ps.rcPaint))
        m_painter->DrawHistogram(&dc, m_channel, m_histograms[m_channel], 0);
    if (platform::IntersectRect(&meet, &m_gradient_rect, &dc.m_ps.rcPaint)) m_painter->DrawGradient(&dc, m_channel);
    const int c = m_channel;
    // The order decides which marker lies on top where they overlap: the highlight is drawn last
    // in each strip. The hit test in on_left_down starts with the highlight to match.
    draw_marker(&dc, kBlackMarker, m_marker_rects[2][c]);
    draw_marker(&dc, kGreyMarker, m_marker_rects[1][c]);
    draw_marker(&dc, kWhiteMarker, m_marker_rects[0][c]);
    draw_marker(&dc, kBlackMarker, m_marker_rects[4][c]);
    draw_marker(&dc, kWhiteMarker, m_marker_rects[3][c]);
}

// A click on a marker's box takes that marker; a click elsewhere in a strip takes a near one, and
// anywhere else nothing happens. The marker taken then jumps to the click and follows the cursor
// until the button is released.
void CDlgLevels::on_left_down(POINT p) {
    const int c = m_channel;
    int marker = kNone;
    for (int m = kHighlight; m <= kOutShadow && marker == kNone; ++m)
        if (platform::PtInRect(&m_marker_rects[m - 1][c], p)) marker = m;
    if (marker == kNone && platform::PtInRect(&m_input_zone, p)) {
        const int d1 = std::abs(p.x - m_highlight_x[c]);
        const int d2 = std::abs(p.x - m_mid_x[c]);
        const int d3 = std::abs(p.x - m_shadow_x[c]);
        // Midtone and shadow are taken only when strictly nearer than both others. With highlight
        // 200, midtone 150 and shadow 100, a click at 140 has distances 60, 10 and 40 and takes
        // the midtone.
        marker = d2 < d1 && d2 < d3 ? kMidtone : d3 < d1 && d3 < d2 ? kShadow : kHighlight;
    } else if (marker == kNone && platform::PtInRect(&m_output_zone, p)) {
        marker = std::abs(p.x - m_out_shadow_x[c]) < std::abs(p.x - m_out_highlight_x[c]) ? kOutShadow
                                                                                          : kOutHighlight;
    }
    if (marker == kNone) return;
    m_drag_marker = marker;

    // The cursor runs in a one-pixel strip along the top of the marker's
    // zone, between the markers it may not pass.
    const bool input = marker <= kShadow;
    const RECT& zone = input ? m_input_zone : m_output_zone;
    int left = zone.left;
    int right = zone.right;
    // The right edge of a clip rectangle is outside it. With shadow at 100 and highlight at 200,
    // the midtone can run from 101 to 199, the shadow up to 198 and the highlight down to 102,
    // which leaves a pixel for the midtone.
    switch (marker) {
    case kHighlight: left = m_shadow_x[c] + 2; break;
    case kMidtone: left = m_shadow_x[c] + 1; right = m_highlight_x[c]; break;
    case kShadow: right = m_highlight_x[c] - 1; break;
    case kOutHighlight: left = m_out_shadow_x[c] + 1; break;
    case kOutShadow: right = m_out_highlight_x[c]; break;
    default: break;
    }
    m_clip_rect = RECT{left, zone.top, right, zone.top + 1};
    // ClipCursor works in screen coordinates, while the strip is in client coordinates.
    ClientToScreen(&m_clip_rect);
    platform::ClipCursor(&m_clip_rect);
    move_marker(marker, p.x);
}

void CDlgLevels::on_mouse_move(POINT p) {
    if (m_drag_marker != kNone) move_marker(m_drag_marker, p.x);
}

void CDlgLevels::on_left_up() {
    if (m_drag_marker == kNone) return;
    m_drag_marker = kNone;
    // The clip applies to the whole desktop, not just this window, so the end of a drag has to
    // lift it.
    platform::ClipCursor(nullptr);
}

// Moves one marker of the current channel to x and brings its level, edit text and boxes along.
// The samples are refreshed later by a timer.
void CDlgLevels::move_marker(int marker, int x) {
    const int c = m_channel;
    // Moving either input end also shifts the midtone, so its box is invalidated too. For the
    // other markers the second entry just repeats the first.
    const int before[2] = {marker, marker == kHighlight || marker == kShadow ? kMidtone : marker};
    for (int m : before) invalidate_marker(c, m);
    switch (marker) {
    case kHighlight: {
        m_highlight_x[c] = std::clamp(x, m_shadow_x[c] + 2, m_input_zone.right - 1);
        // Two levels are kept between shadow and highlight so that a midtone level fits between
        // them.
        m_highlights[c] = std::clamp(x_level(m_input_zone, m_highlight_x[c]), m_shadows[c] + 2, 255);
        set_edit_int(kIdHighlight, m_highlights[c]);
        // The midtone keeps its ratio, and gamma stays as it is. With shadow at 100 and ratio 0.5,
        // a highlight moved from 300 to 200 takes the midtone from 200 to 150; adding 0.5 before
        // the cast rounds to the nearest pixel.
        m_mid_x[c] = static_cast<int>((m_highlight_x[c] - m_shadow_x[c]) * m_mid_ratios[c] + 0.5) + m_shadow_x[c];
        m_mid_values[c] = x_level(m_input_zone, m_mid_x[c]);
        break;
    }
    case kMidtone: {
        const int low = m_shadow_x[c] + 1;
        const int high = m_highlight_x[c] - 1;
        // std::clamp needs a lower bound not above the upper one; std::max ensures that when the
        // two ends leave no room between them.
        m_mid_x[c] = std::clamp(x, low, std::max(low, high));
        m_mid_values[c] =
            std::clamp(x_level(m_input_zone, m_mid_x[c]), m_shadows[c] + 1, std::max(m_shadows[c] + 1, m_highlights[c] - 1));
        // Only a move of the midtone itself sets a new ratio, which later moves of the ends then
        // preserve.
        m_mid_ratios[c] = dialogs::midtone_ratio(m_mid_values[c], m_shadows[c], m_highlights[c]);
        // The range 10 to 1000 stands for gammas from 0.10 to 10.00.
        int gamma = std::clamp(dialogs::gamma_from_midtone(m_mid_values[c], m_shadows[c], m_highlights[c]), 10, 1000);
        // The strip's ends stand for the extreme gammas, whatever the
        // rounding of the levels between them gives.
        if (x <= low) gamma = 1000;
        if (x >= high) gamma = 10;
        m_gammas[c] = gamma;
        set_edit_gamma(kIdGamma, gamma);
        break;
    }
    case kShadow: {
        m_shadow_x[c] = x;
        m_shadows[c] = std::clamp(x_level(m_input_zone, x), 0, m_highlights[c] - 2);
        set_edit_int(kIdShadow, m_shadows[c]);
        m_mid_x[c] = static_cast<int>((m_highlight_x[c] - x) * m_mid_ratios[c] + 0.5) + x;
        m_mid_values[c] = x_level(m_input_zone, m_mid_x[c]);
        break;
    }
    case kOutHighlight:
        m_out_highlight_x[c] = std::clamp(x, m_out_shadow_x[c] + 1, m_output_zone.right - 1);
        // One level between the output ends is enough, as no midtone lies between them.
        m_out_highlights[c] =
            std::clamp(x_level(m_output_zone, m_out_highlight_x[c]), m_out_shadows[c] + 1, 255);
        set_edit_int(kIdOutHighlight, m_out_highlights[c]);
        break;
    case kOutShadow:
        m_out_shadow_x[c] = x;
        m_out_shadows[c] = std::clamp(x_level(m_output_zone, x), 0, m_out_highlights[c] - 1);
        set_edit_int(kIdOutShadow, m_out_shadows[c]);
        break;
    default: return;
    }
    rebuild_rects(c);
    for (int m : before) invalidate_marker(c, m);
    UpdateWindow();
    // Each move starts the 100 ms anew, so the samples are refreshed when the marker rests and not
    // for every pixel of a drag.
    KillTimer(kRefreshTimer);
    SetTimer(kRefreshTimer, 100);
}

// Applies a typed text at once to values, markers and samples, but leaves the text alone, since it
// may be half typed. With shadow at 100, the "2" of an intended "200" holds the highlight at 102
// for the moment; correct_edit rewrites the text only if it is still out of range after the delay.
void CDlgLevels::on_edit_update(int id) {
    // Text the panel writes itself also raises EN_UPDATE. The modify flag tells the user's typing
    // apart from it.
    if (!edit_modified(id)) return;
    const int index = static_cast<int>(std::find(std::begin(kEdits), std::end(kEdits), id) - std::begin(kEdits));
    m_pending_fix[index] = true;
    // The timer id carries the edit's index: gamma, index 1, uses 200. Setting a running timer
    // again restarts it, so the delay counts from the last keystroke.
    SetTimer(static_cast<UINT_PTR>(100 * (index + 1)), kTypingDelay);
    const int c = m_channel;
    const std::string text = edit_text(id);
    // The whole channel is invalidated, as a typed end moves the midtone as well.
    invalidate_markers(c);
    switch (id) {
    case kIdHighlight:
        m_highlights[c] = std::clamp(dialogs::leading_integer(text), m_shadows[c] + 2, 255);
        m_highlight_x[c] = level_x(m_input_zone, m_highlights[c]);
        m_mid_x[c] = static_cast<int>((m_highlight_x[c] - m_shadow_x[c]) * m_mid_ratios[c] + 0.5) + m_shadow_x[c];
        break;
    case kIdGamma: {
        m_gammas[c] = std::clamp(dialogs::decimal_hundredths(text), 10, 1000);
        const int low = m_shadows[c] + 1;
        const int high = std::max(low, m_highlights[c] - 1);
        // The midtone is held strictly between the ends, first as a level and then as a position,
        // so its marker does not land on either of them.
        m_mid_values[c] = std::clamp(dialogs::midtone_from_gamma(m_gammas[c], m_shadows[c], m_highlights[c]), low, high);
        m_mid_x[c] = std::clamp(level_x(m_input_zone, m_mid_values[c]), m_shadow_x[c] + 1,
                                std::max(m_shadow_x[c] + 1, m_highlight_x[c] - 1));
        m_mid_ratios[c] = dialogs::midtone_ratio(m_mid_values[c], m_shadows[c], m_highlights[c]);
        break;
    }
    case kIdShadow:
        m_shadows[c] = std::clamp(dialogs::leading_integer(text), 0, m_highlights[c] - 2);
        m_shadow_x[c] = level_x(m_input_zone, m_shadows[c]);
        m_mid_x[c] = static_cast<int>((m_highlight_x[c] - m_shadow_x[c]) * m_mid_ratios[c] + 0.5) + m_shadow_x[c];
        break;
    case kIdOutHighlight:
        m_out_highlights[c] = std::clamp(dialogs::leading_integer(text), m_out_shadows[c] + 1, 255);
        m_out_highlight_x[c] = level_x(m_output_zone, m_out_highlights[c]);
        break;
    case kIdOutShadow:
        m_out_shadows[c] = std::clamp(dialogs::leading_integer(text), 0, m_out_highlights[c] - 1);
        m_out_shadow_x[c] = level_x(m_output_zone, m_out_shadows[c]);
        break;
    default: break;
    }
    rebuild_rects(c);
    invalidate_markers(c);
    UpdateWindow();
    // Typing refreshes the samples directly, without the short timer used for dragging.
    RefreshEnhanceSamples(0);
}

// Rewrites the edit only when its number is out of range, so a valid text stays as typed. With
// limits 102 and 255, "300" becomes 255 in the edit and in the result.
int CDlgLevels::corrected_int(int id, const std::string& text, int low, int high) {
    const int v = dialogs::leading_integer(text);
    const int held = std::clamp(v, low, std::max(low, high));
    if (held != v) set_edit_int(id, held);
    return held;
}

// Runs once typing has paused. It puts the text right and brings the midtone's level into line
// with a typed highlight or shadow, which on_edit_update leaves undone; the marker positions were
// already set there.
void CDlgLevels::correct_edit(UINT_PTR timer) {
    // Reverses the id made in on_edit_update: 300 gives index 2, the shadow edit.
    const int index = static_cast<int>(timer / 100) - 1;
    m_pending_fix[index] = false;
    // The channel may have changed since the typing, but show_channel then refilled the edits, so
    // text and channel still belong together.
    const int c = m_channel;
    const int id = kEdits[index];
    const std::string text = edit_text(id);
    switch (id) {
    case kIdHighlight: {
        const int v = corrected_int(id, text, m_shadows[c] + 2, 255);
        m_highlights[c] = v;
        m_mid_values[c] = static_cast<int>((v - m_shadows[c]) * m_mid_ratios[c] + m_shadows[c] + 0.5);
        break;
    }
    case kIdGamma: {
        int gamma = dialogs::decimal_hundredths(text);
        if (gamma > 1000) {
            gamma = 1000;
            set_edit_gamma(id, gamma);
        } else if (gamma < 10) {
            gamma = 10;
            set_edit_gamma(id, gamma);
        }
        m_gammas[c] = gamma;
        m_mid_values[c] = dialogs::midtone_from_gamma(gamma, m_shadows[c] + 1, m_highlights[c] - 1);
        m_mid_ratios[c] = dialogs::midtone_ratio(m_mid_values[c], m_shadows[c], m_highlights[c]);
        break;
    }
    case kIdShadow: {
        const int v = corrected_int(id, text, 0, m_highlights[c] - 2);
        m_shadows[c] = v;
        m_mid_values[c] = static_cast<int>((m_highlights[c] - v) * m_mid_ratios[c] + v + 0.5);
        break;
    }
    case kIdOutHighlight: m_out_highlights[c] = corrected_int(id, text, m_out_shadows[c] + 1, 255); break;
    case kIdOutShadow: m_out_shadows[c] = corrected_int(id, text, 0, m_out_highlights[c] - 1); break;
    default: break;
    }
}

void CDlgLevels::OnTimer(UINT_PTR id) {
    // Windows timers repeat until stopped; killing each one first makes it fire once.
    KillTimer(id);
    // The refresh id is tested first, so it must differ from the correction ids 100, 200, 300, 400
    // and 500.
    if (id == kRefreshTimer) {
        RefreshEnhanceSamples(0);
    } else if (id % 100 == 0 && id >= 100 && id <= 500) {
        correct_edit(id);
    }
    platform::CDialog::OnTimer(id);
}

// Sets highlight, shadow and gamma from the current channel's histogram. With the first channel
// selected the result goes to all channels of the job, otherwise to the selected one alone. The
// output ends are not touched.
void CDlgLevels::on_auto() {
    invalidate_marker(m_channel, kHighlight);
    invalidate_marker(m_channel, kMidtone);
    invalidate_marker(m_channel, kShadow);
    CHistogram& source = m_histograms[m_channel];
    int high = source.GetHighClipLevel();
    int low = source.GetLowClipLevel();
    // A flat histogram can give equal or crossed levels, but the gamma needs a range. Levels of 80
    // and 80 become 79 and 80; with both at 0 the highlight rises to 1.
    if (low >= high) {
        if (high > 0)
            low = high - 1;
        else
            high = low + 1;
    }
    // The cast drops the rest, so a gamma of 1.239 is stored as 123.
    const int gamma = static_cast<int>(source.AutoGamma(low, high) * 100);

    bool changed[kShown] = {};
    if (m_channel != 0) {
        changed[m_channel] = true;
    } else {
        // On a grey job the channel count is 1, so this marks just the first channel.
        for (int c = 0; c < m_channel_count; ++c) changed[c] = true;
    }
    for (int c = 0; c < kShown; ++c) {
        if (!changed[c]) continue;
        // On a colour job the master takes no part: its colour channels
        // carry what the luminance histogram asks for.
        const bool master_of_colour = c == 0 && m_channel_count == 4;
        m_highlights[c] = master_of_colour ? 255 : high;
        m_shadows[c] = master_of_colour ? 0 : low;
        m_gammas[c] = master_of_colour ? 100 : gamma;
        m_highlight_x[c] = level_x(m_input_zone, m_highlights[c]);
        m_shadow_x[c] = level_x(m_input_zone, m_shadows[c]);
        const int lo = m_shadows[c] + 1;
        // With shadow 79 and highlight 80 both bounds come out as 80, which keeps the clamp valid
        // even without a level in between.
        m_mid_values[c] = std::clamp(dialogs::midtone_from_gamma(m_gammas[c], m_shadows[c], m_highlights[c]), lo,
                                     std::max(lo, m_highlights[c] - 1));
        m_mid_ratios[c] = dialogs::midtone_ratio(m_mid_values[c], m_shadows[c], m_highlights[c]);
        m_mid_x[c] = static_cast<int>((m_highlight_x[c] - m_shadow_x[c]) * m_mid_ratios[c] + 0.5) + m_shadow_x[c];
        rebuild_rects(c);
    }
    invalidate_marker(m_channel, kHighlight);
    invalidate_marker(m_channel, kMidtone);
    invalidate_marker(m_channel, kShadow);
    show_channel();
    RefreshEnhanceSamples(0);
}

BOOL CDlgLevels::on_set_cursor() {
    const POINT p = dialogs::cursor_in(this);
    bool over = platform::PtInRect(&m_input_zone, p) || platform::PtInRect(&m_output_zone, p);
    // The boxes are tested as well as the strips, because a marker at the end of a strip sticks
    // out up to five pixels beyond it.
    for (int m = 0; m < 5 && !over; ++m) over = platform::PtInRect(&m_marker_rects[m][m_channel], p) != 0;
    dialogs::set_drag_cursor(over);
    // TRUE marks the message as handled, so the cursor just set is not replaced by a default one.
    return TRUE;
}

BOOL CDlgLevels::PreTranslateMessage(MSG* msg) {
    dialogs::end_on_enter_or_escape(msg);
    return platform::CDialog::PreTranslateMessage(msg);
}

void CDlgLevels::OnDestroy() {
    // Without a painter, WindowProc leaves WM_PAINT to the base class, as it does before
    // OnInitDialog has created one.
    m_painter.reset();
    platform::CDialog::OnDestroy();
}

LRESULT CDlgLevels::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Decoded for every message but used only by the mouse cases, where lParam holds the cursor
    // position.
    const POINT p = dialogs::point_of(lParam);
    switch (msg) {
    case WM_PAINT:
        if (m_painter) {
            on_paint();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        on_left_down(p);
        // A click that took no marker ends here; one that started a drag goes on to the base
        // class.
        if (m_drag_marker == kNone) return 0;
        break;
    case WM_MOUSEMOVE: on_mouse_move(p); break;
    case WM_LBUTTONUP: on_left_up(); break;
    case WM_SETCURSOR: return on_set_cursor();
    default: break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}
