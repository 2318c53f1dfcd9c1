/*
 * Paints the whole row of tab pictures in one pass, from bitmap ids stored per tab.
 */
#include "source/twain/widgets/picture_tabs.h"

#include "platform/ui/gdi_wrappers.h"
#include "source/twain/widgets/drawing_helpers.h"

void QVgTabCtrl::SetTabBitmap(WORD tab, UINT bitmapId) {
    if (tab < m_bitmaps.size())
        m_bitmaps[tab] = bitmapId;
}

void QVgTabCtrl::DrawItem(platform::LPDRAWITEMSTRUCT item) {
    if (item == nullptr)
        return;
    const int count = GetItemCount();
    if (count == 0)
        return;
    // The context is borrowed from the draw request, so it is detached at the end and stays with
    // its owner.
    platform::CDC dc;
    dc.Attach(item->hDC);
    const int selected = GetCurSel();
    for (int i = 0; i < count && i < kTabs; ++i) {
        platform::CRect r;
        if (!GetItemRect(i, &r))
            continue;
        if (i == selected)
            r.OffsetRect(0, 2);
        DrawBitmapTransparent(&dc, r.left, r.top, r.right, r.bottom, m_bitmaps[static_cast<size_t>(i)], FALSE,
                              RGB(192, 192, 192));
    }
    dc.Detach();
}
