// QDlgNeu: the neutralise page of the enhancement dialog, on template 383:
// the colour of a cast to remove, set on the shared wheel or picked from a
// sample through the enhancement dialog.
#pragma once

#include "source/dialogs/hsl_page.h"

class QDlgNeu : public HslWheelPage {
public:
    static constexpr UINT kTemplateId = 383;
    static constexpr int kIdPick = 6824;
    static constexpr UINT kPickBitmap = 232;

    explicit QDlgNeu(platform::CWnd* parent);
    ~QDlgNeu() override;

    // A sample's colour, red in the low byte: shown and stored as hue,
    // saturation and lightness.
    void SetPickedColor(COLORREF colour);
    COLORREF GetColor() const;

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    HBITMAP m_pick_bitmap = nullptr;
};
