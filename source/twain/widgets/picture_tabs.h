// QVgTabCtrl: the enhancement dialog's tab control, one bitmap per tab.
#pragma once

#include <array>

#include "platform/ui/control_wrappers.h"

class QVgTabCtrl : public platform::CTabCtrl {
public:
    static constexpr int kTabs = 5;

    void SetTabBitmap(WORD tab, UINT bitmapId);
    // Draws every tab, the selected one 2 pixels lower, each bitmap with
    // light grey transparent.
    void DrawItem(platform::LPDRAWITEMSTRUCT item) override;

private:
    std::array<UINT, kTabs> m_bitmaps{};
};
