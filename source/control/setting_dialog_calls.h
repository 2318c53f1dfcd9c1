// What the control window puts into and takes back from the adjustment and
// scan-setting dialogs it opens. Each dialog is one call: the values go in,
// the dialog runs modally over parent, and after IDOK the values hold what
// the user chose (after any other answer they are not read). The dialogs
// themselves live with the dialogs; until one is built its call answers
// IDCANCEL and changes nothing, and tests put a recording stand-in in place.
#pragma once

#include <array>
#include <string>

#include "platform/win/responder.h"
#include "platform/win/types.h"

class CJob;
namespace platform {
class CWnd;
}

// Custom descreen: three rulings, one of which is chosen.
struct DescreenDialogValues {
    int max_lpi = 0;
    int min_lpi = 0;
    int selected_slot = 0;  // 32841 to 32843
    std::array<int, 3> values{};
    int help_topic = 0;
};

// Custom resolution: three resolutions, one of which is chosen.
struct ResolutionDialogValues {
    int max_resolution = 0;
    int selected_slot = 0;  // 6306 to 6308
    std::array<int, 3> values{};
    int help_topic = 0;
};

// Unsharp masking: a preset (6490 to 6492) or the custom filter 6493 with
// its strength.
struct UnsharpMaskDialogValues {
    int filter_id = 0;
    int strength = 0;
    int help_topic = 0;
};

// Rotate and flip: out, the orientation chosen (6871 to 6878).
struct RotateFlipDialogValues {
    int help_topic = 0;
    int orientation_id = 0;
};

// Numeric frame geometry, in 1/1200 inch with the area's top-left corner as
// the origin.
struct FrameDialogValues {
    RECT frame{0, 0, 0, 0};
    float angle = 0.0f;
    bool angle_enabled = true;
    SIZE min_frame{0, 0};
    RECT area{0, 0, 0, 0};
    // 0 inch, 1 cm, 2 mm, 3 pica, 4 point, 5 pixel.
    int unit = 0;
    // The job's resolution, for the pixel unit.
    int resolution = 0;
};

// Preview size: the sizes in 1/1200 inch, shown in unit at resolution.
struct PreviewSizeDialogValues {
    int unit = 0;
    int resolution = 0;
    SIZE largest{0, 0};
    SIZE smallest{0, 0};
    SIZE current{0, 0};
    int alignment = 0;  // 22222 left, 22223 centre, 22224 right
};

// Special scan mode: one of 6247 to 6253.
struct ScanModeDialogValues {
    int mode = 0;
    int help_topic = 0;
};

// Scanner information: vendor, product, revision, driver revision,
// identifier, scan area, maximum resolution and the scan kinds, in order.
struct ScannerInfoDialogValues {
    std::array<std::string, 8> texts;
};

// The output-file save dialog with its JPEG quality. In: everything but
// path; out: path, filter_index and jpeg_quality.
struct OutputFileDialogValues {
    bool save = true;
    std::string default_extension;
    // The name field; on a repeated showing the name chosen before.
    std::string file_name;
    DWORD flags = 0;
    // Filter texts joined, "name|pattern|" each.
    std::string filter;
    int filter_index = 1;  // 1 is the first filter
    std::string start_folder;
    int jpeg_quality = 1;  // 1 to 5
    std::string path;
};

// Load Settings and Save Settings As: the job-list file and the choice of
// the dialog's child template. In: the extension, filter and flags; out:
// path and the choice.
struct SettingsFileDialogValues {
    std::string default_extension;
    std::string filter;  // "name|pattern||"
    DWORD flags = 0;
    bool append = false;    // Load: the jobs follow the list instead of replacing it
    bool all_jobs = false;  // Save: every job instead of the current one
    std::string path;
};

// The enhancement dialog: the page it opens on (0 levels, 1 curves, 2
// neutralise, 3 hue/saturation/lightness, 4 colour balance) and whether
// every change also shows on the preview, in and, after OK, out. The dialog
// edits the control window's current job itself.
struct EnhancementDialogValues {
    int first_tab = 0;
    int apply_to_preview = 1;
};

// The responder's kind for showing the output-file dialog once more after
// a name it refused: unattended runs answer it with Cancel, so the loop ends.
inline constexpr char kOutputFileAgainKind[] = "OutputFileAgain";

class SettingDialogCalls {
public:
    virtual ~SettingDialogCalls() = default;

    virtual int RunCustomDescreen(platform::CWnd* /*parent*/, DescreenDialogValues& /*values*/) { return IDCANCEL; }
    virtual int RunCustomResolution(platform::CWnd* /*parent*/, ResolutionDialogValues& /*values*/) {
        return IDCANCEL;
    }
    virtual int RunUnsharpMask(platform::CWnd* /*parent*/, UnsharpMaskDialogValues& /*values*/) { return IDCANCEL; }
    virtual int RunRotateFlip(platform::CWnd* /*parent*/, RotateFlipDialogValues& /*values*/) { return IDCANCEL; }
    // The job is a copy, shown and never taken back.
    virtual int RunJobInfo(platform::CWnd* /*parent*/, const CJob& /*job*/) { return IDCANCEL; }
    virtual int RunNewFrame(platform::CWnd* /*parent*/, FrameDialogValues& /*values*/) { return IDCANCEL; }
    virtual int RunPreviewSize(platform::CWnd* /*parent*/, PreviewSizeDialogValues& /*values*/) { return IDCANCEL; }
    virtual int RunScanMode(platform::CWnd* /*parent*/, ScanModeDialogValues& /*values*/) { return IDCANCEL; }
    virtual int RunScannerInfo(platform::CWnd* /*parent*/, const ScannerInfoDialogValues& /*values*/) {
        return IDCANCEL;
    }
    virtual int RunOutputFile(platform::CWnd* /*parent*/, OutputFileDialogValues& /*values*/) { return IDCANCEL; }
    // Runs without a parent window.
    virtual int RunEnhancement(EnhancementDialogValues& /*values*/) { return IDCANCEL; }

    // The job-list file dialogs. Without the dialogs the responder still
    // picks the file and the choice (FileDialog, then FileDialogChoice), so
    // a script drives the commands either way.
    virtual int RunLoadSettings(platform::CWnd* parent, SettingsFileDialogValues& values);
    virtual int RunSaveSettings(platform::CWnd* parent, SettingsFileDialogValues& values);

    // The question whether a change may reset every job, and the warning
    // that no film frame was found on a holder (kind 1 slides, 2 frames, 3
    // and 4 strips). Each has a show switch, on until its never-show-again
    // box clears it; while it is off the dialog is not shown. Without the
    // dialogs nobody can be asked, as though the box had been ticked.
    virtual bool IsJobsResetMessageShown() { return false; }
    virtual int RunJobsResetMessage(platform::CWnd* /*parent*/) { return IDCANCEL; }
    virtual bool IsNoFrameWarningShown() { return false; }
    virtual int RunNoFrameWarning(platform::CWnd* /*parent*/, int /*holder_kind*/) { return IDCANCEL; }
};

// The calls of dialogs not built yet: every run IDCANCEL, both show
// switches off.
SettingDialogCalls& NoSettingDialogs();
