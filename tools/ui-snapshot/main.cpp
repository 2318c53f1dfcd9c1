// ui-snapshot: writes a PNG of each of the data source's own windows into a
// folder, for people to look at: the about window, the status window at
// 40 % and at the separation program's launch, a message box of each icon
// kind, the engine error dialog for a device state, a menu bar, an
// owner-drawn popup menu, the list controls, a save dialog with a child
// template, the output-file and job-list dialogs, a dialog whose view scrolls with its own scroll bars, the
// preview's magnifier and its rulers
// in inch and mm, the preview view with its frames; then the sharing
// program's settings pages and user dialogs, its main window and its
// settings dialog; the levels and colour-balance pages and the histogram
// dialog during a range drag. Each line of the output names a file
// and its size.
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "menu_samples.h"
#include "job_list_samples.h"
#include "info_window_samples.h"
#include "list_samples.h"
#include "chooser_samples.h"
#include "preview_dialog_samples.h"
#include "frame_dialog_samples.h"
#include "enhancement_dialog_samples.h"
#include "job_scanner_dialog_samples.h"
#include "enhancement_page_samples.h"
#include "proof_window_samples.h"
#include "file_dialog_samples.h"
#include "panel_samples.h"
#include "popup_button_samples.h"
#include "match_samples.h"
#include "separation_samples.h"
#include "scan_setting_samples.h"
#include "platform/ui/cfile_dialog.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/snapshot.h"
#include "platform/win/responder.h"
#include "platform/win/system_folder.h"
#include "source/twain/shell/about_window.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/shell/engine_error_dialog.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "scroll_view_sample.h"
#include "preview_samples.h"
#include "preview_frame_samples.h"
#include "view_samples.h"
#include "sharing_samples.h"
#include "sharing_window_samples.h"
#include "tone_samples.h"

