/*
 * Runs a modal window of five tabbed adjustment pages over copies of the current job, so that
 * changes can be tried and then kept or dropped. Opening builds the tab control, the pages, the
 * samples and the view in that order, since each step uses what came before. Sample 0 holds the
 * job as it was at opening: OnOK takes the selected sample, OnCancel takes sample 0. With the
 * apply box on, the selected sample also drives the control window's preview, which OnTimer
 * reprocesses. One file-wide pointer lets outside code reach the open dialog.
 */
#include "source/dialogs/dlg_enhan.h"

#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/control_window_calls.h"
#include "source/dialogs/balance_panel.h"
#include "source/dialogs/curve_page.h"
#include "source/dialogs/enhance_histograms.h"
#include "source/dialogs/hist_dialog.h"
#include "source/dialogs/hue_page.h"
#include "source/dialogs/levels_panel.h"
#include "source/dialogs/neutralise_page.h"
#include "source/dialogs/panel_support.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/online_help.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/os_platform.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/picture_tabs.h"
#include "source/views/wnd_view.h"

namespace {

constexpr int kCaptionKey = 22070;
constexpr int kGreyToCmykBw = 32834;
constexpr int kNormalOrientation = 6871;
const int kTextIds[] = {22040, 22041, 22042, 22000, 22005, 22003, 22002, 22001, 24910};

// The tab index picks the row, so the rows must keep the order of the tabs. The first two have one
// bitmap for both kinds of job; the last three differ, and those are the tabs a grey job cannot
// open.
struct TabRow {
    UINT colour_bitmap;
    UINT grey_bitmap;
    UINT help_topic;
};
// By tab: levels, curves, neutralise, hue/saturation/lightness, balance.
constexpr TabRow kTabRows[CDlgEnhan::kTabCount] = {
    {265, 265, 4025}, {160, 160, 4026}, {273, 274, 4029}, {138, 139, 4027}, {144, 145, 4028}};

// Does not own the dialog: RunEnhanceDialog does, and sets this back to null at the end.
CDlgEnhan* g_dialog = nullptr;

// The view takes a plain function without an object, so the dialog is found through g_dialog.
void refresh_from_view() {
    if (g_dialog != nullptr)
        g_dialog->RefreshSamples(1);
}

bool quarter_turn(int orientation) { return IsRotated90Id(orientation) != 0; }

}  // namespace

CDlgEnhan* GetEnhanceDialog() { return g_dialog; }

// The pointer, both hosts and the view's refresh function change together, so passing null
// withdraws the dialog from all of them.
void SetEnhanceDialog(CDlgEnhan* dialog) {
    g_dialog = dialog;
    SetEnhanceHost(dialog);
    SetColorPickHost(dialog);
    CWndView::SetSampleRefresh(dialog != nullptr ? &refresh_from_view : nullptr);
}

// The flag and first tab are set while there is no window yet; OnInitDialog brings them to the
// controls. The caller's apply_to_preview is written only after IDOK, so a box switched before
// Cancel leaves it unchanged.
int RunEnhanceDialog(int first_tab, int& apply_to_preview) {
    auto dialog = std::make_unique<CDlgEnhan>(nullptr);
    SetEnhanceDialog(dialog.get());
    dialog->SetApplyToPreview(apply_to_preview);
    dialog->SetCurrentTab(first_tab);
    const int answer = static_cast<int>(dialog->DoModal());
    if (answer == IDOK)
        apply_to_preview = dialog->GetApplyToPreview();
    dialog.reset();
    SetEnhanceDialog(nullptr);
    return answer;
}

