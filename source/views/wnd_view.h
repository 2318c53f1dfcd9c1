// CWndView: the zooming view behind the adjustment dialog's three samples.
// The dialog draws each sample with its own settings through DrawImageAt;
// the view itself only scrolls (hand tool) and picks colours.
#pragma once

#include "source/views/zoom_view.h"

class CWndView : public CZoomView {
public:
    CWndView();
    ~CWndView() override;

    // One sample: the processed picture into the rectangle, from the
    // position the view is scrolled to.
    void DrawImageAt(platform::CDC* dc, int left, int top, int right, int bottom);
    // colour is white first; 0 without an image or outside the area.
    int PickColor(platform::CPoint point, COLORREF& colour);

    // The adjustment dialog, while it runs, refreshes its samples after
    // every press, release and drag in the view.
    using SampleRefresh = void (*)();
    static void SetSampleRefresh(SampleRefresh refresh);

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, platform::CPoint point) override;
    void OnLButtonUp(UINT flags, platform::CPoint point) override;
    void OnMouseMove(UINT flags, platform::CPoint point) override;
};
