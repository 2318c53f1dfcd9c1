// Dialogs built from DLGTEMPLATE resources, modeless (Create) or modal
// (DoModal), holding the controls of controls.h. A modal dialog runs its
// own loop (modal_loop.h) and is answered by the responder (kind "Dialog":
// the caption, and its control texts one per line; see modal_answer.h), so
// tests and non-interactive runs never wait for a person.
#pragma once

#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"

namespace platform {

namespace responder_kind {
inline constexpr char kDialog[] = "Dialog";
}

class CDialog : public CWnd {
public:
    using CWnd::Create;
    CDialog(UINT templateId, CWnd* parent);
    ~CDialog() override;

    // Modeless: the window and its controls from the template, then
    // WM_INITDIALOG. FALSE when the template is missing or damaged.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Modal: the dialog's own loop runs on this thread, with the owner
    // disabled, until EndDialog; timers and posted messages go on being
    // delivered. Unattended, the responder's script acts inside the loop and
    // answers it (IDOK by default, through OnOK, which may refuse and keep
    // the dialog open). Returns EndDialog's result, -1 on failure.
    INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Return presses the default button (IDOK without one) and Escape
    // cancels, for keys aimed at the dialog or one of its controls.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The dialog's own table, then OK and Cancel clicks (OnOK, OnCancel),
    // then the application's table.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    // The dialog's text lines as the responder logs them.
    std::string describe() const;
    UINT template_id() const { return m_template; }

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_template;
    CWnd* m_parent;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = 0;
    HFONT m_font = nullptr;
};

// Dialog-unit conversion of the dialog font (DejaVu at the template's size).
SIZE dialog_base_units(int point_size);

}  // namespace platform
