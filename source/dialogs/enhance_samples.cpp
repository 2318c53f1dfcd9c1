// The enhancement dialog's samples: handing a sample's settings to and from
// the pages and the current job, drawing the three renderings, selecting a
// sample and picking a neutral colour from one.
#include "source/dialogs/dlg_enhan.h"

#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/rect_ops.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/balance_panel.h"
#include "source/dialogs/curve_page.h"
#include "source/dialogs/hue_page.h"
#include "source/dialogs/levels_panel.h"
#include "source/dialogs/neutralise_page.h"
#include "source/dialogs/scan_job_tone.h"
#include "source/jobs/job.h"
#include "source/jobs/tone/lk_table.h"
#include "source/twain/widgets/picture_tabs.h"
#include "source/views/wnd_view.h"

namespace {

// The one curve a grey job exchanges with the curve page; a colour job exchanges the three channel
// curves as well.
constexpr int kMasterCurve = 3;
constexpr int kImageInset = 5;
// Above the tab control by this much, the pointer is still over the samples.
constexpr int kPanelMargin = 8;

// The right and bottom edges lie outside, as is usual for a RECT.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CJob* CDlgEnhan::current_job() const {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    return calls != nullptr ? calls->GetCurrentJob() : nullptr;
}

void CDlgEnhan::take_sample(int index) {
    CJob* job = current_job();
    const CJob* source = m_samples[static_cast<size_t>(index)].get();
    if (job == nullptr || source == nullptr)
        return;
    // The job keeps its own record and takes only the sample's contents.
    ScanJob* own = job->GetScanJob();
    // The record pointer is saved before the copy and put back after it, so the job ends with its
    // own record whatever CopySettings does to the pointer.
    job->CopySettings(*source);
    job->SetScanJob(own);
    if (own != nullptr && source->GetScanJob() != nullptr)
        *own = *source->GetScanJob();
}

// Copies the record alone, which is enough for drawing; the job's other settings stay as they are
// until take_sample.
void CDlgEnhan::copy_record(int index) {
    CJob* job = current_job();
    const CJob* source = m_samples[static_cast<size_t>(index)].get();
    if (job == nullptr || source == nullptr || job->GetScanJob() == nullptr || source->GetScanJob() == nullptr)
        return;
    *job->GetScanJob() = *source->GetScanJob();
}

void CDlgEnhan::show_job_values(CJob& job) {
    m_levels->SetLevels(job.GetHighlights(), job.GetShadows(), job.GetGammas(), job.GetOutHighlights(),
                        job.GetOutShadows());
    if (m_grey_job)
        m_curves->SetCurve(job.GetCurve(kMasterCurve));
    else
        m_curves->SetCurves(job.GetCurve(kMasterCurve), job.GetCurve(QChannel::kRed), job.GetCurve(QChannel::kGreen),
                            job.GetCurve(QChannel::kBlue));
    m_balance->SetBalance(job.GetBalance(), CColorBalance::kMidtone);
    m_hue->SetHsl(job.GetAdjust());
    m_neutralise->SetHsl(job.GetNeutralize());
}

// The reverse of show_job_values. The curve, balance and hue getters write straight into the job's
// own objects. UpdateScanJobTone comes last because it has to see the new values, and drawing a
// sample starts from its record.
void CDlgEnhan::collect_job_values(CJob& job) {
    QChannel highlights, shadows, gammas, out_highlights, out_shadows;
    m_levels->GetLevels(highlights, shadows, gammas, out_highlights, out_shadows);
    job.SetHighlights(highlights);
    job.SetShadows(shadows);
    job.SetGammas(gammas);
    job.SetOutHighlights(out_highlights);
    job.SetOutShadows(out_shadows);
    if (m_grey_job)
        m_curves->GetCurve(job.GetCurve(kMasterCurve));
    else
        m_curves->GetCurves(job.GetCurve(kMasterCurve), job.GetCurve(QChannel::kRed), job.GetCurve(QChannel::kGreen),
                            job.GetCurve(QChannel::kBlue));
    m_balance->GetBalance(job.GetBalance());
    m_hue->GetHsl(job.GetAdjust());
    m_neutralise->GetHsl(job.GetNeutralize());
    UpdateScanJobTone(&job);
}

