// CWndRuler: the measuring scale along one edge of the preview: ticks every
// half unit, embossed labels spaced so they never overlap, and two marker
// lines drawn in NOT-XOR so that drawing them again removes them. The
// horizontal ruler counts outward from the middle of the area, the vertical
// one from the top. The arithmetic is in ruler_scale.h.
#pragma once

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/views/ruler_scale.h"

class CWndRuler : public platform::CWnd {
public:
    explicit CWndRuler(int vertical);
    ~CWndRuler() override;

    void SetUnit(int unit, int pixelDpi);
    void SetOrigin(int pixels);
    void SetLength(int length);  // 1/1200 inch
    void SetDisplayDpi(int dpi);
    void SetOffset(int pixels);
    void SetMarkers(int first, int second);  // 1/1200 inch; -1 hides one
    void GetRulerRect(platform::CRect* out) const;
    void UpdateUnitScale();

    int label_factor() const { return m_label_factor; }
    float tick_step() const { return m_tick_step; }
    bool markers_drawn() const { return m_markers_drawn != 0; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(platform::LPCREATESTRUCT cs) override;

private:
    void paint(platform::CDC& dc);
    void draw_markers(platform::CDC& dc);
    views::RulerGeometry geometry() const;

    int m_label_factor = 1;
    float m_tick_step = 0.5f;
    int m_created = 0;
    platform::CFont m_font;
    int m_unit = 0;
    int m_offset = 0;
    int m_pixel_dpi = 100;
    int m_display_dpi = 28;
    int m_tick_length = 4;
    int m_origin = 0;
    float m_length = 8.5f;
    int m_vertical;
    int m_horizontal;
    int m_markers[2] = {-1, -1};
    int m_markers_drawn = 0;
    platform::CPen m_marker_pen;
};
