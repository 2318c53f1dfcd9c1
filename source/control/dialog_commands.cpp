// The control window's dialog commands: what each dialog is given of the
// current job and the preferences, and what a confirmed dialog changes. A
// cancelled dialog changes nothing. The output-file dialog, which has more
// to decide, is in output_file_command.cpp.
#include "source/control/ventora_control.h"

#include <cstdio>

#include "platform/win/responder.h"
#include "source/control/child_window_calls.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

// Help topics of the dialogs.
constexpr int kHelpScanMode = 4008;
constexpr int kHelpResolution = 4009;
constexpr int kHelpDescreen = 4010;
constexpr int kHelpUnsharpMask = 4011;
constexpr int kHelpRotateFlip = 4023;

constexpr int kDescreenMaxLpi = 400;
constexpr int kDescreenMinLpi = 35;
constexpr int kResolutionMaxDpi = 9600;
constexpr int kFilterUnsharpCustom = 6493;
// The commands NewFrameDialog sends to the control window itself, to place the new frame and then
// turn it.
constexpr UINT kFramePlaced = 6227;
constexpr UINT kFrameAngleDone = 6229;

// PreviewSizeDialog checks a stored alignment against the first and last of these, so the three
// ids must stay consecutive.
constexpr int kAlignLeft = 22222;
constexpr int kAlignCentre = 22223;
constexpr int kAlignRight = 22224;

// SpecialScanModeDialog works out image kind and channel from the distance to the first id, so the
// range must stay without gaps.
constexpr int kSpecialModeFirst = 6247;
constexpr int kSpecialModeLast = 6253;

// Any answer but IDOK counts as cancelled.
bool confirmed(int answer) { return answer == IDOK; }

// Shifts a rectangle without changing its size. NewFrameDialog uses it with the negated corner of
// the scan area on the way into the dialog and with the plain corner on the way back.
RECT moved(const RECT& rect, int dx, int dy) {
    return RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The frame dialog's unit for a view unit command; inches for any other.
int frame_dialog_unit(int view_unit) {
    // The dialog's numbers do not follow the order of the commands (pixel is 5, pica 3), so they
    // cannot be had by subtraction.
    switch (view_unit) {
    case 1032: return 1;  // cm
    case 1033: return 2;  // mm
    case 1034: return 5;  // pixel
    case 1035: return 3;  // pica
    case 1036: return 4;  // point
    default: return 0;    // inch
    }
}

}  // namespace

// The preview frame owns the dialogs while its window exists. The IsWindow test covers a handle
// that is still stored after its window was destroyed; the control window then takes its place.
platform::CWnd* QVgVentoraControl::dialog_parent() {
    if (m_preview_frame != nullptr && platform::IsWindow(m_preview_frame))
        return platform::CWnd::FromHandle(m_preview_frame);
    return this;
}

// The dialog works on a copy of the job's settings in values, and the job is written only after
// OK. It returns 0 without a job or on cancel, which tells dispatch_dialog_command to refresh
// nothing. The resolution and unsharp mask dialogs work the same way.
int QVgVentoraControl::CustomDescreenDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    DescreenDialogValues values;
    values.max_lpi = kDescreenMaxLpi;
    values.min_lpi = kDescreenMinLpi;
    values.selected_slot = job->GetDescreenId();
    for (int i = 0; i < 3; ++i)
        values.values[i] = *job->GetCustomDescreenLpi().At(i);
    values.help_topic = kHelpDescreen;
    if (!confirmed(m_setting_dialogs->RunCustomDescreen(parent, values)))
        return 0;
    job->SetDescreenId(values.selected_slot);
    job->SetCustomDescreenLpi(values.values[0], values.values[1], values.values[2]);
    // Again, now that the slot holds its new ruling: the record follows it.
    job->SetDescreenId(values.selected_slot);
    return 1;
}

int QVgVentoraControl::CustomResolutionDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    ResolutionDialogValues values;
    values.max_resolution = kResolutionMaxDpi;
    values.selected_slot = job->GetResolutionId();
    for (int i = 0; i < 3; ++i)
        values.values[i] = *job->GetCustomResDpi().At(i);
    values.help_topic = kHelpResolution;
    if (!confirmed(m_setting_dialogs->RunCustomResolution(parent, values)))
        return 0;
    // The three resolutions go in before the id, so the chosen slot already holds its new value
    // when it is selected.
    job->SetCustomResDpi(values.values[0], values.values[1], values.values[2]);
    job->SetResolutionId(values.selected_slot);
    return 1;
}

