/*
 * Shows one line of text by painting it over a run of blanks in the button-face colour. SetText
 * stores the text and repaints at once, and painting uses the font received through WM_SETFONT or
 * else the one made in the constructor.
 */
#include "source/twain/widgets/static_text_window.h"

#include "platform/ui/controls.h"
#include "platform/ui/gdi_wrappers.h"
#include "source/twain/text/localizer.h"

namespace {

// Enough blanks to cover the longest text the windows show here.
constexpr char kBlanks[] = "                                        ";
static_assert(sizeof kBlanks == 41, "forty blanks");

}  // namespace

QVgStaticWnd::QVgStaticWnd() {
    LOGFONTA face{};
    CLocalizer().GetDialogFont(&face);
    m_font = platform::CreateFontIndirectA(&face);
}

QVgStaticWnd::~QVgStaticWnd() {
    // The window goes while m_font and this class's handlers still exist.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_font != nullptr)
        platform::DeleteObject(m_font);
}

BOOL QVgStaticWnd::Create(const RECT& rect, platform::CWnd* parent, UINT id) {
    // The window class has no background brush, so erasing paints nothing and WM_PAINT has to
    // cover the old text itself.
    return platform::CWnd::Create(platform::AfxRegisterWndClass(0), "", WS_VISIBLE, rect, parent, id);
}

void QVgStaticWnd::SetText(std::string text) {
    m_text = std::move(text);
    Invalidate(TRUE);
    UpdateWindow();
}

LRESULT QVgStaticWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFONT) {
        m_given_font = reinterpret_cast<HFONT>(wParam);
        // The low word of lParam is the sender's redraw flag.
        if (LOWORD(lParam) != 0)
            Invalidate(TRUE);
        return 0;
    }
    if (msg == WM_GETFONT)
        return reinterpret_cast<LRESULT>(m_given_font != nullptr ? m_given_font : m_font);
    if (msg != WM_PAINT)
        return platform::CWnd::WindowProc(msg, wParam, lParam);
    platform::CPaintDC dc(this);
    HFONT font = m_given_font != nullptr ? m_given_font : m_font;
    HGDIOBJ old = font != nullptr ? dc.SelectObject(font) : nullptr;
    dc.SetBkColor(platform::GetSysColor(COLOR_BTNFACE));
    dc.TextOut(0, 0, kBlanks);
    dc.TextOut(0, 0, m_text);
    if (old != nullptr)
        dc.SelectObject(old);
    return 0;
}
