// CDlgMode: the modal dialog on template 372 offering the scan modes that
// the Scan Mode menu's main list leaves out: 256 colours from RGB, grey
// from one colour channel, line art from one colour channel.
#pragma once

#include "platform/ui/dialog.h"

class CDlgMode : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 372;
    static constexpr int kFirstMode = 6247;  // 256 colours
    static constexpr int kLastMode = 6253;   // line art from blue
    // Each mode's radio is the mode id plus this.
    static constexpr int kRadioOffset = 16004;
    static constexpr int kIdFirstRadio = kFirstMode + kRadioOffset;
    static constexpr int kIdLastRadio = kLastMode + kRadioOffset;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    static constexpr int kIdHelp = 22003;

    explicit CDlgMode(platform::CWnd* parent);

    // 1 for a special mode; any other id is refused with 0 and changes
    // nothing, so a job in a main mode opens the dialog on 256 colours.
    BOOL SetMode(int mode);
    int GetMode() const { return m_mode; }
    void SetHelpTopicId(int topic) { m_help_topic = topic; }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    int m_mode = 0;
    int m_help_topic = 0;
};