void CDlgEnhan::RefreshSamples(int all) {
    // m_ready is false while select_sample swaps the pages' values; collecting then would store a
    // mixture of two samples.
    if (!m_ready || m_samples[0] == nullptr)
        return;
    collect_job_values(*m_samples[static_cast<size_t>(m_selected)]);
    platform::CClientDC dc(this);
    if (all != 0) {
        // Counting down ends on sample 0, so its settings are the ones left in the current job's
        // record.
        for (int i = kSampleCount - 1; i >= 0; --i) paint_sample(&dc, i, false);
        return;
    }
    paint_sample(&dc, m_selected, m_apply_to_preview);
}

void CDlgEnhan::paint_sample(platform::CDC* dc, int index, bool apply) {
    CJob* job = current_job();
    if (job == nullptr || job->GetScanJob() == nullptr || m_view == nullptr)
        return;
    // The view renders through the current job's record, so it carries the
    // sample's settings while the sample is drawn.
    copy_record(index);
    // Must follow copy_record, which would overwrite it with the sample's value.
    job->GetScanJob()->RestoreDisplay = 0;
    const RECT& r = m_sample_rects[static_cast<size_t>(index)];
    m_view->DrawImageAt(dc, r.left + kImageInset, r.top + kImageInset, r.right - kImageInset,
                        r.bottom - kImageInset);
    if (!apply)
        return;
    // Callers that pass apply also pass the selected index, so the sample just drawn is the one
    // the job takes.
    take_sample(m_selected);
    follow_on_preview();
}

void CDlgEnhan::follow_on_preview() {
    if (m_color_match) {
        // Matching the preview is slow: it runs once the loop is idle.
        KillTimer(kPreviewTimer);
        // Windows delivers WM_TIMER when no other messages wait, so a quick run of changes ends in
        // one match.
        SetTimer(kPreviewTimer, 0);
        return;
    }
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls == nullptr)
        return;
    calls->apply_preset_step();
    calls->ReprocessPreview(FALSE);
    calls->refresh_current_job_item();
}

// The frame is drawn just around the sample, clear of the image. Drawing it again in the button
// face colour is how an old selection is wiped out.
void CDlgEnhan::draw_sample_frame(platform::CDC* dc, const RECT& rect, bool selected) {
    platform::CPen pen;
    pen.CreatePen(PS_SOLID, 2, selected ? RGB(255, 0, 0) : platform::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ old_pen = dc->SelectObject(&pen);
    HGDIOBJ old_brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2);
    // The old objects go back before the pen is destroyed, as GDI does not delete a pen that is
    // still selected.
    dc->SelectObject(old_brush);
    dc->SelectObject(old_pen);
}

void CDlgEnhan::on_paint() {
    platform::CPaintDC dc(this);
    if (m_samples[0] == nullptr)
        return;
    for (int i = 0; i < kSampleCount; ++i) {
        paint_sample(&dc, i, false);
        draw_sample_frame(&dc, m_sample_rects[static_cast<size_t>(i)], i == m_selected);
    }
    // The loop leaves the last sample's settings in the record. They are replaced by the selected
    // sample's if the preview follows the choice, otherwise by sample 0's, before the preview is
    // processed again.
    copy_record(m_apply_to_preview ? m_selected : 0);
    if (ControlWindowCallsBase* calls = ControlWindowCalls())
        calls->ReprocessPreview(FALSE);
}

void CDlgEnhan::select_sample(int index) {
    // Filling the pages may call back into RefreshSamples, which does nothing until the swap is
    // complete.
    m_ready = false;
    // The pages still hold the old sample's values; they must be saved before m_selected moves on,
    // or the edits would be lost.
    collect_job_values(*m_samples[static_cast<size_t>(m_selected)]);
    platform::CClientDC dc(this);
    draw_sample_frame(&dc, m_sample_rects[static_cast<size_t>(m_selected)], false);
    m_selected = index;
    show_job_values(*m_samples[static_cast<size_t>(index)]);
    take_sample(index);
    draw_sample_frame(&dc, m_sample_rects[static_cast<size_t>(index)], true);
    paint_sample(&dc, index, m_apply_to_preview);
    m_ready = true;
}

