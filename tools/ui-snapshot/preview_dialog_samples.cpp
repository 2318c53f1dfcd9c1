/*
 * Opens two modal dialogs, types a value into each and saves the picture from within the dialog's
 * own loop. Since DoModal does not return until the dialog closes, shoot_modal queues the typing,
 * the shot and the cancelling answer beforehand. A SampleControl stands registered as the control
 * window while the dialogs run, and the script is cleared at the end so that nothing is left for
 * later dialogs.
 */
#include "preview_dialog_samples.h"

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/control_window_calls_stub.h"
#include "source/dialogs/dlg_prev.h"
#include "source/dialogs/dlg_pv_dpi.h"

namespace {

// A preview area that allows up to 400 dpi.
class SampleControl : public ControlWindowCallsStub {
public:
    int ComputePreviewDpi() const override { return 400; }
};

void type_into(HWND dialog, int id, const char* text) {
    const HWND edit = platform::GetDlgItem(dialog, id);
    platform::SetFocus(edit);
    // Selects the whole text, so that the typed characters replace the old value instead of being
    // added to it.
    platform::SendMessageA(edit, EM_SETSEL, 0, -1);
    platform::inject_text(text);
}

// Types, then shoots the dialog once what the typing caused is delivered;
// the dialog is cancelled afterwards.
bool shoot_modal(platform::CDialog& dialog, int edit, const char* typed, const char* name,
                 const std::function<bool(HWND, const char*)>& save) {
    // The queued steps hold references to shot and to the parameters, which stay valid because
    // DoModal runs them before this function returns.
    bool shot = false;
    platform::responder_script_step(platform::responder_kind::kDialog,
                                    {[&](HWND self) { type_into(self, edit, typed); }, nullptr, 0});
    platform::responder_script_step(platform::responder_kind::kDialog,
                                    {[&](HWND self) { shot = save(self, name); }, nullptr, 0});
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    const INT_PTR result = dialog.DoModal();
    // A saved picture is not enough: the dialog must also have ended by the scripted cancel.
    return shot && result == IDCANCEL;
}

}  // namespace

bool save_preview_dialog_samples(const std::function<bool(HWND, const char*)>& save) {
    SampleControl control;
    SetControlWindowCalls(&control);
    bool ok = true;
    {
        CDlgPvDpi dialog(nullptr);
        dialog.SetDpi(150);
        ok = shoot_modal(dialog, CDlgPvDpi::kIdEdit, "275", "preview_dpi_dialog.png", save) && ok;
    }
    {
        CDlgPrev dialog(nullptr);
        dialog.SetUnit(1033, 300);
        dialog.SetMaximumSize(10200, 16800);
        dialog.SetMinimumSize(600, 600);
        dialog.SetCurrentSize(4800, 6000);
        dialog.SetAlignment(CDlgPrev::kIdAlignRight);
        ok = shoot_modal(dialog, CDlgPrev::kIdWidth, "127.5", "preview_size_dialog.png", save) && ok;
    }
    SetControlWindowCalls(nullptr);
    platform::responder_clear();
    return ok;
}
