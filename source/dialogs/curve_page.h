// QDlgCurve: the curves page of the enhancement dialog, on template 381.
// It holds the master, red, green and blue tone curves, shows the chosen
// one on a square grid over a colour ramp, edits its points with the mouse
// and keeps the four in curve files (curve_file.h).
#pragma once

#include <memory>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/win/types.h"
#include "source/dialogs/curve_file.h"
#include "source/jobs/tone/dlg_curve.h"
#include "source/jobs/tone/lk_table.h"

class QDlgCurve : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 381;
    static constexpr int kIdMaster = 22046;  // then red, green, blue
    static constexpr int kIdBlue = 22049;
    static constexpr int kIdLoad = 22007;
    static constexpr int kIdSave = 22008;
    static constexpr int kIdGraph = 20424;
    static constexpr int kIdRamp = 20430;
    static constexpr int kIdInputLabel = 22075;
    static constexpr int kIdOutputLabel = 22076;
    static constexpr int kIdInputCaption = 22077;
    static constexpr int kIdOutputCaption = 22078;
    static constexpr int kIdInputValue = 20426;
    static constexpr int kIdOutputValue = 20428;
    static constexpr int kHandCursor = 316;
    // Grid units within which a click takes hold of a point.
    static constexpr int kNear = 6;
    // Pixels around the graph that still take the mouse.
    static constexpr int kHitMargin = 20;

    explicit QDlgCurve(platform::CWnd* parent);
    ~QDlgCurve() override;

    void SetCurves(const CDlgCurve& master, const CDlgCurve& red, const CDlgCurve& green, const CDlgCurve& blue);
    // A grey job's master curve; red, green and blue are then not offered.
    void SetCurve(const CDlgCurve& curve);
    void GetCurves(CDlgCurve& master, CDlgCurve& red, CDlgCurve& green, CDlgCurve& blue) const;
    void GetCurve(CDlgCurve& curve) const;

    // Read and written as the Load and Save buttons do once a name is chosen.
    void LoadCurveFile(const std::string& path);
    void SaveCurveFile(const std::string& path);

    const CDlgCurve& curve(int slot) const { return m_curves[slot]; }
    int channel() const { return m_channel; }
    RECT graph_rect() const { return m_graph; }
    RECT ramp_rect() const { return m_ramp; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void on_paint();
    void on_left_down(POINT client);
    void on_mouse_move(POINT client);
    void on_left_up();
    void on_channel(int id);
    void on_load();
    void on_save();

    void draw_color_bar(HDC dc) const;
    void draw_grid(HDC dc) const;
    // Drawn in not-XOR, so drawing the same curve again takes it away.
    void draw_curve(HDC dc, bool recompute);
    void redraw_curve(bool recompute);
    // Grid units, clamped to 0..255; below the graph reads 0.
    POINT map_pointer(POINT client) const;
    bool in_hit_area(POINT client) const;
    void refresh_samples() const;
    void set_cursor(HCURSOR cursor) const;

    CDlgCurve m_curves[curve_file::kSlotCount];
    std::unique_ptr<CLkTable> m_tables[curve_file::kSlotCount];
    int m_channel = 0;
    RECT m_graph{};
    RECT m_ramp{};
    int m_grid_size = 256;
    bool m_dragging = false;
    bool m_low_end_drag = false;
    bool m_high_end_drag = false;
    POINT m_picked[curve_file::kSlotCount];
    bool m_on_curve = false;
};
