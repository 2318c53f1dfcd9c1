/*
 * Adapts the zoom view for showing adjustment samples: its own painting is switched off, and a
 * caller draws the image through DrawImageAt instead. Mouse input is handled by CZoomView first,
 * and then a callback shared by all these views runs, so the samples are refreshed from the view's
 * new state.
 */
#include "source/views/wnd_view.h"

#include <atomic>

#include "platform/ui/paint.h"
#include "source/jobs/image_buffer.h"

using platform::CPoint;
using platform::CRect;

namespace {

std::atomic<CWndView::SampleRefresh> g_sample_refresh{nullptr};

// The pointer is loaded once, so the null test and the call use the same value even if another
// thread replaces it in between.
void refresh_samples() {
    if (CWndView::SampleRefresh refresh = g_sample_refresh.load()) refresh();
}

}  // namespace

CWndView::CWndView() = default;
CWndView::~CWndView() = default;

void CWndView::SetSampleRefresh(SampleRefresh refresh) { g_sample_refresh = refresh; }

void CWndView::DrawImageAt(platform::CDC* dc, int left, int top, int right, int bottom) {
    CRect scrolled;
    GetScrolledViewRect(&scrolled);
    DrawProcessedImage(dc, CRect(left, top, right, bottom), scrolled.TopLeft());
}

int CWndView::PickColor(CPoint point, COLORREF& colour) {
    colour = RGB(255, 255, 255);
    if (m_image == nullptr || m_image->IsEmpty()) return 0;
    // The area is tested in document coordinates, so the point is converted first.
    ClientToDoc(&point);
    if (!m_area.PtInRect(point)) return 0;
    int picked = static_cast<int>(RGB(255, 255, 255));
    const PixelPickRequest request{point, &picked, 1, 1, static_cast<int>(RGB(255, 255, 255))};
    // A failed pick still returns 1 and leaves the colour white; 0 means no image or a point
    // outside the area.
    if (m_image->PickPixels(request)) colour = static_cast<COLORREF>(picked);
    return 1;
}

void CWndView::OnLButtonDown(UINT flags, CPoint point) {
    CZoomView::OnLButtonDown(flags, point);
    refresh_samples();
}

void CWndView::OnLButtonUp(UINT flags, CPoint point) {
    CZoomView::OnLButtonUp(flags, point);
    refresh_samples();
}

void CWndView::OnMouseMove(UINT flags, CPoint point) {
    CZoomView::OnMouseMove(flags, point);
    refresh_samples();
}

LRESULT CWndView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window must still be validated, or Windows would send WM_PAINT again without end.
    if (msg == WM_PAINT) {
        // The adjustment dialog draws the samples itself.
        platform::ValidateRect(m_hWnd, nullptr);
        return 0;
    }
    return CZoomView::WindowProc(msg, wParam, lParam);
}
