// The information window's life in the control window: made with the other
// windows at an enable, registered as the information window's calls while
// it exists, and gone before the windows it belongs to.
#include "source/control/ventora_control.h"

#include "platform/ui/window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"
#include "source/views/wnd_info.h"

void QVgVentoraControl::InfoWindowDeleter::operator()(CWndInfo* window) const { delete window; }

CWndInfo* QVgVentoraControl::GetInfoWindow() { return m_info.get(); }

void QVgVentoraControl::create_info_window(const RECT& rect) {
    destroy_info_window();
    std::unique_ptr<CWndInfo, InfoWindowDeleter> window(new CWndInfo);
    const std::string title = views::without_mnemonics(CLocalizer().GetText(text::kTextMenuInfo));
    // Owned by this window, as the other three are, so that minimising and
    // restoring the set takes it along.
    if (!window->Create(platform::AfxRegisterWndClass(0), title.c_str(), CWndInfo::kWindowStyle, rect, this))
        return;
    m_info = std::move(window);
    m_info_window = m_info->GetSafeHwnd();
    m_child_windows.info = m_info.get();
    m_info->SetIcon(platform::LoadIconA(platform::AfxGetInstanceHandle(), MAKEINTRESOURCEA(CWndInfo::kIconId)), TRUE);
}

void QVgVentoraControl::destroy_info_window() {
    if (m_info == nullptr)
        return;
    if (m_child_windows.info == m_info.get())
        m_child_windows.info = nullptr;
    if (m_info_window == m_info->GetSafeHwnd())
        m_info_window = nullptr;
    m_info.reset();
}
