/*
 * Draws a small grid of colour cells, keeping colours and rectangles in two parallel row-major
 * arrays. Creating the window computes the rectangles and resets the colours to white, so pixels
 * belong after creation. SetPixels then replaces the colours and forces a repaint, which reaches
 * paint through WindowProc.
 */
#include "source/views/wnd_micro.h"

#include <algorithm>

#include "platform/ui/paint.h"

namespace views {

void layout_magnifier_cells(const RECT& client, int columns, int rows, RECT* cells) {
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // Rounding up keeps the grid from falling short of the client area: 100 pixels over 7 columns
    // gives 106 / 7 = 15, and 7 * 15 = 105.
    const int cell_width = (width + columns - 1) / columns;
    const int cell_height = (height + rows - 1) / rows;
    // The grid is a little larger than the client area: centre it.
    const int shift_x = (cell_width * columns - width) / 2;
    const int shift_y = (cell_height * rows - height) / 2;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int left = client.left + shift_x + column * cell_width;
            const int top = client.top + row * cell_height + shift_y;
            // Neighbouring cells overlap by two pixels, so a cell painted later covers the edge of
            // the one before it.
            cells[row * columns + column] = RECT{left - 1, top - 1, left + cell_width + 1, top + cell_height + 1};
        }
    }
}

}  // namespace views

namespace {
constexpr int kCells = CWndMicro::kColumns * CWndMicro::kRows;
// Row 2, column 3, counted from zero: index 17 of 35.
constexpr int kCentre = 2 * CWndMicro::kColumns + 3;
}  // namespace

CWndMicro::CWndMicro() : m_colours(new COLORREF[kCells]), m_cells(new RECT[kCells]) {
    std::fill(m_colours.get(), m_colours.get() + kCells, RGB(255, 255, 255));
    std::fill(m_cells.get(), m_cells.get() + kCells, RECT{0, 0, 0, 0});
}

CWndMicro::~CWndMicro() = default;

void CWndMicro::SetPixels(const COLORREF* colours, platform::CSize size) {
    if (colours == nullptr || size.cx != m_grid.cx || size.cy != m_grid.cy) return;
    std::copy(colours, colours + kCells, m_colours.get());
    if (m_hWnd == nullptr) return;
    Invalidate(FALSE);
    UpdateWindow();
}

int CWndMicro::OnCreate(platform::LPCREATESTRUCT cs) {
    const int result = platform::CWnd::OnCreate(cs);
    if (result == -1) return result;
    platform::CRect client;
    GetClientRect(&client);
    views::layout_magnifier_cells(client, kColumns, kRows, m_cells.get());
    std::fill(m_colours.get(), m_colours.get() + kCells, RGB(255, 255, 255));
    return result;
}

void CWndMicro::paint(platform::CDC& dc) {
    for (int i = 0; i < kCells; ++i) {
        platform::CPen pen;
        pen.CreatePen(PS_SOLID, 1, m_colours[i]);
        platform::CBrush brush(m_colours[i]);
        HGDIOBJ old_pen = dc.SelectObject(&pen);
        HGDIOBJ old_brush = dc.SelectObject(&brush);
        const RECT& cell = m_cells[i];
        dc.Rectangle(cell.left, cell.top, cell.right, cell.bottom);
        // The old objects go back first, because GDI does not delete a pen or brush that is still
        // selected.
        dc.SelectObject(old_brush);
        dc.SelectObject(old_pen);
    }
    // The centre cell's inverted frame reads on any colour.
    RECT centre = m_cells[kCentre];
    centre.left += 2;
    centre.top += 2;
    centre.right -= 3;
    centre.bottom -= 3;
    HGDIOBJ old_pen = dc.SelectStockObject(BLACK_PEN);
    HGDIOBJ old_brush = dc.SelectStockObject(HOLLOW_BRUSH);
    // With a black pen this mode inverts each pixel it touches, and the hollow brush leaves the
    // inside of the cell alone.
    const int old_rop = dc.SetROP2(R2_NOTXORPEN);
    dc.Rectangle(centre.left, centre.top, centre.right, centre.bottom);
    dc.SetROP2(old_rop);
    dc.SelectObject(old_brush);
    dc.SelectObject(old_pen);
}

LRESULT CWndMicro::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        platform::CPaintDC dc(this);
        paint(dc);
        return 0;
    }
    return platform::CWnd::WindowProc(msg, wParam, lParam);
}
