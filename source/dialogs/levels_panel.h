// CDlgLevels: the levels page of the enhancement dialog. The selected
// channel's histogram over its gradient, with markers for input shadow,
// midtone and highlight and for output shadow and highlight, dragged or
// typed into five edits; Auto sets shadow, highlight and gamma from the
// histogram. Changes reach the running dialog through enhance_host.h.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/dialogs/hist_graph.h"
#include "source/jobs/histogram.h"
#include "source/jobs/tone/q_channel.h"

class CDlgLevels : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 382;
    // The number fields: the input levels, then the output levels.
    static constexpr int kIdHighlight = 20416;
    static constexpr int kIdGamma = 20414;
    static constexpr int kIdShadow = 20412;
    static constexpr int kIdOutHighlight = 20422;
    static constexpr int kIdOutShadow = 20420;
    // Markers, in hit-test order; 0 is none.
    enum Marker { kNone = 0, kHighlight = 1, kMidtone = 2, kShadow = 3, kOutHighlight = 4, kOutShadow = 5 };

    explicit CDlgLevels(platform::CWnd* parent);
    ~CDlgLevels() override;

    BOOL OnInitDialog() override;
    // Five channel sets in the job's slot order (red, green, blue, master,
    // grey); gamma is 100 times the gamma value.
    void SetLevels(const QChannel& highlights, const QChannel& shadows, const QChannel& gammas,
                   const QChannel& outHighlights, const QChannel& outShadows);
    void GetLevels(QChannel& highlights, QChannel& shadows, QChannel& gammas, QChannel& outHighlights,
                   QChannel& outShadows) const;
    void SetHistograms(const CHistogram& luminance, const CHistogram& red, const CHistogram& green,
                       const CHistogram& blue);
    void SetHistogram(const CHistogram& grey);
    BOOL PreTranslateMessage(MSG* msg) override;
    // The page ends with the enhancement dialog, never by its own keys.
    void OnOK() override {}
    void OnCancel() override {}

    // What the page shows, for its owner and its tests: the displayed
    // channel (0 master or grey, 1 red, 2 green, 3 blue) and its markers.
    int shown_channel() const { return m_channel; }
    int drag_marker() const { return m_drag_marker; }
    int marker_x(Marker marker) const;
    RECT input_zone() const { return m_input_zone; }
    RECT output_zone() const { return m_output_zone; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    static constexpr int kChannels = 5;
    static constexpr int kShown = 4;  // display slots with markers
    static constexpr UINT_PTR kRefreshTimer = 99;

    void show_channel();
    void select_channel(int channel);
    void on_paint();
    void on_left_down(POINT p);
    void on_mouse_move(POINT p);
    void on_left_up();
    BOOL on_set_cursor();
    void on_edit_update(int id);
    void correct_edit(UINT_PTR timer);
    // The edit's integer held to low..high; a held value is written back.
    int corrected_int(int id, const std::string& text, int low, int high);
    void on_auto();
    void move_marker(int marker, int x);
    // Recomputes every marker position and rectangle of display channel c
    // from its values.
    void place_markers(int c);
    void rebuild_rects(int c);
    void invalidate_markers(int c);
    void invalidate_marker(int c, int marker);
    void set_edit_int(int id, int value);
    void set_edit_gamma(int id, int gamma);
    std::string edit_text(int id) const;
    bool edit_modified(int id) const;
    int level_x(const RECT& zone, int level) const;
    int x_level(const RECT& zone, int x) const;
    void draw_marker(platform::CDC* dc, UINT bitmap, const RECT& rect);
    // The job slot shown at display index d.
    int job_slot(int d) const;

    int m_highlights[kChannels]{};
    int m_shadows[kChannels]{};
    int m_gammas[kChannels]{};
    int m_out_highlights[kChannels]{};
    int m_out_shadows[kChannels]{};
    CHistogram m_histograms[kShown];
    std::unique_ptr<CHistGraph> m_painter;
    int m_channel_count = 1;
    int m_channel = 0;
    int m_drag_marker = kNone;
    int m_mid_values[kShown]{};
    float m_mid_ratios[kShown]{};
    int m_highlight_x[kShown]{};
    int m_mid_x[kShown]{};
    int m_shadow_x[kShown]{};
    int m_out_highlight_x[kShown]{};
    int m_out_shadow_x[kShown]{};
    RECT m_graph_rect{};
    RECT m_gradient_rect{};
    RECT m_input_zone{};
    RECT m_output_zone{};
    RECT m_marker_rects[5][kShown]{};  // highlight, midtone, shadow, output highlight, output shadow
    RECT m_clip_rect{};
    bool m_pending_fix[5]{};           // highlight, gamma, shadow, output highlight, output shadow
    bool m_created = false;
};
