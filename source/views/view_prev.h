// CViewPrev: the preview view. Over the zoomed preview image it draws every
// job's frame, the preview rectangle and the current job's frame as a
// crawling dashed box; it holds the two rulers and their unit button,
// reports the cursor and the colour under it, and runs the frame, new-frame,
// zoom, picker and rotate tools (view_prev_tools.cpp). The arithmetic lives
// in frame_tool_math.h, preview_readout.h and dash_walk.h.
#pragma once

#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/views/selection_box.h"
#include "source/views/zoom_view.h"

class CImageBuffer;
class CJob;
class CLkTable;
class CScanFrame;
class CWndRuler;
class CWndTools;
class QPreferences;

class CViewPrev : public CZoomView {
public:
    static constexpr UINT_PTR kSelectionBoxTimer = 110;
    static constexpr UINT_PTR kReadoutTimer = 111;
    static constexpr UINT kSelectionBoxPeriod = 100;  // ms
    static constexpr UINT kReadoutDelay = 30;         // ms
    static constexpr int kCornerButtonId = 6030;
    static constexpr UINT kMenuId = 338;

    CViewPrev();
    ~CViewPrev() override;

    // What the control window and the preview frame window call.
    void SetImage(CImageBuffer* image, int owned);
    void SetReferenceImage(CImageBuffer* image, int owned);
    void SetArea(int left, int top, int right, int bottom);
    void SetUnit(int unit, int dpi);
    void ShowRulers(BOOL show);
    void EnableFrameTimer(BOOL enable);
    void DrawFrame(const RECT& rect, float angle);
    void RedrawSelectionBox();
    void InvalidateFrame(const RECT& rect);
    void InvalidateFrameOutline(const RECT& rect, int margin, float angle);
    void InvalidateAllFrames();
    void SetPreviewRectEditable(BOOL editable) { m_preview_rect_editable = editable; }
    BOOL IsPreviewRectEditable() const { return m_preview_rect_editable; }
    void UpdatePixelInfo(platform::CPoint document);
    // Flag 0 copies into (or out of) the view's readout tables; flag 1 is the
    // base's operation, which keeps no tables.
    void SetLuts(const CLkTable* red, const CLkTable* green, const CLkTable* blue, int flag);
    void GetLuts(CLkTable* red, CLkTable* green, CLkTable* blue, int flag) const;
    // The area the second lens covers, and the holder switch under the name
    // the frame window uses: 1 lets frames be free, 0 for a holder original,
    // which is the preview-rectangle-editable flag.
    void SetSecondLensArea(const RECT& area) { m_second_lens_area = area; }
    RECT GetSecondLensArea() const { return m_second_lens_area; }
    void SetHolderSwitch(int free_frames) { SetPreviewRectEditable(free_frames != 0); }
    int GetHolderSwitch() const { return m_preview_rect_editable != 0 ? 1 : 0; }

    void GetViewRect(platform::CRect* out) const override;
    HCURSOR GetToolCursor() override;
    int GetToolMode() override;
    void OnViewChanged() override;
    platform::CPoint* ScrollBy(platform::CPoint* applied, int dx, int dy) override;

    // The tools, by the left button's key flags and client point.
    virtual void OnFrameButtonDown(UINT flags, platform::CPoint point);
    virtual void OnFrameButtonUp(UINT flags, platform::CPoint point);
    virtual void OnFrameMouseMove(UINT flags, platform::CPoint point);
    virtual void OnNewFrameButtonDown(UINT flags, platform::CPoint point);
    virtual void OnNewFrameButtonUp(UINT flags, platform::CPoint point);
    virtual void OnNewFrameMouseMove(UINT flags, platform::CPoint point);
    virtual void OnZoomButtonDown(UINT flags, platform::CPoint point);
    virtual void OnZoomButtonUp(UINT flags, platform::CPoint point);
    virtual void OnZoomMouseMove(UINT flags, platform::CPoint point);
    virtual void OnPickerButtonDown(UINT flags, platform::CPoint point);
    virtual void OnPickerMouseMove(UINT flags, platform::CPoint point);
    virtual void OnPickerButtonUp(UINT flags, platform::CPoint point);
    virtual void OnRotateButtonDown(UINT flags, platform::CPoint point);
    virtual void OnRotateMouseMove(UINT flags, platform::CPoint point);
    virtual void OnRotateButtonUp(UINT flags, platform::CPoint point);

