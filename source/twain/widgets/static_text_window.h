// QVgStaticWnd: a line of text in the localised dialog font that clears
// what a longer text left behind.
#pragma once

#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"

class QVgStaticWnd : public platform::CWnd {
public:
    using platform::CWnd::Create;
    QVgStaticWnd();
    ~QVgStaticWnd() override;

    BOOL Create(const RECT& rect, platform::CWnd* parent, UINT id);
    void SetText(std::string text);
    const std::string& text() const { return m_text; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_text;
    HFONT m_font = nullptr;
    // A font given by WM_SETFONT, which the giver owns, drawn in place of
    // the window's own.
    HFONT m_given_font = nullptr;
};
