// CDlgBalance: the colour-balance page of the enhancement dialog. For the
// chosen tonal range (shadow, midtone, highlight) three colour bars with
// knobs and three edits set the cyan-red, magenta-green and yellow-blue
// shifts, -100..100. Typed changes reach the running dialog at once, dragged
// ones 100 ms after the last movement (enhance_host.h).
#pragma once

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/jobs/tone/color_balance.h"

class CDlgBalance : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 380;

    explicit CDlgBalance(platform::CWnd* parent);
    ~CDlgBalance() override;

    BOOL OnInitDialog() override;
    // range 0 shadow, 1 midtone, 2 highlight.
    void SetBalance(const CColorBalance& balance, int range);
    void GetBalance(CColorBalance& balance) const;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The page ends with the enhancement dialog, never by its own keys.
    void OnOK() override {}
    void OnCancel() override {}

    int range() const { return m_range; }
    int drag_bar() const { return m_drag_bar; }
    // The strip under bar i (0..2) in which its knob moves, client pixels.
    RECT knob_zone(int bar) const { return m_knob_zones[bar]; }
    POINT knob_position(int bar) const { return m_knob_pos[bar]; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;

private:
    static constexpr UINT_PTR kRefreshTimer = 99;

    void show_range();
    void on_paint();
    void on_left_down(POINT p);
    void on_mouse_move(POINT p);
    void on_left_up();
    BOOL on_set_cursor();
    void on_edit_update(int bar);
    void write_value_of_x(int bar, int x);
    // Exclusive-or, so drawing at the same place again takes it away.
    void draw_knob(platform::CDC* dc, POINT at);
    void move_knob(int bar, int value);
    int get_shift(int bar) const;
    void set_shift(int bar, int value);

    CColorBalance m_balance;
    int m_range = CColorBalance::kMidtone;
    RECT m_bar_rects[3]{};
    RECT m_knob_zones[3]{};
    RECT m_clip_rect{};
    POINT m_knob_pos[3]{};
    int m_drag_bar = 0;  // 1 cyan-red, 2 magenta-green, 3 yellow-blue
};