CDlgEnhan::CDlgEnhan(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

CDlgEnhan::~CDlgEnhan() {
    // The pages and the view go before the samples they were showing.
    m_histogram_dialog.reset();
    for (auto& page : m_pages) page.reset();
    m_view.reset();
    // The tab control is the parent of the pages, so it goes after them.
    m_tabs.reset();
}

// Before the window exists only the flag is kept, and OnInitDialog checks the box from it.
void CDlgEnhan::SetApplyToPreview(int on) {
    m_apply_to_preview = on != 0;
    if (m_hWnd != nullptr && GetDlgItem(kIdApply) != nullptr)
        platform::CheckDlgButton(m_hWnd, kIdApply, m_apply_to_preview ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CDlgEnhan::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    dialogs::set_texts_by_key(this, kTextIds, sizeof kTextIds / sizeof kTextIds[0]);
    create_tabs();
    platform::CheckDlgButton(m_hWnd, kIdApply, m_apply_to_preview ? BST_CHECKED : BST_UNCHECKED);
    create_pages();
    CJob* job = current_job();
    // No job counts as grey, and so does a job in scan mode kGreyToCmykBw whatever its colour
    // mode. The flag decides the bitmaps, the usable tabs and the histogram channels, so it is set
    // before those steps.
    m_grey_job = job == nullptr || !job->IsColorModeConst() || job->GetScanMode() == kGreyToCmykBw;
    for (int tab = 0; tab < kTabCount; ++tab) {
        const TabRow& row = kTabRows[tab];
        m_tabs->SetTabBitmap(static_cast<WORD>(tab), m_grey_job ? row.grey_bitmap : row.colour_bitmap);
    }
    platform::SetCursor(platform::LoadCursorA(nullptr, IDC_WAIT));
    // The status window covers the slow part, the samples and histograms. It is closed by hand
    // before the end, and only if it got a window.
    CDlgStatu status(this);
    status.SetNoAbort(TRUE);
    if (status.Create(CDlgStatu::IDD, this)) {
        status.Show(TRUE);
        status.SetMessageId(text::kTextMsgScanStatusProcessing);
    }

    ControlWindowCallsBase* calls = ControlWindowCalls();
    enhance::HistogramContext context;
    if (job != nullptr) {
        context.match_mode = calls != nullptr && calls->IsVentoraMatchMode();
        // match_mode can be true only when calls is not null, so the call through calls below
        // needs no check of its own.
        m_color_match = context.match_mode && (job->IsCmykMode() || job->IsLabMode());
        if (m_color_match)
            calls->setup_job_color_match(*job);
        // The samples are copied after the colour match setup, so they start from the job as that
        // call leaves it.
        create_samples(*job);
        create_view(*job);
    }
    // Needs m_grey_job, because a first tab that a grey job cannot open is replaced here.
    lay_out_tabs();

    CImageBuffer* preview = calls != nullptr ? calls->GetPreviewImage(0) : nullptr;
    if (job != nullptr) {
        context.grey = m_grey_job;
        context.color_match = m_color_match;
        context.default_gamma = CScannerModel().GetDefaultGammaValue(
            job->IsTransparency() ? CScannerModel::kKindTransparency : CScannerModel::kKindFlatbed);
        const enhance::HistogramSet set = enhance::opening_histograms(preview, *job, context);
        if (m_grey_job)
            m_levels->SetHistogram(set.luminance);
        else
            m_levels->SetHistograms(set.luminance, set.red, set.green, set.blue);
        show_job_values(*job);
    }

    std::string caption;
    if (CLocalizer().Lookup(kCaptionKey, caption))
        SetWindowText(caption.c_str());
    RECT window{};
    GetWindowRect(&window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // Centres the window: 800 wide on a 1920 wide screen, it starts at 560. The two zeros for the
    // size are ignored because of SWP_NOSIZE.
    SetWindowPos(nullptr, (platform::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (platform::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (status.GetSafeHwnd() != nullptr)
        status.DestroyWindow();
    // Set last, when the pages and, with a job, the samples and the view are in place.
    m_ready = true;
    return TRUE;
}

// A placeholder control in the template gives the rectangle. The tabs are owner-drawn with
// bitmaps, which is why lay_out_tabs inserts them with empty texts.
void CDlgEnhan::create_tabs() {
    const RECT place = dialogs::child_client_rect(this, kIdTabPlace);
    m_tabs = std::make_unique<QVgTabCtrl>();
    m_tabs->Create(WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH, place, this, kIdTabs);
}

void CDlgEnhan::create_pages() {
    auto levels = std::make_unique<CDlgLevels>(m_tabs.get());
    auto curves = std::make_unique<QDlgCurve>(m_tabs.get());
    // Built without a parent, this page still gets the tab control as its parent from Create
    // below.
    auto neutralise = std::make_unique<QDlgNeu>(nullptr);
    auto hue = std::make_unique<QDlgAdjust2>(m_tabs.get());
    auto balance = std::make_unique<CDlgBalance>(m_tabs.get());
    // The typed pointers are taken before the moves, which leave the local owners empty. m_pages
    // owns the pages through their base class, so these pointers are valid only as long as it
    // holds them.
    m_levels = levels.get();
    m_curves = curves.get();
    m_neutralise = neutralise.get();
    m_hue = hue.get();
    m_balance = balance.get();
    // This order, that of the templates below and that of kTabRows must agree, since one tab index
    // is used for all three.
    m_pages = {std::move(levels), std::move(curves), std::move(neutralise), std::move(hue), std::move(balance)};
    const UINT templates[kTabCount] = {CDlgLevels::kTemplateId, QDlgCurve::kTemplateId, QDlgNeu::kTemplateId,
                                       QDlgAdjust2::kTemplateId, CDlgBalance::kTemplateId};
    for (int tab = 0; tab < kTabCount; ++tab) m_pages[static_cast<size_t>(tab)]->Create(templates[tab], m_tabs.get());
}

// Edits go to these copies, so the job can be put back from sample 0. The record needs its own
// copy as well, and only when both sides have one.
void CDlgEnhan::create_samples(CJob& job) {
    const int frames[kSampleCount] = {kIdOriginalFrame, kIdSample1Frame, kIdSample2Frame};
    for (int i = 0; i < kSampleCount; ++i) {
        auto sample = std::make_unique<CJob>(job);
        // A copy starts on a record of its own; it begins as the job's.
        if (sample->GetScanJob() != nullptr && job.GetScanJob() != nullptr)
            *sample->GetScanJob() = *job.GetScanJob();
        m_samples[static_cast<size_t>(i)] = std::move(sample);
        // The places are kept because the frames are hidden; create_view puts the view at the
        // first.
        m_sample_rects[static_cast<size_t>(i)] = dialogs::child_client_rect(this, frames[i]);
        // The frame controls only give the places: shown, they would paint
        // their background over the samples and take their clicks.
        if (platform::CWnd* frame = GetDlgItem(frames[i]))
            frame->ShowWindow(SW_HIDE);
    }
}

// Shows either the preview itself with the job's scan area, or a cut-out made for a turned,
// flipped or colour-matched job. The cut-out is used only if CropRotated returns one; otherwise
// the preview and the area stay as they were.
void CDlgEnhan::create_view(CJob& job) {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    CImageBuffer* preview = calls != nullptr ? calls->GetPreviewImage(0) : nullptr;
    CImageBuffer* source = preview;
    RECT area = job.GetScanRect();
    const float angle = job.GetRotation();
    const int orientation = job.GetFlipRotateId();
    if (preview != nullptr && !preview->IsEmpty() &&
        (m_color_match || angle != 0.0f || orientation != kNormalOrientation)) {
        // Kept in a member so that the cut-out outlives this call.
        m_crop.reset(preview->CropRotated(area, angle, orientation));
        if (m_crop != nullptr) {
            LONG width = area.right - area.left;
            LONG height = area.bottom - area.top;
            // The cut-out is already turned, so the area starts at 0,0 and a quarter turn swaps
            // its sides: 2400 by 1200 becomes 1200 by 2400.
            if (quarter_turn(orientation))
                std::swap(width, height);
            area = RECT{0, 0, width, height};
            source = m_crop.get();
        }
    }
    const RECT frame = m_sample_rects[0];
    m_view = std::make_unique<CWndView>();
    m_view->CreateEx(WS_EX_DLGMODALFRAME | WS_EX_CLIENTEDGE,
                     platform::AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, nullptr), "",
                     WS_CHILD | WS_VISIBLE, frame, this, 0);
    m_view->MoveWindow(&frame, TRUE);
    m_view->UpdateDisplayDepth();
    m_view->SetBackgroundColor(platform::GetSysColor(COLOR_BTNFACE));
    m_view->SetImage(source, 0);
    m_view->SetScanMode(job.GetScanMode());
    // Area edges count 1200 to the inch, so this gives inches.
    const float area_width = static_cast<float>(area.right - area.left) / 1200.0f;
    const float area_height = static_cast<float>(area.bottom - area.top) / 1200.0f;
    // The smaller of the two ratios lets the whole area fit: 2 by 2 inches in a frame of 200 by
    // 150 pixels gives 100 and 75, so 75. An empty area keeps 1 and avoids dividing by zero.
    int dpi = 1;
    if (area_width > 0.0f && area_height > 0.0f)
        dpi = std::min(static_cast<int>(static_cast<float>(frame.right - frame.left) / area_width),
                       static_cast<int>(static_cast<float>(frame.bottom - frame.top) / area_height));
    m_view->SetDisplayDpi(dpi);
    m_view->SetArea(area.left, area.top, area.right, area.bottom);
    m_view->ShowWindow(SW_SHOW);
}

void CDlgEnhan::lay_out_tabs() {
    RECT bounds{};
    m_tabs->GetWindowRect(&bounds);
    // Each tab gets a fifth of the width less a few pixels: 500 gives 96 in the first case and 99
    // in the second.
    const int width = bounds.right - bounds.left;
    if (GetOsPlatform() == 0)
        m_tabs->SetItemSize(platform::CSize(width / kTabCount - 4, 30));
    else
        m_tabs->SetItemSize(platform::CSize(width / kTabCount - 1, 35));
    for (int tab = 0; tab < kTabCount; ++tab) m_tabs->InsertItem(tab, "");
    RECT display{0, 0, width, bounds.bottom - bounds.top};
    // Turns the control's whole rectangle into the part below the tabs. It starts at 0,0 because
    // the pages are children of the tab control.
    m_tabs->AdjustRect(FALSE, &display);
    for (auto& page : m_pages) {
        page->MoveWindow(&display, FALSE);
        page->ShowWindow(SW_HIDE);
    }
    // After these two checks m_current_tab is a valid index that the job may use; the page lookup
    // below and the help lookup in OnCommand rely on that.
    if (m_grey_job && m_current_tab >= kNeutralise && m_current_tab <= kBalance)
        m_current_tab = kLevels;
    if (m_current_tab < 0 || m_current_tab >= kTabCount)
        m_current_tab = kLevels;
    // SetCurSel sends no TCN_SELCHANGE, so the page has to be shown here.
    m_tabs->SetCurSel(m_current_tab);
    m_pages[static_cast<size_t>(m_current_tab)]->ShowWindow(SW_SHOW);
    if (m_zoom <= m_zoom_min)
        GetDlgItem(kIdZoomOut)->EnableWindow(FALSE);
}

// The result tells WindowProc whether the base class should still see the notification: false when
// nothing changed or the tab was refused.
bool CDlgEnhan::on_tab_change() {
    const int selection = m_tabs->GetCurSel();
    if (selection == m_current_tab)
        return false;
    if (m_grey_job && selection >= kNeutralise && selection <= kBalance) {
        // The control has already switched by the time it notifies, so a refused tab is undone by
        // selecting the old one again.
        m_tabs->SetCurSel(m_current_tab);
        return false;
    }
    // GetCurSel gives -1 when no tab is selected; the page shown then stays.
    if (selection < 0 || selection >= kTabCount)
        return true;
    m_pages[static_cast<size_t>(m_current_tab)]->ShowWindow(SW_HIDE);
    m_current_tab = selection;
    m_pages[static_cast<size_t>(m_current_tab)]->ShowWindow(SW_SHOW);
    return true;
}

// At either end a further step returns before anything is drawn. Otherwise both buttons follow the
// new zoom, so a step away from an end enables the button that was off there.
void CDlgEnhan::on_zoom(int step) {
    if (step > 0 && m_zoom >= m_zoom_max)
        return;
    if (step < 0 && m_zoom <= m_zoom_min)
        return;
    const int zoom = m_zoom + step * m_zoom_step;
    GetDlgItem(kIdZoomOut)->EnableWindow(m_zoom_min < zoom ? TRUE : FALSE);
    GetDlgItem(kIdZoomIn)->EnableWindow(zoom < m_zoom_max ? TRUE : FALSE);
    if (m_view != nullptr) {
        m_view->ZoomAtCenter(zoom);
        // Paints the samples at once through a device context instead of waiting for WM_PAINT.
        platform::CClientDC dc(this);
        for (int i = 0; i < kSampleCount; ++i) paint_sample(&dc, i, false);
    }
    m_zoom = zoom;
}

// Puts back only the page in front; what the other tabs hold stays.
void CDlgEnhan::on_reset() {
    switch (m_current_tab) {
    case kLevels: {
        // The current levels are read first because SetLevels takes all the channels: those
        // outside the loop go back as they were. A grey job resets kGrey alone, a colour job kRed
        // through kMaster.
        QChannel highlights, shadows, gammas, out_highlights, out_shadows;
        m_levels->GetLevels(highlights, shadows, gammas, out_highlights, out_shadows);
        const int first = m_grey_job ? QChannel::kGrey : QChannel::kRed;
        const int last = m_grey_job ? QChannel::kGrey : QChannel::kMaster;
        for (int c = first; c <= last; ++c) {
            *highlights.At(c) = 255;
            *shadows.At(c) = 0;
            *gammas.At(c) = 100;
            *out_highlights.At(c) = 255;
            *out_shadows.At(c) = 0;
        }
        m_levels->SetLevels(highlights, shadows, gammas, out_highlights, out_shadows);
        break;
    }
    case kCurves: {
        CDlgCurve straight;
        straight.Reset();
        if (m_grey_job)
            m_curves->SetCurve(straight);
        else
            m_curves->SetCurves(straight, straight, straight, straight);
        break;
    }
    case kNeutralise: m_neutralise->SetHsl(CHslAdjust()); break;
    case kHueSaturation: m_hue->SetHsl(CHslAdjust()); break;
    case kBalance: {
        CColorBalance none;
        none.Reset();
        m_balance->SetBalance(none, CColorBalance::kMidtone);
        break;
    }
    default: break;
    }
    RefreshSamples(0);
}

// Works from the selected sample, so the histograms follow the settings being tried and not those
// of the job. Without a sample an empty set is shown.
void CDlgEnhan::on_histogram() {
    platform::SetCursor(platform::LoadCursorA(nullptr, IDC_WAIT));
    auto status = std::make_unique<CDlgStatu>(this);
    status->SetNoAbort(TRUE);
    if (status->Create(CDlgStatu::IDD, this)) {
        status->Show(TRUE);
        status->SetMessageId(text::kTextMsgScanStatusProcessing);
    }
    m_histogram_dialog = std::make_unique<CDlgHist>(this);
    ControlWindowCallsBase* calls = ControlWindowCalls();
    const CJob* sample = m_samples[static_cast<size_t>(m_selected)].get();
    enhance::HistogramContext context;
    context.grey = m_grey_job;
    context.color_match = m_color_match;
    context.match_mode = calls != nullptr && calls->IsVentoraMatchMode();
    if (sample != nullptr)
        context.default_gamma = CScannerModel().GetDefaultGammaValue(
            sample->IsTransparency() ? CScannerModel::kKindTransparency : CScannerModel::kKindFlatbed);
    const enhance::HistogramSet set =
        sample != nullptr ? enhance::sample_histograms(calls != nullptr ? calls->GetPreviewImage(0) : nullptr,
                                                       *sample, context)
                          : enhance::HistogramSet();
    if (m_grey_job)
        m_histogram_dialog->SetHistogram(set.luminance);
    else
        m_histogram_dialog->SetHistograms(set.luminance, set.red, set.green, set.blue);
    // The status window has to go before DoModal, which does not return until the histogram dialog
    // closes.
    if (status->GetSafeHwnd() != nullptr)
        status->DestroyWindow();
    status.reset();
    m_histogram_dialog->DoModal();
}

void CDlgEnhan::on_apply_check() {
    // The flag leads and the box is drawn from it, so the two cannot drift apart. Switching on
    // takes the selected sample after collecting its values; switching off takes sample 0, as
    // Cancel does.
    m_apply_to_preview = !m_apply_to_preview;
    platform::CheckDlgButton(m_hWnd, kIdApply, m_apply_to_preview ? BST_CHECKED : BST_UNCHECKED);
    if (m_apply_to_preview) {
        if (CJob* sample = m_samples[static_cast<size_t>(m_selected)].get())
            collect_job_values(*sample);
        take_sample(m_selected);
    } else {
        take_sample(0);
    }
    follow_on_preview();
}

BOOL CDlgEnhan::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = static_cast<int>(LOWORD(wParam));
    switch (id) {
    case kIdOk: OnOK(); return TRUE;
    case kIdCancel: OnCancel(); return TRUE;
    case kIdReset: on_reset(); return TRUE;
    case kIdHelp: ShowHelp(kTabRows[m_current_tab].help_topic); return TRUE;
    case kIdHistogram: on_histogram(); return TRUE;
    case kIdZoomIn: on_zoom(1); return TRUE;
    case kIdZoomOut: on_zoom(-1); return TRUE;
    case kIdApply: on_apply_check(); return TRUE;
    default: return platform::CDialog::OnCommand(wParam, lParam);
    }
}

void CDlgEnhan::OnOK() {
    CJob* job = current_job();
    if (job != nullptr && m_samples[0] != nullptr) {
        // A typed value not yet reported still belongs to the sample.
        collect_job_values(*m_samples[static_cast<size_t>(m_selected)]);
        take_sample(m_selected);
        if (ScanJob* record = job->GetScanJob())
            record->RestoreDisplay = 1;
        ControlWindowCallsBase* calls = ControlWindowCalls();
        // Compared with sample 0 and not with the job, which take_sample has just been called for.
        // Only highlight, shadow and gamma count here: a change of curves or balance alone leaves
        // SetAutoAdjust uncalled.
        const CJob& chosen = *m_samples[static_cast<size_t>(m_selected)];
        const CJob& original = *m_samples[0];
        const int first = m_grey_job ? QChannel::kGrey : QChannel::kRed;
        const int last = m_grey_job ? QChannel::kGrey : QChannel::kMaster;
        bool levels_changed = false;
        for (int c = first; c <= last; ++c)
            levels_changed = levels_changed || chosen.GetHighlight(c) != original.GetHighlight(c) ||
                             chosen.GetShadow(c) != original.GetShadow(c) || chosen.GetGamma(c) != original.GetGamma(c);
        if (calls != nullptr && calls->IsFullControlMode() && levels_changed)
            job->SetAutoAdjust(0);
        if (calls != nullptr)
            calls->UpdateAll(1);
    }
    EndDialog(IDOK);
}

// The preview or a move of the window may have taken the selected sample already, so sample 0 is
// taken back before closing.
void CDlgEnhan::OnCancel() {
    if (current_job() != nullptr && m_samples[0] != nullptr)
        take_sample(0);
    EndDialog(IDCANCEL);
}

// Offers the message to each window from the target up to the dialog, so a control or page can use
// a key before the dialog does. FromHandlePermanent gives null for a handle without a lasting C++
// object, and such windows are passed over.
BOOL CDlgEnhan::PreTranslateMessage(MSG* msg) {
    for (HWND hwnd = msg->hwnd; hwnd != nullptr && hwnd != m_hWnd; hwnd = platform::GetParent(hwnd)) {
        platform::CWnd* window = platform::CWnd::FromHandlePermanent(hwnd);
        if (window != nullptr && window->PreTranslateMessage(msg))
            return TRUE;
    }
    return platform::CDialog::PreTranslateMessage(msg);
}

// Works as a one-shot: the timer is killed at its first tick. m_timer_busy turns away a tick that
// arrives while the preview is still being reprocessed.
void CDlgEnhan::OnTimer(UINT_PTR id) {
    if (m_timer_busy)
        return;
    take_sample(m_selected);
    KillTimer(id);
    if (id != kPreviewTimer)
        return;
    m_timer_busy = true;
    ControlWindowCallsBase* calls = ControlWindowCalls();
    if (calls != nullptr) {
        if (calls->IsVentoraMatchMode())
            calls->prepare_color_match_preview();
        calls->apply_preset_step();
        calls->ReprocessPreview(FALSE);
        calls->refresh_current_job_item();
    }
    m_timer_busy = false;
}

LRESULT CDlgEnhan::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // The base class does not see WM_PAINT, so on_paint has to validate the window itself, or the
    // message would keep coming.
    case WM_PAINT: on_paint(); return 0;
    case WM_LBUTTONDOWN: on_left_down(dialogs::point_of(lParam)); return 0;
    case WM_MOUSEMOVE: on_mouse_move(dialogs::point_of(lParam)); return 0;
    case WM_LBUTTONUP: on_left_up(dialogs::point_of(lParam)); return 0;
    case WM_RBUTTONDOWN:
        if (m_picking)
            cancel_pick();
        return 0;
    case WM_SETCURSOR:
        if (m_picking) {
            // Returning TRUE ends the cursor handling; the default would put the ordinary cursor
            // back at each mouse move.
            platform::SetCursor(platform::LoadCursorA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kPickCursor)));
            return TRUE;
        }
        break;
    // Closing by the title bar goes through OnCancel, so sample 0 is taken back there too.
    case WM_CLOSE: OnCancel(); return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (header != nullptr && static_cast<int>(header->idFrom) == kIdTabs && header->code == TCN_SELCHANGE &&
            !on_tab_change())
            return 0;
        break;
    }
    // The base class handles the move first. Moves that come before create_samples has run, or
    // without a job, stop there; later ones take the selected sample or sample 0, as the apply box
    // says, and reprocess the preview.
    case WM_MOVE: {
        const LRESULT result = platform::CDialog::WindowProc(msg, wParam, lParam);
        if (m_samples[0] != nullptr && current_job() != nullptr) {
            take_sample(m_apply_to_preview ? m_selected : 0);
            if (ControlWindowCallsBase* calls = ControlWindowCalls())
                calls->ReprocessPreview(FALSE);
        }
        return result;
    }
    default: break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}
