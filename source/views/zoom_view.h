// CZoomView: the image window zoomed from 100 % to 5000 % and scrolled, with
// scroll bars shown only when the zoomed area does not fit, the zoom and
// hand tools, and auto-scroll while a button is held near the view's edge.
// The preview view and the adjustment samples' view derive from it.
#pragma once

#include "source/views/view_easy.h"

class CZoomView : public CViewEasy {
public:
    static constexpr int kZoomTool = 3;
    static constexpr int kHandTool = 4;
    static constexpr UINT_PTR kAutoScrollTimer = 100;
    static constexpr int kCursorZoomIn = 328;
    static constexpr int kCursorZoomOut = 329;
    static constexpr int kCursorOpenHand = 314;
    static constexpr int kCursorClosedHand = 315;

    CZoomView();
    ~CZoomView() override;

    void UpdateDisplayScale() override;
    int GetDisplayDpi() const override;

    // Loads and sets the current tool's cursor; null for other tools.
    virtual HCURSOR GetToolCursor();
    virtual int GetToolMode();
    // After every zoom change; the preview view follows with its rulers.
    virtual void OnViewChanged();
    // Moves the scroll origin within its limits; applied gets the delta.
    virtual platform::CPoint* ScrollBy(platform::CPoint* applied, int dx, int dy);

    // Zooms keeping (x, y) (client pixels, or 1/1200 inch when isDocPoint
    // is 1) at the centre of the view.
    void SetZoom(int zoom, int x, int y, int isDocPoint);
    int GetZoom() const { return m_zoom; }
    void SetZoomRange(int min, int max);
    void GetZoomRange(int* min, int* max) const;
    int ZoomTo100();
    void ZoomAtCenter(int zoom);
    void GetScrollLimits(platform::CRect* out) const;
    static int HitTestHandles(platform::CRect rect, platform::CPoint point, int margin);
    static platform::CPoint GetZoneDirection(int zone);
    void SetAutoScrollTimer(int on);
    static int IsZoomOutKeyDown();
    int IsScrollBarShown() const { return m_horizontal_shown || m_vertical_shown; }

    // Set-up of the derived views.
    void set_tool_mode(int mode) { m_tool_mode = mode; }
    void enable_scroll_bars(bool on) { m_bars_enabled = on ? 1 : 0; }
    void set_click_zoom(bool on) { m_click_zoom = on ? 1 : 0; }
    bool scroll_bars_settled() const { return m_bars_settled != 0; }
    bool horizontal_bar_shown() const { return m_horizontal_shown != 0; }
    bool vertical_bar_shown() const { return m_vertical_shown != 0; }
    bool is_dragging() const { return m_dragging != 0; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Message handlers; a derived view overrides one and calls this one.
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    virtual BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);
    virtual void OnHScroll(UINT code, UINT position);
    virtual void OnVScroll(UINT code, UINT position);
    virtual void OnLButtonDown(UINT flags, platform::CPoint point);
    virtual void OnLButtonUp(UINT flags, platform::CPoint point);
    virtual void OnRButtonUp(UINT flags, platform::CPoint point);
    virtual void OnMouseMove(UINT flags, platform::CPoint point);
    void OnTimer(UINT_PTR id) override;

    void on_scroll(int bar, UINT code, UINT position);
    void clamp_origin();
    void settle_bar(int bar, bool needed, bool shown, int range, int position);

    int m_tool_mode = kHandTool;
    int m_zoom = 100;
    int m_min_zoom = 100;
    int m_max_zoom = 5000;
    int m_click_zoom = 1;
    int m_bars_settled = 1;
    int m_horizontal_shown = 0;
    int m_vertical_shown = 0;
    int m_bars_enabled = 0;
    platform::CPoint m_last_point;
    int m_dragging = 0;
};
