// CWndAbout: the about window, also the splash picture while the data
// source opens its windows: bitmap 130 with the version and platform lines
// over it, closed by a click.
#pragma once

#include <string>

#include "platform/ui/afx.h"

class CWndAbout : public platform::CWnd {
public:
    using platform::CWnd::Create;
    static constexpr UINT kPicture = 130;

    CWndAbout();
    // The window rectangle: the picture's size, centred on the screen.
    void GetRect(platform::CRect* out) const;
    // A pop-up at GetRect, owned by parent.
    BOOL Create(platform::CWnd* parent);

    const std::string& version_text() const { return m_version_text; }
    const std::string& platform_text() const { return m_platform_text; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void OnPaint();

    platform::CRect m_rect;
    std::string m_version_text;
    std::string m_platform_text;
};
