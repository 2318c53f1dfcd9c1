// CDlgEnhan: the enhancement dialog. Three renderings of the job's frame
// (the Original and two working samples) over five tone pages in a tab
// control; the pages edit the selected sample, OK gives it to the job and
// Cancel gives the job its Original back. The samples' drawing, selection
// and colour picks are in enhance_samples.cpp, the histograms the pages
// and the Histogram button show in enhance_histograms.cpp.
#pragma once

#include <array>
#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/dialogs/enhance_host.h"
#include "source/dialogs/enhancement_link.h"

class CDlgBalance;
class CDlgHist;
class CDlgLevels;
class CImageBuffer;
class CJob;
class CWndView;
class QDlgAdjust2;
class QDlgCurve;
class QDlgNeu;
class QVgTabCtrl;

class CDlgEnhan : public platform::CDialog, public EnhanceHost, public ColorPickHost {
public:
    static constexpr UINT kTemplateId = 347;
    static constexpr int kIdOriginalFrame = 20400;
    static constexpr int kIdSample1Frame = 20402;
    static constexpr int kIdSample2Frame = 20404;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    static constexpr int kIdReset = 22002;
    static constexpr int kIdHelp = 22003;
    static constexpr int kIdHistogram = 22005;
    static constexpr int kIdTabPlace = 20407;
    static constexpr int kIdTabs = 20403;
    static constexpr int kIdZoomIn = 20223;
    static constexpr int kIdZoomOut = 20224;
    static constexpr int kIdApply = 24910;
    static constexpr UINT_PTR kPreviewTimer = 100;
    static constexpr int kPickCursor = 317;
    // Tabs in order: levels, curves, neutralise, hue/saturation/lightness,
    // colour balance.
    enum Tab { kLevels = 0, kCurves = 1, kNeutralise = 2, kHueSaturation = 3, kBalance = 4 };
    static constexpr int kTabCount = 5;
    static constexpr int kSampleCount = 3;

    explicit CDlgEnhan(platform::CWnd* parent);
    ~CDlgEnhan() override;

    void SetApplyToPreview(int on);
    int GetApplyToPreview() const { return m_apply_to_preview ? 1 : 0; }
    // Before the dialog runs.
    void SetCurrentTab(int tab) { m_current_tab = tab; }

    // EnhanceHost: all 0 repaints the selected sample (and the preview
    // when applying), non-zero all three without touching the preview.
    void RefreshSamples(int all) override;
    void OkFromPanel() override { OnOK(); }
    // ColorPickHost.
    void StartColorPick() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The pages' own key filters come first, so that Enter or Escape in a
    // page ends the dialog as OK rather than as this dialog's keys would.
    BOOL PreTranslateMessage(MSG* msg) override;

    // What the dialog holds, for the control window's tests and its own.
    int current_tab() const { return m_current_tab; }
    int selected_sample() const { return m_selected; }
    int zoom() const { return m_zoom; }
    bool grey_job() const { return m_grey_job; }
    bool color_match() const { return m_color_match; }
    bool picking() const { return m_picking; }
    const CJob* sample(int index) const { return m_samples[static_cast<size_t>(index)].get(); }
    RECT sample_rect(int index) const { return m_sample_rects[static_cast<size_t>(index)]; }
    const CImageBuffer* crop_image() const { return m_crop.get(); }
    CWndView* view() const { return m_view.get(); }
    CDlgLevels* levels_page() const { return m_levels; }
    QDlgCurve* curves_page() const { return m_curves; }
    QDlgNeu* neutralise_page() const { return m_neutralise; }
    QDlgAdjust2* hue_page() const { return m_hue; }
    CDlgBalance* balance_page() const { return m_balance; }
    platform::CDialog* page(int tab) const { return m_pages[static_cast<size_t>(tab)].get(); }
    QVgTabCtrl* tabs() const { return m_tabs.get(); }
    const CDlgHist* histogram_dialog() const { return m_histogram_dialog.get(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    // Opening (dlg_enhan.cpp).
    void create_tabs();
    void create_pages();
    void create_samples(CJob& job);
    void create_view(CJob& job);
    void lay_out_tabs();
    bool on_tab_change();
    void on_zoom(int step);
    void on_reset();
    void on_histogram();
    void on_apply_check();

    // Samples (enhance_samples.cpp).
    CJob* current_job() const;
    // The current job takes sample index's settings and record contents.
    void take_sample(int index);
    // The current job's record takes sample index's contents only.
    void copy_record(int index);
    void show_job_values(CJob& job);
    void collect_job_values(CJob& job);
    void paint_sample(platform::CDC* dc, int index, bool apply);
    void draw_sample_frame(platform::CDC* dc, const RECT& rect, bool selected);
    void select_sample(int index);
    // The preview follows the current job: the timer in colour-match mode,
    // else the preset, the preview and the job's item at once.
    void follow_on_preview();
    void on_paint();
    // Index 1 or 2 of the sample whose frame holds the client point; -1.
    int sample_at(POINT p) const;
    void on_left_down(POINT p);
    void on_mouse_move(POINT p);
    void on_left_up(POINT p);
    void cancel_pick();
    // The pixel under client point p of the selected sample, as its other
    // settings show it, to the neutralise page; false without one.
    bool pick_at(POINT p);
    void end_pick();

    std::unique_ptr<CImageBuffer> m_crop;
    std::unique_ptr<QVgTabCtrl> m_tabs;
    int m_selected = 1;
    int m_zoom = 100;
    int m_zoom_max = 2000;
    int m_zoom_min = 100;
    int m_zoom_step = 100;
    std::unique_ptr<CWndView> m_view;
    std::array<std::unique_ptr<CJob>, kSampleCount> m_samples;
    std::array<RECT, kSampleCount> m_sample_rects{};
    bool m_grey_job = false;
    bool m_apply_to_preview = true;
    bool m_color_match = false;
    std::unique_ptr<CDlgHist> m_histogram_dialog;
    int m_current_tab = 0;
    std::array<std::unique_ptr<platform::CDialog>, kTabCount> m_pages;
    CDlgLevels* m_levels = nullptr;
    QDlgCurve* m_curves = nullptr;
    QDlgNeu* m_neutralise = nullptr;
    QDlgAdjust2* m_hue = nullptr;
    CDlgBalance* m_balance = nullptr;
    bool m_ready = false;
    bool m_timer_busy = false;
    bool m_picking = false;
    bool m_pick_dragging = false;
    bool m_pick_hit = false;
    COLORREF m_saved_pick_colour = 0;
};

// The running dialog, or null: set by the opener before the dialog runs and
// cleared after it is deleted. Setting it also registers the dialog with
// the pages and the sample view.
CDlgEnhan* GetEnhanceDialog();
void SetEnhanceDialog(CDlgEnhan* dialog);

// The control window's way in: the dialog on first_tab without a parent,
// apply_to_preview in and, after OK, out. IDOK or IDCANCEL.
int RunEnhanceDialog(int first_tab, int& apply_to_preview);
