// CWndTools: the owner-drawn bitmap button of every tool, transform and
// command button: flat, sunken, raised on hover or inactive, optionally a
// toggle, with a caption beside its bitmap.
#pragma once

#include <string>

#include "platform/ui/control_wrappers.h"
#include "platform/ui/gdi_wrappers.h"

// DrawItem and WindowProc share the flags below, and the window's owner sets the bitmaps and kind.
// The bitmap setters only store an id, so a visible button shows it at its next drawing.
class CWndTools : public platform::CButton {
public:
    enum Look { kFlat = 1, kSunken = 2, kRaised = 3, kInactive = 4 };
    // A button of this kind flips m_pressed itself when released inside; for other kinds only
    // SetPressed changes it.
    static constexpr int kToggle = 3;

    CWndTools();

    void SetBitmapId(UINT id) { m_normal_bitmap = id; }
    void SetPressedBitmapId(UINT id) { m_pressed_bitmap = id; }
    void SetHoverBitmapId(UINT id) { m_hover_bitmap = id; }
    void SetInactiveBitmapId(UINT id) { m_inactive_bitmap = id; }
    void SetKind(int kind) { m_kind = kind; }
    void SetStretch(BOOL stretch) { m_stretch = stretch; }
    void SetInset(BOOL inset) { m_inset = inset; }
    void SetPressed(BOOL pressed);
    void Press() { SetPressed(TRUE); }
    void Release() { SetPressed(FALSE); }
    // Compares with TRUE, so SetPressed should be given TRUE or FALSE and no other non-zero value.
    BOOL IsPressed() const { return m_pressed == TRUE; }
    void Enable(BOOL enable);

    void DrawItem(platform::LPDRAWITEMSTRUCT item) override;

    // What the last drawing chose, for the windows' own checks.
    int look() const { return m_look; }
    UINT drawn_bitmap() const { return m_drawn_bitmap; }
    BOOL hover() const { return m_hover; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    bool cursor_inside() const;
    void redraw();
    void DrawBitmapAndFrame(platform::CDC& dc, const RECT& rect, UINT bitmap, int look);
    void DrawCaption(platform::CDC& dc, const RECT& rect, const std::string& text, int alignment, int look);

    int m_look = kFlat;
    int m_kind = 0;
    COLORREF m_hover_text_colour = RGB(200, 0, 0);
    COLORREF m_text_colour = RGB(0, 0, 0);
    BOOL m_double_clicked = FALSE;
    BOOL m_mouse_down = FALSE;
    BOOL m_stretch = FALSE;
    // Last known side of the cursor while the button is held, so leaving repaints once and not at
    // every move.
    BOOL m_was_inside = FALSE;
    BOOL m_inset = FALSE;
    // An id of 0 means not set, and DrawItem then falls back to m_normal_bitmap.
    UINT m_inactive_bitmap = 0;
    UINT m_hover_bitmap = 0;
    UINT m_pressed_bitmap = 0;
    UINT m_normal_bitmap = 0;
    BOOL m_hover = FALSE;
    BOOL m_pressed = FALSE;
    UINT m_drawn_bitmap = 0;
};
