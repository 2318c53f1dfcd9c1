/*
 * Fills a series of modal dialogs with fixed data and photographs each one while its own DoModal
 * loop runs. Each block below builds one dialog and passes it to shoot_modal, which queues the
 * responder's steps first, because DoModal does not return until the dialog closes. Results gather
 * in one flag, so a failed picture is remembered while the later dialogs still get their turn. The
 * responder script and the warning's never-show choice outlive a single dialog, so both are reset
 * here.
 */
#include "job_scanner_dialog_samples.h"

#include "platform/ui/controls.h"
#include "platform/ui/input.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/dialogs/dlg_info.h"
#include "source/dialogs/dlg_job.h"
#include "source/dialogs/dlg_mode.h"
#include "source/dialogs/dlg_rename.h"
#include "source/dialogs/dlg_warnings.h"
#include "source/jobs/job.h"

namespace {

// Runs before, shoots once what it caused is delivered, then cancels.
bool shoot_modal(platform::CDialog& dialog, const char* name, const std::function<bool(HWND, const char*)>& save,
                 const std::function<void(HWND)>& before = {}) {
    bool shot = false;
    if (before)
        platform::responder_script_step(platform::responder_kind::kDialog, {before, nullptr, 0});
    // The step writes the local shot by reference, which holds because it runs while DoModal below
    // is still blocking. It is queued after before's step so that the picture shows what that step
    // did.
    platform::responder_script_step(platform::responder_kind::kDialog,
                                    {[&](HWND self) { shot = save(self, name); }, nullptr, 0});
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    const INT_PTR result = dialog.DoModal();
    // A picture alone is not enough: a dialog that closed with another result than IDCANCEL counts
    // as failed, as does one cancelled without a shot.
    return shot && result == IDCANCEL;
}

// An RGB job at 300 dpi, scaled and with some corrections in force.
void make_sample_job(CJob& job) {
    job.SetFileFormat(1, 0);
    job.SetScanMode(job_ids::kModeRgb);
    job.SetCustomResolution(300);
    job.SetScanRect(1200, 1800, 7200, 9000);
    job.SetScale(CScaleInfo().SetLocked(0).SetWidth(150.0f).SetHeight(150.0f));
    job.SetFlipRotateId(6873);
    job.SetRotation(2.5f);
    job.GetAdjust().SetSaturation(20);
    job.SetJobName("Harbour at dusk.tif");
}

}  // namespace

bool save_job_scanner_dialog_samples(const std::function<bool(HWND, const char*)>& save) {
    bool ok = true;
    {
        CJob job;
        make_sample_job(job);
        CDlgJob dialog(nullptr);
        dialog.SetJob(job);
        // The call stands left of &&, so it runs even when ok is already false.
        ok = shoot_modal(dialog, "job_info_dialog.png", save) && ok;
    }
    {
        CDlgMode dialog(nullptr);
        dialog.SetMode(6249);
        ok = shoot_modal(dialog, "scan_mode_dialog.png", save) && ok;
    }
    {
        CDlgInfo dialog(nullptr);
        dialog.SetManufacturer("TESSARO");
        dialog.SetModel("Lumora 900");
        dialog.SetFirmware("1.07");
        dialog.SetDriver("V3.0");
        dialog.SetScanArea("8.500/11.690 inch");
        dialog.SetMaxResolution("9600 dpi");
        dialog.SetScanModes("Line art\nGray\nSingle pass");
        dialog.SetSerialNumber("A1B2C3D4E5F607");
        ok = shoot_modal(dialog, "scanner_info_dialog.png", save) && ok;
    }
    {
        CDlgMsg dialog(nullptr);
        ok = shoot_modal(dialog, "reset_warning_dialog.png", save) && ok;
    }
    {
        CDlgNoFrm dialog(nullptr);
        dialog.SetDetectKind(3);
        // The box ticked, as the user leaves it for the rest of the session.
        ok = shoot_modal(dialog, "no_frame_warning_dialog.png", save, [](HWND self) {
            // BM_CLICK acts like a real click, so the dialog is notified as well, which
            // BM_SETCHECK would not do.
            platform::SendMessageA(platform::GetDlgItem(self, CNeverShowDialog::kIdNeverShow), BM_CLICK, 0, 0);
        }) && ok;
        // A static call: it clears what the click left for the class, not just for this dialog
        // object.
        CDlgNoFrm::reset_shared_state();
    }
    {
        CDlgRename dialog(nullptr);
        dialog.SetName("Harbour at dusk");
        ok = shoot_modal(dialog, "rename_dialog.png", save, [](HWND self) {
            const HWND edit = platform::GetDlgItem(self, CDlgRename::kIdNewName);
            platform::SetFocus(edit);
            // Selecting from 0 to -1 marks the whole old name, so the typed text replaces it
            // instead of being added to it.
            platform::SendMessageA(edit, EM_SETSEL, 0, -1);
            platform::inject_text("Harbour, evening");
        }) && ok;
    }
    platform::responder_clear();
    return ok;
}