int CDlgEnhan::sample_at(POINT p) const {
    // Starts at 1 because sample 0 cannot be selected; a press on it counts as a miss and cancels
    // a pick.
    for (int i = 1; i < kSampleCount; ++i)
        if (inside(m_sample_rects[static_cast<size_t>(i)], p))
            return i;
    return -1;
}

void CDlgEnhan::StartColorPick() {
    if (m_samples[0] == nullptr)
        return;
    const RECT& frame = m_sample_rects[static_cast<size_t>(m_selected)];
    POINT centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
    ClientToScreen(&centre);
    // Puts the pointer on the selected sample, well away from the tabs, where a move would cancel
    // the pick at once.
    platform::SetCursorPos(centre.x, centre.y);
    m_picking = true;
    m_pick_hit = false;
    m_saved_pick_colour = m_neutralise->GetColor();
    platform::SetCursor(platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kPickCursor)));
    // While armed every press and move belongs to the pick, over the pages
    // and buttons too, so that leaving for them can cancel it.
    platform::SetCapture(m_hWnd);
    // Clears the present correction and repaints, so the user picks from the sample with its cast
    // visible.
    m_neutralise->SetHsl(CHslAdjust());
    RefreshSamples(0);
}

bool CDlgEnhan::pick_at(POINT p) {
    const RECT& frame = m_sample_rects[static_cast<size_t>(m_selected)];
    COLORREF pixel = 0;
    if (m_view == nullptr || !m_view->PickColor(platform::CPoint(p.x - frame.left, p.y - frame.top), pixel))
        return false;
    // Stays set for the rest of the pick, so a later miss inside the sample keeps the last colour
    // found.
    m_pick_hit = true;
    CJob& sample = *m_samples[static_cast<size_t>(m_selected)];
    // Reset before the tables are built, so an earlier neutral correction does not colour the new
    // pick.
    sample.GetNeutralize().Reset();
    // The pixel as the sample's other settings show it, its cast included.
    CLkTable red(256), green(256), blue(256);
    sample.BuildRgbLuts(red, green, blue, FALSE);
    // Each component indexes its own table: a red of 120 becomes entry 120 of the red table.
    const COLORREF shown = RGB(*red.At(GetRValue(pixel)), *green.At(GetGValue(pixel)), *blue.At(GetBValue(pixel)));
    m_neutralise->SetPickedColor(shown);
    return true;
}

void CDlgEnhan::end_pick() {
    // The flags are cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it
    // returns.
    m_pick_dragging = false;
    m_picking = false;
    if (platform::GetCapture() == m_hWnd)
        platform::ReleaseCapture();
}

void CDlgEnhan::cancel_pick() {
    m_neutralise->SetPickedColor(m_saved_pick_colour);
    end_pick();
}

void CDlgEnhan::on_left_down(POINT p) {
    const int index = sample_at(p);
    if (!m_picking) {
        if (index > 0 && index != m_selected)
            select_sample(index);
        return;
    }
    // On another tab a press on a sample does nothing: it neither picks nor cancels.
    if (index > 0 && m_current_tab == kNeutralise) {
        m_pick_dragging = true;
        pick_at(p);
        return;
    }
    if (index < 0)
        cancel_pick();
}

void CDlgEnhan::on_mouse_move(POINT p) {
    if (!m_picking)
        return;
    POINT screen = p;
    ClientToScreen(&screen);
    RECT tabs{};
    m_tabs->GetWindowRect(&tabs);
    // Both sides are screen coordinates. With the tabs' top at 400, y = 392 still counts as over
    // the samples and 393 cancels.
    if (screen.y > tabs.top - kPanelMargin) {
        cancel_pick();
        return;
    }
    // Dragging outside the sample keeps the last colour; whether it stands is decided on release.
    if (m_pick_dragging && inside(m_sample_rects[static_cast<size_t>(m_selected)], p))
        pick_at(p);
}

void CDlgEnhan::on_left_up(POINT p) {
    if (!m_pick_dragging)
        return;
    // Releasing outside the selected sample, or without having hit a pixel, brings back the colour
    // from before the pick. Either way the pick ends, so each one has to be started anew.
    if (!inside(m_sample_rects[static_cast<size_t>(m_selected)], p) || !m_pick_hit)
        m_neutralise->SetPickedColor(m_saved_pick_colour);
    end_pick();
}
