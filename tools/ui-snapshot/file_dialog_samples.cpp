#include "file_dialog_samples.h"

#include "platform/ui/cfile_dialog.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/output_formats.h"
#include "source/dialogs/file_open_dialog.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/dialogs/file_save_dialog.h"

namespace {

constexpr char kSettingsFilter[] = "TWAIN Setting (*.TWN)|*.twn||";
constexpr DWORD kSettingsFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NONETWORKBUTTON;

// The type list moved as a user's choice would move it.
void choose_type(HWND frame, int entry) {
    const HWND types = platform::GetDlgItem(frame, cmb1);
    platform::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    platform::SendMessageA(frame, WM_COMMAND, static_cast<WPARAM>(MAKELONG(cmb1, CBN_SELCHANGE)),
                           reinterpret_cast<LPARAM>(types));
}

// Runs dialog with the action inside its loop, the shot after what the
// action caused, then leaves it unanswered: cancelled.
bool shoot(platform::CFileDialog& dialog, const std::function<void(HWND)>& action, const char* name,
           const std::function<bool(HWND, const char*)>& save) {
    bool shot = false;
    platform::responder_script_step(platform::responder_kind::kFileDialog, {action, nullptr, 0});
    platform::responder_script_step(platform::responder_kind::kFileDialog,
                                    {[&](HWND self) { shot = save(self, name); }, nullptr, 0});
    return dialog.DoModal() == IDCANCEL && shot;
}

}  // namespace

bool save_file_dialog_samples(const std::string& folder, const std::function<bool(HWND, const char*)>& save) {
    bool ok = true;
    // A colour job's output file: every type, TIFF its own.
    const std::string filter = output_formats::offered_formats(32826, FALSE, false).filter();
    const struct {
        int entry;
        const char* name;
    } types[] = {{5, "output_file_jpeg.png"}, {1, "output_file_tiff.png"}};
    for (const auto& type : types) {
        QFileOptionDialog dialog("TIF", "Page 1.tif", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(),
                                 nullptr);
        dialog.SetJpegQuality(4);
        dialog.m_ofn.nFilterIndex = 2;
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        const int entry = type.entry;
        ok = shoot(dialog, [entry](HWND frame) { choose_type(frame, entry); }, type.name, save) && ok;
    }
    {
        QFileOpenDialog dialog("TWN", nullptr, kSettingsFlags, kSettingsFilter, nullptr);
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        ok = shoot(dialog, [](HWND) {}, "load_settings.png", save) && ok;
    }
    {
        QFileSaveDialog dialog("TWN", "Jobs.twn", kSettingsFlags, kSettingsFilter, nullptr);
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        ok = shoot(dialog, [](HWND) {}, "save_settings.png", save) && ok;
    }
    return ok;
}
