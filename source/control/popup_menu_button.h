// QWndPopupMenu, a button-like child that opens a popup menu when pressed.
// In value mode it shows the current job's value of its kind beside a
// drop-down arrow; in title mode its own window text. The menu it opens is
// loaded and prepared afresh each time, and the chosen command goes to the
// control window's command dispatch.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/menu.h"

class QWndPopupMenu : public platform::CWnd {
public:
    // Loads its own resolution list, fitted to the scanner's optical
    // resolution; the owner then creates the window.
    QWndPopupMenu(bool title_mode, int optical_dpi);
    ~QWndPopupMenu() override;
    QWndPopupMenu(const QWndPopupMenu&) = delete;
    QWndPopupMenu& operator=(const QWndPopupMenu&) = delete;

    void SetFont(HFONT font, BOOL redraw);
    HMENU GetMenu() const { return m_resolution; }
    // Title mode: the window text (up to 127 characters); otherwise empty.
    virtual std::string GetCaption() const;
    // Opens the menu of the control id at the screen point (clamped to 0).
    void ShowMenu(int x, int y);

    bool IsHovered() const { return m_hover; }
    // The text painted now: the caption, or the value cut to the room.
    std::string PaintedText() const { return m_painted; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
    BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;

private:
    void paint();
    void on_mouse_move(POINT at);
    RECT arrow_square() const;
    void prepare_resolution_menu(HMENU list);
    // Every item becomes owner-drawn in the data source's look; the texts
    // are kept by the button, one object per item shown.
    void make_owner_drawn(HMENU menu, int depth);
    void measure_item(platform::MEASUREITEMSTRUCT* item);
    void draw_item(const platform::DRAWITEMSTRUCT* item);

    bool m_title_mode;
    bool m_hover = false;
    HMENU m_resolution = nullptr;
    HFONT m_font = nullptr;
    std::string m_painted;
    std::vector<std::unique_ptr<std::string>> m_texts;
};
