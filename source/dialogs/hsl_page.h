// HslWheelPage: the colour wheel, hue swatches, lightness strip and three
// edits that the hue/saturation/lightness page (hue_page.h) and the
// neutralise page (neutralise_page.h) share, over one CHslAdjust value.
// The mappings behind it are in hsl_wheel.h.
#pragma once

#include <array>

#include "platform/ui/dialog.h"
#include "platform/win/types.h"
#include "source/dialogs/hsl_wheel.h"
#include "source/jobs/tone/hsl_adjust.h"

class HslWheelPage : public platform::CDialog {
public:
    static constexpr int kIdHue = 20582;
    static constexpr int kIdSaturation = 20448;
    static constexpr int kIdLightness = 20451;
    static constexpr int kIdRed = 20452;  // then green, blue
    static constexpr int kIdWheel = 20443;
    static constexpr int kIdBar = 20430;
    static constexpr int kIdSwatch = 20255;
    static constexpr UINT_PTR kRefreshTimer = 99;
    static constexpr UINT kRefreshDelayMs = 100;
    static constexpr UINT kWheelBitmap = 312;
    static constexpr UINT kMarkerBitmap = 264;
    static constexpr int kHandCursor = 316;

    void SetHsl(const CHslAdjust& value);
    void GetHsl(CHslAdjust& out) const { out = m_value; }

    const CHslAdjust& value() const { return m_value; }
    const hsl_wheel::Geometry& geometry() const { return m_geometry; }
    POINT marker() const { return m_marker; }
    RECT swatch(int index) const { return m_swatches[static_cast<size_t>(index)]; }
    RECT lightness_marker() const { return m_lightness_marker; }
    COLORREF colour() const { return RGB(m_red, m_green, m_blue); }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    struct Labels {
        int hue_label, hue_text, saturation_label, saturation_text;
    };
    // wheel_grow: how far round the wheel an update repaints.
    HslWheelPage(UINT templateId, platform::CWnd* parent, Labels labels, int wheel_grow);

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void set_edit_number(int id, int value);
    void update_controls();
    void compute_rgb();

    CHslAdjust m_value;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Set while a picked colour is written into the edits.
    bool m_setting_colour = false;
    // The stretch mode the page paints with; 0 leaves the device's own.
    int m_stretch_mode = 0;

private:
    void on_hue_update();
    void on_saturation_update();
    void on_lightness_update();
    void on_paint();
    void on_left_down(POINT p);
    void on_mouse_move(POINT p);
    void on_left_up(POINT p);
    bool cursor_rule(POINT p) const;
    void draw_lightness_bar(HDC dc) const;
    void draw_marker(HDC dc, POINT at, int lightness) const;
    void draw_swatch(HDC dc) const;
    void redraw_bar_and_swatch();
    void move_marker(POINT to);
    void place_lightness_marker();
    void write_readouts();
    void refresh_or_wait(bool dragging);
    void refresh_samples() const;

    Labels m_labels;
    int m_wheel_grow;
    RECT m_wheel{};
    RECT m_bar{};
    RECT m_colour_swatch{};
    RECT m_lightness_marker{};
    std::array<RECT, 6> m_swatches{};
    hsl_wheel::Geometry m_geometry;
    POINT m_marker{0, 0};
    bool m_wheel_drag = false;
    bool m_lightness_drag = false;
    bool m_rewriting = false;
};
