#include "source/twain/shell/about_window.h"

#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/input.h"
#include "source/twain/widgets/drawing_helpers.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/text/localizer.h"

namespace {

constexpr COLORREF kTextColour = RGB(255, 215, 29);

HFONT dialog_font(LONG height, LONG weight) {
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    face.lfHeight = height;
    face.lfWeight = weight;
    face.lfItalic = 1;
    return platform::CreateFontIndirectA(&face);
}

}  // namespace

CWndAbout::CWndAbout() {
    std::string version;
    GetVersionText(version);
    m_version_text = "Version V" + version;
    m_platform_text = "for Microsoft Windows";
    platform::CBitmap picture;
    platform::BITMAP info{};
    if (picture.LoadBitmap(kPicture))
        picture.GetBitmap(&info);
    const int x = (platform::GetSystemMetrics(SM_CXSCREEN) - info.bmWidth) / 2;
    const int y = (platform::GetSystemMetrics(SM_CYSCREEN) - info.bmHeight) / 2;
    m_rect = platform::CRect(x, y, x + info.bmWidth, y + info.bmHeight);
}

void CWndAbout::GetRect(platform::CRect* out) const {
    if (out != nullptr)
        *out = m_rect;
}

BOOL CWndAbout::Create(platform::CWnd* parent) {
    return CreateEx(0, platform::AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE, m_rect, parent, 0);
}

void CWndAbout::OnPaint() {
    platform::CPaintDC dc(this);
    DrawBitmapResourceAt(&dc, 0, 0, kPicture);
    const int saved = dc.SaveDC();
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kTextColour);
    HFONT version = dialog_font(-18, 900);
    dc.SelectObject(version);
    dc.TextOut(115, 227, m_version_text);
    HFONT system = dialog_font(-13, 400);
    dc.SelectObject(system);
    dc.TextOut(200, 250, m_platform_text);
    dc.RestoreDC(saved);
    platform::DeleteObject(version);
    platform::DeleteObject(system);
}

LRESULT CWndAbout::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_LBUTTONDOWN:
        DestroyWindow();
        return 0;
    case WM_CLOSE:
        platform::ReleaseCapture();
        return platform::CWnd::WindowProc(msg, wParam, lParam);
    default:
        return platform::CWnd::WindowProc(msg, wParam, lParam);
    }
}