int QVgVentoraControl::UnsharpMaskDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    UnsharpMaskDialogValues values;
    values.filter_id = job->GetFilterId();
    values.strength = job->GetUsmWeight();
    values.help_topic = kHelpUnsharpMask;
    if (!confirmed(m_setting_dialogs->RunUnsharpMask(parent, values)))
        return 0;
    // The presets carry strengths of their own; only the custom filter
    // keeps what the user set, so a preset never overwrites it.
    if (values.filter_id == kFilterUnsharpCustom)
        job->SetUsmWeight(values.strength);
    // Set for presets and the custom filter alike, and after the strength, so the custom filter is
    // chosen with its new strength in place.
    job->SetFilterId(values.filter_id);
    return 1;
}

// Returns nothing, so the dispatcher cannot tell a cancel from a change; the refresh after OK is
// therefore done here.
void QVgVentoraControl::RotateFlipDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    RotateFlipDialogValues values;
    values.help_topic = kHelpRotateFlip;
    if (!confirmed(m_setting_dialogs->RunRotateFlip(parent, values)))
        return;
    job->UpdateFlipRotate(values.orientation_id);
    // The job turns the dialog's orientation id into its own state first; the rotation code that
    // results is then copied to the record before the list redraws the job.
    job->GetScanJob()->Orientation = static_cast<uint32_t>(job->GetRotationCode());
    if (m_child_windows.job_list != nullptr)
        m_child_windows.job_list->RefreshJob(*job, 0, 0);
    RefreshTransformButtons();
}

// Answers 1 when the change may go on and 0 when the user declines.
int QVgVentoraControl::ConfirmJobsReset(platform::CWnd* parent) {
    // Once the user asked never to be asked again, the change goes on.
    if (!m_setting_dialogs->IsJobsResetMessageShown())
        return 1;
    platform::MessageBeep(0xFFFFFFFFu);
    return confirmed(m_setting_dialogs->RunJobsResetMessage(parent)) ? 1 : 0;
}

void QVgVentoraControl::JobInfoDialog(platform::CWnd* parent) {
    const CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    // A copy: whatever the dialog does with it, the job stays as it is.
    const CJob copy(*job);
    m_setting_dialogs->RunJobInfo(parent, copy);
}

// Adds a frame as a copy of the current job, and only after OK, so a cancel leaves the job list
// alone. With a scan area whose corner is at 100, 200, a frame from 300, 500 to 900, 1100 is shown
// as 200, 300 to 800, 900. The confirmed frame is moved back by the same corner.
void QVgVentoraControl::NewFrameDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr || m_job_list == nullptr)
        return;
    // The dialog measures from the scan area's top-left corner.
    const RECT area = job->GetScanArea();
    FrameDialogValues values;
    values.frame = moved(job->GetScanRect(), -area.left, -area.top);
    // Line art is never turned.
    values.angle_enabled = !job->IsLineArtMode();
    values.angle = values.angle_enabled ? job->GetRotation() : 0.0f;
    values.min_frame = GetMinFrameSize();
    values.area = moved(area, -area.left, -area.top);
    values.unit = frame_dialog_unit(GetViewUnit());
    values.resolution = job->GetResolutionDpi();
    if (!confirmed(m_setting_dialogs->RunNewFrame(parent, values)))
        return;
    CJob* added = m_job_list->AddCopyOfCurrent();
    if (added == nullptr)
        return;
    // The two frame commands below name no job, so the copy is made current before they are sent.
    m_job_list->SetCurrent(added);
    OnFrameRectCommand(kFramePlaced, moved(values.frame, area.left, area.top));
    OnFrameAngleCommand(kFrameAngleDone, values.angle);
    // The list window hears of the copy once its frame and angle are set. The job list is complete
    // without that window, which may not exist.
    if (m_child_windows.job_list != nullptr) {
        m_child_windows.job_list->AddJob(*added);
        m_child_windows.job_list->SelectJob(m_job_list->IndexOf(added));
    }
    RedrawFrames(1);
    RefreshJobListButtons();
    RepaintOriginalPopup();
}

// Once the user has switched the warning off, there is neither sound nor dialog.
void QVgVentoraControl::NoFrameWarning(int holder_kind, platform::CWnd* parent) {
    if (!m_setting_dialogs->IsNoFrameWarningShown())
        return;
    platform::MessageBeep(0xFFFFFFFFu);
    m_setting_dialogs->RunNoFrameWarning(parent, holder_kind);
}

