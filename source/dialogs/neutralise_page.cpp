/*
 * Holds one colour as hue, saturation and lightness in m_value and converts it only where it
 * enters or leaves as red, green and blue. A sampled colour comes in through SetPickedColor, which
 * also refreshes the edits and the window; GetColor computes the answer afresh from m_value. A
 * click on the pick button goes to StartEnhanceColorPick, and other commands go on to the wheel
 * page.
 */
#include "source/dialogs/neutralise_page.h"

#include "platform/ui/afx.h"
#include "platform/ui/bitmap_resources.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint.h"
#include "source/dialogs/enhancement_link.h"
#include "source/jobs/tone/hsl_color.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kIdHueLabel = 24522;
constexpr int kIdSaturationLabel = 24523;
constexpr int kWheelRepaint = 8;

}  // namespace

QDlgNeu::QDlgNeu(platform::CWnd* parent)
    : HslWheelPage(kTemplateId, parent,
                   Labels{kIdHueLabel, text::kTextHue, kIdSaturationLabel, text::kTextSaturation}, kWheelRepaint) {
    // A picture stretched onto the page copies whole pixels, so no colour
    // shown beside a picked one is a blend.
    m_stretch_mode = COLORONCOLOR;
}

QDlgNeu::~QDlgNeu() {
    // BM_SETIMAGE leaves the bitmap with its sender, so the page deletes it here. The handle stays
    // null if OnInitDialog never ran.
    if (m_pick_bitmap != nullptr)
        platform::DeleteObject(m_pick_bitmap);
}

BOOL QDlgNeu::OnInitDialog() {
    const BOOL result = HslWheelPage::OnInitDialog();
    m_pick_bitmap = platform::LoadBitmapA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(kPickBitmap));
    platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), kIdPick), BM_SETIMAGE, IMAGE_BITMAP,
                           reinterpret_cast<LPARAM>(m_pick_bitmap));
    return result;
}

void QDlgNeu::SetPickedColor(COLORREF colour) {
    m_red = GetRValue(colour);
    m_green = GetGValue(colour);
    m_blue = GetBValue(colour);
    int hue = 0, saturation = 0, lightness = 0;
    RgbToHsl(m_red, m_green, m_blue, &hue, &saturation, &lightness);
    m_value.SetHue(hue);
    m_value.SetSaturation(saturation);
    m_value.SetLightness(lightness);
    // The edits' own steps clamp a hue of 360 and store the lightness as 0..200.
    m_setting_colour = true;
    set_edit_number(kIdHue, hue);
    set_edit_number(kIdSaturation, saturation);
    set_edit_number(kIdLightness, lightness);
    m_setting_colour = false;
    // No background erase is asked for, and UpdateWindow paints before the call returns instead of
    // leaving it to the message queue.
    platform::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    UpdateWindow();
}

COLORREF QDlgNeu::GetColor() const {
    int red = 0, green = 0, blue = 0;
    // The two scales differ: a stored saturation of 50 and a stored lightness of 100 both go in as
    // 0.5.
    HslToRgb(static_cast<float>(m_value.GetHue()), m_value.GetSaturation() / 100.0f, m_value.GetLightness() / 200.0f,
             &red, &green, &blue);
    return RGB(red, green, blue);
}

BOOL QDlgNeu::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdPick && HIWORD(wParam) == BN_CLICKED) {
        StartEnhanceColorPick();
        return TRUE;
    }
    return HslWheelPage::OnCommand(wParam, lParam);
}