    // Handle cursors, as ids (standard or the view's own resources).
    static int GetHandleCursor(int handle);
    int GetRotatedHandleCursor(int handle) const;

    // The size handled last is shared by every preview view; tests start
    // each case from none.
    static void reset_remembered_size();

    // State for the windows' own checks.
    const views::SelectionBox& selection_box() const { return m_box; }
    int drag_handle() const { return m_drag_handle; }
    bool editing_preview_rect() const { return m_editing_preview_rect != 0; }
    bool rulers_shown() const { return m_rulers_shown != 0; }
    int ruler_width() const { return m_ruler_width; }
    int view_unit() const { return m_view_unit; }
    COLORREF picked_colour() const { return m_picked_colour; }
    CWndRuler* horizontal_ruler() const { return m_horizontal_ruler.get(); }
    CWndRuler* vertical_ruler() const { return m_vertical_ruler.get(); }
    CWndTools* corner_button() const { return m_corner_button.get(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message) override;
    void OnLButtonDown(UINT flags, platform::CPoint point) override;
    void OnLButtonUp(UINT flags, platform::CPoint point) override;
    void OnMouseMove(UINT flags, platform::CPoint point) override;
    // The right button acts on its press; the base's zoom on release would
    // zoom out a second time.
    void OnRButtonUp(UINT, platform::CPoint) override {}

private:
    // The control window's preferences and current job; null before they exist.
    static QPreferences* preferences();
    static CJob* current_job();

    // Drawing (view_prev.cpp).
    void paint();
    void draw_outline(platform::CDC& dc, const RECT& rect, float angle, platform::CPen& pen);
    void DrawOtherFrame(platform::CDC& dc, const RECT& rect, float angle);
    void DrawPreviewRect(platform::CDC& dc, const RECT& rect);
    void DrawSelectionBox(platform::CDC& dc, const RECT& rect, float angle);
    void draw_selection_box_now(const RECT& rect, float angle);
    void InvalidateSelectionBox();
    void OnSize(UINT type, int cx, int cy);
    void OnRButtonDown(UINT flags, platform::CPoint point);
    void show_windows_menu(platform::CPoint point);
    void show_unit_menu();
    void report_cursor(platform::CPoint point);
    void mark_rulers(platform::CPoint document);
    void place_rulers(int cx, int cy);
    void add_tooltips();
    void scroll_rulers();

    // Tools (view_prev_tools.cpp).
    using Handler = void (CViewPrev::*)(UINT, platform::CPoint);
    struct ToolHandlers {
        Handler down;
        Handler move;
        Handler up;
    };
    static const ToolHandlers* tool_handlers(int tool, bool rotated);
    void clip_to_area();
    bool current_frame(RECT* rect, float* angle) const;
    bool rotated_hit(platform::CPoint point) const;
    // The preview rectangle's handle under point; 0 when it is not editable.
    int preview_rect_hit(platform::CPoint point) const;
    void frame_move(UINT flags, platform::CPoint point);
    void pick_at(platform::CPoint point);

    std::unique_ptr<CLkTable> m_red_table;
    std::unique_ptr<CLkTable> m_green_table;
    std::unique_ptr<CLkTable> m_blue_table;
    CImageBuffer* m_reference = nullptr;
    int m_reference_owned = 0;
    int m_ruler_width = 0;
    int m_rulers_shown = 1;
    std::unique_ptr<CWndRuler> m_horizontal_ruler;
    std::unique_ptr<CWndRuler> m_vertical_ruler;
    int m_view_unit = 1031;
    int m_pixel_dpi = 100;
    std::unique_ptr<CWndTools> m_corner_button;
    platform::CPen m_other_frame_pen;
    platform::CPen m_preview_rect_pen;
    views::SelectionBox m_box;
    int m_aspect_lock = 0;
    float m_aspect_ratio = 1.0f;
    SIZE m_minimum_frame{120, 120};
    int m_outline_margin = 2;
    BOOL m_preview_rect_editable = TRUE;
    RECT m_zoom_box{0, 0, 0, 0};
    int m_editing_preview_rect = 0;
    int m_new_frame_made = 0;
    int m_drag_handle = 0;
    POINT m_anchor{0, 0};
    COLORREF m_picked_colour = 0;
    std::unique_ptr<CScanFrame> m_scratch;
    int m_rotated_drag = 0;
    int m_rotated_handle = 0;
    POINT m_last{0, 0};
    RECT m_second_lens_area{0, 0, 0, 0};
};