// Lets the user set the preview's size between the smallest frame and the whole scan area, then
// places it across the area by the chosen alignment. The job only supplies limits and resolution;
// the result goes to the preview settings.
int QVgVentoraControl::PreviewSizeDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    int align = GetPreviewAlignId();
    // A stored alignment of another kind (the default file holds a menu id)
    // opens the dialog centred.
    if (align < kAlignLeft || align > kAlignRight)
        align = kAlignCentre;
    const RECT area = job->GetScanArea();
    const RECT preview = GetPreviewRect();
    PreviewSizeDialogValues values;
    values.unit = GetViewUnit();
    values.resolution = job->GetResolutionDpi();
    values.largest = SIZE{area.right - area.left, area.bottom - area.top};
    values.smallest = GetMinFrameSize();
    values.current = SIZE{preview.right - preview.left, preview.bottom - preview.top};
    values.alignment = align;
    if (!confirmed(m_setting_dialogs->RunPreviewSize(parent, values)))
        return 0;
    SetPreviewSizeId(kPreviewSizeCustom);
    const int width = values.current.cx;
    // Centred unless the dialog says otherwise. For an area from 0 to 10200 and a width of 6000,
    // left is 2100 when centred, 0 at the left and 4200 at the right.
    int left = (area.left + area.right - width) / 2;
    if (values.alignment == kAlignLeft)
        left = area.left;
    else if (values.alignment == kAlignRight)
        left = area.right - width;
    // Alignment moves the rectangle sideways only; its top is 0 in each case.
    SetPreviewRect(RECT{left, 0, left + width, values.current.cy});
    SetPreviewAlignId(values.alignment);
    return 1;
}

// Answers 0 for a refused file format as well as for a cancel, so the caller refreshes nothing in
// either case.
int QVgVentoraControl::SpecialScanModeDialog(platform::CWnd* parent) {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return 0;
    ScanModeDialogValues values;
    values.mode = job->GetScanMode();
    values.help_topic = kHelpScanMode;
    if (!confirmed(m_setting_dialogs->RunScanMode(parent, values)))
        return 0;
    const int mode = values.mode;
    // Tested before the job is touched, so a mode that the file format cannot hold leaves the old
    // mode in force.
    if (!IsFileFormatAllowed(mode, job->GetFileFormat(), job->IsMoreBits())) {
        ShowWarning(text::kTextMsgInvalidFileFormat);
        return 0;
    }
    job->SetScanMode(mode);
    ScanJob* record = job->GetScanJob();
    if (mode == kSpecialModeFirst) {
        record->ColorSpace = 2;
    } else if (mode > kSpecialModeFirst && mode <= kSpecialModeLast) {
        // 6248 to 6250 grey, 6251 to 6253 line art, each from red, green, blue.
        const int offset = mode - kSpecialModeFirst - 1;
        // Mode 6250 has offset 2, which gives grey from channel 3 (blue); 6251 has offset 3, which
        // gives line art from channel 1 (red).
        record->ImageKind = offset < 3 ? QV_IMAGE_GREY : QV_IMAGE_LINE_ART;
        record->GreyChannel = static_cast<uint32_t>(offset % 3 + 1);
    } else {
        record->ImageKind = QV_IMAGE_COLOR;
    }
    return 1;
}

// Gathers the texts in the fixed order of the dialog's slots, 0 to 7. It works without a current
// job: the area is then the flatbed's and the lens counts as unused.
ScannerInfoDialogValues QVgVentoraControl::ScannerInfoTexts() const {
    const CJob* job = GetCurrentJob();
    CScannerModel model;
    CLocalizer texts;
    ScannerInfoDialogValues values;
    values.texts[0] = model.GetVendor();
    values.texts[1] = model.GetProduct();
    values.texts[2] = model.GetRevision();
    values.texts[3] = model.GetDriverRevision();
    model.GetUniqueIdHex(values.texts[4]);
    const RECT area = job != nullptr ? job->GetScanArea() : model.GetScanArea(CScannerModel::kKindFlatbed, FALSE);
    // Held as a double so that the divisions below keep their fractions: a width of 10200 at a
    // base of 1200 is shown as 8.500 inches.
    const double base = model.GetBaseResolution();
    char line[128];
    std::snprintf(line, sizeof line, "%.3f/%.3f %s", (area.right - area.left) / base, (area.bottom - area.top) / base,
                  texts.GetText(text::kTextMenuSettingUnitInch).c_str());
    values.texts[5] = line;
    // The lens counts when the job forces it, or when the choice is automatic and the frame lies
    // within the lens area. The maximum resolution shown depends on it, so it can change with the
    // current frame.
    const BOOL lens =
        job != nullptr && (job->IsLensForced() || (job->IsLensAuto() && job->IsFrameInLensArea())) ? 1 : 0;
    std::snprintf(line, sizeof line, "%d %s", model.GetMaxResolution(lens),
                  texts.GetText(text::kTextPopResolutionDpi).c_str());
    values.texts[6] = line;
    values.texts[7] = texts.GetText(text::kTextDlgTextBW) + "\n" + texts.GetText(text::kTextDlgTextGray) + "\n" +
                      texts.GetText(model.IsSinglePass() ? text::kTextMsg1Pass : text::kTextMsg3Pass);
    return values;
}

void QVgVentoraControl::ShowScannerInfo(platform::CWnd* parent) {
    m_setting_dialogs->RunScannerInfo(parent, ScannerInfoTexts());
}
