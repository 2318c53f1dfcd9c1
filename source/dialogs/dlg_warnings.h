// The two warnings a user may switch off with "never show this message":
// CDlgMsg (template 351, OK and Cancel) before a change of original resets
// every job, and CDlgNoFrm (template 359, OK) after frame detection found
// nothing on a film holder. Each switch is process-wide and starts on, so a
// switched-off warning comes back when the data source is loaded again.
#pragma once

#include "platform/ui/dialog.h"

// What both warnings share: the text, the check box that flips the switch
// at once (so it holds even when the user then cancels), and the buttons.
class CNeverShowDialog : public platform::CDialog {
public:
    static constexpr int kIdNeverShow = 24902;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;

    BOOL OnInitDialog() override;

protected:
    CNeverShowDialog(UINT template_id, platform::CWnd* parent, bool& shown);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The text static's id and the text it takes.
    virtual int text_control() const = 0;
    virtual int text_id() const = 0;

private:
    void show_check();

    bool& m_shown;
};

class CDlgMsg : public CNeverShowDialog {
public:
    static constexpr UINT kTemplateId = 351;
    static constexpr int kIdText = 24900;

    explicit CDlgMsg(platform::CWnd* parent);

    static bool IsShown() { return s_shown; }
    // Tests start each case as a freshly loaded data source.
    static void reset_shared_state() { s_shown = true; }

private:
    int text_control() const override { return kIdText; }
    int text_id() const override;

    static bool s_shown;
};

class CDlgNoFrm : public CNeverShowDialog {
public:
    static constexpr UINT kTemplateId = 359;
    static constexpr int kIdText = 24923;

    explicit CDlgNoFrm(platform::CWnd* parent);

    // 1 slide tray, 2 frame holder, 3 strip holder, 4 negative film holder.
    CDlgNoFrm& SetDetectKind(int kind) {
        m_kind = kind;
        return *this;
    }

    static bool IsShown() { return s_shown; }
    static void reset_shared_state() { s_shown = true; }

private:
    int text_control() const override { return kIdText; }
    int text_id() const override;

    int m_kind = 0;
    static bool s_shown;
};
