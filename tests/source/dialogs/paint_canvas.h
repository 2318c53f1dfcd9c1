// A memory context over a small bitmap for the painters' tests: filled with
// one colour, read back pixel by pixel.
#pragma once

#include "platform/ui/gdi.h"
#include "platform/ui/gdi_wrappers.h"

namespace dialogs_test {

class PaintCanvas {
public:
    static constexpr COLORREF kBackground = RGB(1, 2, 3);

    PaintCanvas(int width, int height) : m_width(width), m_height(height) {
        m_dc.CreateCompatibleDC(nullptr);
        m_bitmap.Attach(platform::CreateCompatibleBitmap(nullptr, width, height));
        m_old = m_dc.SelectObject(&m_bitmap);
        m_dc.FillSolidRect(RECT{0, 0, width, height}, kBackground);
    }
    ~PaintCanvas() { m_dc.SelectObject(m_old); }
    PaintCanvas(const PaintCanvas&) = delete;
    PaintCanvas& operator=(const PaintCanvas&) = delete;

    platform::CDC* dc() { return &m_dc; }
    COLORREF at(int x, int y) const { return m_dc.GetPixel(x, y); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // Pixels of column x that are not the background.
    int painted_in_column(int x) const {
        int n = 0;
        for (int y = 0; y < m_height; ++y) n += at(x, y) != kBackground ? 1 : 0;
        return n;
    }

private:
    int m_width;
    int m_height;
    platform::CDC m_dc;
    platform::CBitmap m_bitmap;
    HGDIOBJ m_old = nullptr;
};

}  // namespace dialogs_test
