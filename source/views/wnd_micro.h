// CWndMicro: the information window's magnifier, a 7 x 5 grid of colour
// cells around the picked point with the centre cell marked by an inverted
// frame. The cells are laid out once, when the window is created.
#pragma once

#include <memory>

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"

namespace views {
// The cells for a client rectangle: ceil-sized, the grid centred on the
// client area, each stored cell inflated by one pixel.
void layout_magnifier_cells(const RECT& client, int columns, int rows, RECT* cells);
}  // namespace views

class CWndMicro : public platform::CWnd {
public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 5;

    CWndMicro();
    ~CWndMicro() override;

    // Ignored unless size is 7 x 5.
    void SetPixels(const COLORREF* colours, platform::CSize size);

    const COLORREF* colours() const { return m_colours.get(); }
    const RECT* cells() const { return m_cells.get(); }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(platform::LPCREATESTRUCT cs) override;

private:
    void paint(platform::CDC& dc);

    platform::CSize m_grid{kColumns, kRows};
    std::unique_ptr<COLORREF[]> m_colours;
    std::unique_ptr<RECT[]> m_cells;
};