namespace {

bool save(HWND hwnd, const std::string& folder, const char* name) {
    if (hwnd == nullptr) {
        std::fprintf(stderr, "ui-snapshot: %s: the window could not be made\n", name);
        return false;
    }
    const std::string path = folder + "/" + name;
    if (!platform::write_png(hwnd, path)) {
        std::fprintf(stderr, "ui-snapshot: %s: cannot write\n", path.c_str());
        return false;
    }
    RECT r{};
    platform::GetWindowRect(hwnd, &r);
    std::printf("%s %ld %ld\n", name, static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
    return true;
}

struct BoxSample {
    const char* file;
    UINT style;
    int text_id;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui-snapshot <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    std::string problem;
    if (!platform::fonts_available(&problem)) {
        std::fprintf(stderr, "ui-snapshot: %s\n", problem.c_str());
        return 1;
    }
    // Every box and dialog is answered at once; nothing waits for a person.
    platform::responder_set_launches(false);
    // The data source as a host loads it: its string table, its control
    // window and its texts.
    if (!ventora_module_load(nullptr)) {
        std::fprintf(stderr, "ui-snapshot: the data source did not start\n");
        return 1;
    }
    CLocalizer localizer;
    if (!localizer.Load())
        std::fprintf(stderr, "ui-snapshot: no localisation file in %s; the windows show the generic texts\n",
                     platform::GetWindowsDirectory().c_str());
    bool ok = true;

    {
        CWndAbout about;
        ok = about.Create(nullptr) && save(about.GetSafeHwnd(), folder, "about.png") && ok;
    }
    {
        CDlgStatu status(nullptr);
        ok = status.Create(CDlgStatu::IDD) && ok;
        status.Show(TRUE);
        status.SetProgress(40, TRUE);
        ok = save(status.GetSafeHwnd(), folder, "status_40.png") && ok;
    }
    {
        // The separation program's launch at its twelfth step, as the
        // data source shows it while it waits for the program.
        CDlgStatu launch(nullptr);
        ok = launch.Create(CDlgStatu::IDD) && ok;
        launch.Show(TRUE);
        launch.SetMessageId(text::kTextLaunchIPM);
        launch.SetProgress(12, FALSE);
        ok = save(launch.GetSafeHwnd(), folder, "ipm_launch.png") && ok;
    }
    const BoxSample boxes[] = {
        {"message_box_error.png", MB_OK | MB_ICONHAND, EngineErrorTextId(-2)},
        {"message_box_question.png", MB_OKCANCEL | MB_ICONQUESTION, 24508},
        {"message_box_warning.png", MB_OK | MB_ICONEXCLAMATION, EngineErrorTextId(-54)},
        {"message_box_information.png", MB_OK | MB_ICONASTERISK, 61305},
    };
    for (const BoxSample& b : boxes) {
        const std::string text = FormatTextWithValue(TextOrGenericError(b.text_id), "C:\\NELO\\HELP\\Tessaro.htm");
        HWND box = platform::create_message_box_window(nullptr, text.c_str(), "Tessaro", b.style);
        ok = save(box, folder, b.file) && ok;
        if (box != nullptr)
            platform::DestroyWindow(box);
    }
    {
        QVgError dialog(nullptr);
        dialog.SetErrorCode(4);
        ok = dialog.Create(385) && ok;
        dialog.ShowWindow(SW_SHOW);
        ok = save(dialog.GetSafeHwnd(), folder, "engine_error_4.png") && ok;
    }
    ok = write_menu_snapshots(folder, save) && ok;
    ok = save_list_samples(folder, [&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_chooser_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_preview_dialog_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_enhancement_page_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_frame_dialog_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The unsharp mask, custom resolution, custom descreen and orientation dialogs.
    ok = save_scan_setting_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The job information, scan mode, scanner information, warning and
    // rename dialogs.
    ok = save_job_scanner_dialog_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    {
        // Shot from inside its own loop, then left unanswered: cancelled.
        platform::CFileDialog dialog(FALSE, "tif", "Page 1.tif", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                     "Bitmap (*.BMP)|*.bmp|TIFF (*.TIF)|*.tif|JPEG (*.JPG)|*.jpg||");
        dialog.m_ofn.nFilterIndex = 2;
        dialog.m_ofn.lpstrInitialDir = folder.c_str();
        dialog.m_ofn.Flags |= OFN_ENABLETEMPLATE;
        dialog.m_ofn.lpTemplateName = MAKEINTRESOURCEA(9030);  // quality and comment
        bool shot = false;
        platform::responder_script_step(platform::responder_kind::kFileDialog,
                                        {[&](HWND self) {
                                             const HWND child = dialog.GetSafeHwnd();
                                             platform::SendMessageA(platform::GetDlgItem(child, 9013), BM_SETCHECK,
                                                                    BST_CHECKED, 0);
                                             platform::SetWindowTextA(platform::GetDlgItem(child, 9016), "Proof");
                                             shot = save(self, folder, "save_dialog.png");
                                         },
                                         nullptr, 0});
        (void)dialog.DoModal();
        ok = shot && ok;
    }
    // The output-file and job-list dialogs with their child templates.
    ok = save_file_dialog_samples(folder, [&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_panel_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The job list window with its thumbnails.
    ok = save_job_list_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The information window in RGB and in HSL.
    ok = save_info_window_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_popup_button_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // VentoraMatch: the printer-profile button's menu.
    ok = save_match_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_separation_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The enhancement dialog's tone pages and the histogram dialog.
    ok = save_tone_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The whole enhancement dialog on each of its pages.
    ok = save_enhancement_dialog_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // The proof window of a turned frame and of a mirrored one.
    ok = save_proof_window_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    {
        HWND sample = make_scroll_view_sample();
        ok = save(sample, folder, "scroll_view.png") && ok;
        if (sample != nullptr)
            platform::DestroyWindow(sample);
    }
    {
        // The preview's magnifier and rulers.
        const auto magnifier = make_magnifier_sample();
        ok = save(magnifier->window(), folder, "magnifier.png") && ok;
        const auto inch = make_rulers_sample(0);
        ok = save(inch->window(), folder, "rulers_inch.png") && ok;
        const auto mm = make_rulers_sample(2);
        ok = save(mm->window(), folder, "rulers_mm.png") && ok;
    }
    {
        // The preview view: frames, preview rectangle and selection box over
        // the chart, at 100 % in inch and 400 % in mm, on both screen kinds.
        struct Shot {
            int zoom;
            int unit;
            bool palette;
            const char* file;
        };
        const Shot shots[] = {
            {100, 1031, false, "preview_100_inch.png"},
            {400, 1033, false, "preview_400_mm.png"},
            {100, 1031, true, "preview_100_inch_palette.png"},
            {400, 1033, true, "preview_400_mm_palette.png"},
        };
        for (const Shot& shot : shots) {
            const auto sample = make_preview_sample(shot.zoom, shot.unit, shot.palette);
            ok = save(sample->window(), folder, shot.file) && ok;
        }
    }
    // The preview frame window whole, its panel in percent and in inches.
    ok = save_preview_frame_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    // Last: the sharing program's texts take over the process's text table.
    ok = save_sharing_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ok = save_sharing_window_samples([&](HWND hwnd, const char* name) { return save(hwnd, folder, name); }) && ok;
    ventora_module_unload();
    return ok ? 0 : 1;
}
