// CDlgHist: the modal histogram dialog of the enhancement dialog. Shows the
// selected sample's histogram per channel with its mean, deviation and
// median; the pointer over the graph reads out its level and the share of
// pixels up to it, a drag the share inside the dragged range. It only shows.
#pragma once

#include <memory>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/dialogs/hist_graph.h"
#include "source/jobs/histogram.h"

class CDlgHist : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 349;

    explicit CDlgHist(platform::CWnd* parent);
    ~CDlgHist() override;

    BOOL OnInitDialog() override;
    void SetHistograms(const CHistogram& master, const CHistogram& red, const CHistogram& green,
                       const CHistogram& blue);
    void SetHistogram(const CHistogram& histogram);
    void ShowChannel();

    // The grown graph rectangle in client pixels, and the level at client x
    // in it, held to 0..255 so that a pointer outside never reads past the
    // histogram.
    RECT graph_rect() const { return m_graph_rect; }
    int level_at(int x) const;
    bool range_shown() const { return m_range_rect.left != kNoRange; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    static constexpr int kNoRange = -999;

    void on_paint();
    void on_left_down(POINT p);
    void on_mouse_move(POINT p);
    void on_left_up(POINT p);
    BOOL on_set_cursor();
    void show_statistics();
    void show_level(int level);
    void set_text(int id, const char* text);
    void invert_range();
    bool in_graph(POINT p) const;

    CHistogram m_histograms[4];
    int m_count = 1;
    int m_channel = 0;
    RECT m_graph_rect{};
    RECT m_gradient_rect{};
    std::unique_ptr<CHistGraph> m_painter;
    bool m_dragging = false;
    int m_drag_start_level = 0;
    int m_drag_start_x = 0;
    RECT m_range_rect{kNoRange, 0, 0, 0};
};
