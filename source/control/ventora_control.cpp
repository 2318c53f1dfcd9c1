/*
 * Runs the control window's life from construction to exit and keeps its jobs within what the
 * operator mode and the scanner allow. The constructor hands callbacks on this object to
 * process-wide hooks, and the destructor takes them back after the engine, jobs and windows are
 * gone. InitControl does the real opening in a fixed order: texts, user folder, engine, scanner,
 * preferences, then a first job fitted to the result. The rule methods read the operator mode and
 * the scanner model and correct a job in place; loading a job list runs its jobs through the same
 * rules. Window messages end in WindowProc, which brings notices and commands to the handlers.
 */
#include "source/control/ventora_control.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/ui/messages.h"
#include "platform/win/system_folder.h"
#include "source/control/control_panel.h"
#include "source/views/wnd_prev.h"
#include "source/control/control_window_calls.h"
#include "source/control/file_format_binding.h"
#include "source/control/frame_detection_links.h"
#include "source/control/ipm_link.h"
#include "source/control/separation_output.h"
#include "source/control/preview_notify.h"
#include "source/control/scan_notify.h"
#include "source/control/transfer_block.h"
#include "source/jobs/job_context.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

// A device state (1 and above) is kept and shown in the engine error dialog,
// a failure in its box; from an engine thread both wait for the host's thread.
void QVgVentoraControl::ReportStatus(int code) {
    if (code >= 1)
        SetErrorCode(code);
    ReportEngineStatus(code);
}

// Every file the data source writes for its user goes to the user folder;
// without it the open would fail later with nothing said of why, or write
// somewhere the user never looks.
bool QVgVentoraControl::MakeUserFolder() {
    // The result is an errno value, with 0 for success, which is why strerror can turn it into the
    // reason shown. The folder's path is looked up only after a failure, and an empty path means
    // there was no home folder to build it from.
    const int error = platform::make_user_folder();
    if (error == 0)
        return true;
    const std::string folder = platform::user_folder_path();
    const std::string why = folder.empty() ? std::string("no home folder is set")
                                           : folder + " (" + std::strerror(error) + ")";
    ShowWarningText("The folder for your settings and scans cannot be made: " + why);
    return false;
}

// The callbacks capture this object and read its members when they are called, not now, so they
// see the jobs, scanner and modes of that moment. They can stay installed only while the object
// lives; a hook added here needs its removal in the destructor.
QVgVentoraControl::QVgVentoraControl() {
    m_shell_services.owner_window = [this] { return GetSafeHwnd(); };
    m_shell_services.ini_path = [this] { return GetIniPath(FALSE); };
    // This callback only stores the code. ReportStatus does more: it also passes the code on to be
    // shown.
    m_shell_services.report_status = [this](int code) { SetErrorCode(code); };
    m_shell_services.reported_status = [this] { return GetErrorCode(); };
    // The status window's Abort stops the engine while a preview or a scan runs.
    m_shell_services.stop_scan = [this] {
        // False tells the caller that nothing was running and nothing was stopped.
        if (!IsScanning() && !IsPreviewRunning())
            return false;
        // A separation job waiting for the program's result waits no more.
        control::CancelSeparationWait();
        m_engine.StopScan();
        return true;
    };
    m_shell_services.preview_frame = [this] { return GetPreviewFrameWindow(); };
    m_shell_services.progress_shown = [] {
        const twain::CScannerSource* source = GetScannerSource();
        // Without an open source there is no one to have switched progress off, so it counts as
        // shown.
        return source == nullptr || source->IsProgressUiEnabled() != 0;
    };
    // The address of the member is handed over, so its callbacks are filled in first, and the
    // destructor passes the same address to take it out again.
    install_shell_services(&m_shell_services);
    RegisterControlWindowCalls(this);
    // The loader goes through m_modules at each call, so a table set later by SetDeferredModules
    // is used without installing the loader again.
    jobs::set_ipm_preset_loader([this](CJob& job, int warn) { return m_modules->LoadIpmPreset(job, warn); });
    // Builds a fresh environment at every call. The scan record in it is a pointer into the
    // current job, not a copy, and is null when there is no job.
    jobs::set_environment_source([this] {
        jobs::JobEnvironment environment;
        environment.operator_type = GetOperatorType();
        environment.scan_type = GetScanType();
        environment.preview_dpi = GetPreviewDpi();
        const twain::CScannerSource* source = GetScannerSource();
        environment.dururazi_host = source != nullptr && source->GetHostKind() == twain::kHostDururazi;
        const CJob* current = GetCurrentJob();
        environment.current_record = current != nullptr ? current->GetScanJob() : nullptr;
        return environment;
    });
}

// The order matters: running work is stopped first, then whatever points at a thing goes before
// the thing itself, and the engine is released before the batch records its threads may still use.
// The hooks are removed last, since the steps before them may still call back into this window.
QVgVentoraControl::~QVgVentoraControl() {
    StopRunningScan();
    if (m_frame_links != nullptr) {
        // The links are taken out of use before they are freed, so film-frame detection is never
        // left with a pointer to a deleted object.
        SetFrameDetectionLinks(nullptr);
        m_frame_links.reset();
    }
    DestroyChildWindows();
    // The image library lets go of the preview it was given.
    if (m_preview_made && GetCurrentJob() != nullptr)
        m_engine.ProcessImage(QV_CMD_CLOSE_PREVIEW, GetCurrentJob()->GetScanJob());
    // These are plain pointers to scan queue items, so they are dropped before the queue goes.
    m_host_items.clear();
    m_scan_queue.reset();
    m_job_list.reset();
    if (m_scanner_open)
        m_engine.ReleaseScanner();
    // The model's state names this window's scanner record and engine
    // binding; neither outlives the window.
    CScannerModel::reset_state();
    // The binding is the address of m_engine, a member that dies with this object.
    CScannerModel::set_engine_binding(nullptr);
    if (m_engine.IsLoaded())
        m_engine.ReleaseEngine();
    // The engine has let go of its threads: its batch records and the
    // preview image may go.
    control::AbandonPreviewProgress();
    // The display copy of the preview lives in a static: its block goes
    // with the window, before the process's memory table does.
    FreeDisplayBuffer();
    // The shared pointer to the running batch is cleared before the batch is deleted.
    control::SetRunningBatch(nullptr);
    m_batch.reset();
    m_finished_batch.reset();
    if (m_status_window != nullptr && m_status_window->GetSafeHwnd() != nullptr)
        m_status_window->DestroyWindow();
    m_status_window.reset();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
    if (m_dialog_font != nullptr)
        platform::DeleteObject(m_dialog_font);
    jobs::set_ipm_preset_loader(nullptr);
    jobs::set_environment_source(nullptr);
    RegisterControlWindowCalls(nullptr);
    remove_shell_services(&m_shell_services);
}

// Answers 0 when the texts, the user folder or the engine fail, and the steps after the failed one
// are not run. A missing scanner does not fail the open: FindFirstScanner reports it and leaves
// m_scanner_open false.
BOOL QVgVentoraControl::InitControl() {
    CLocalizer localizer;
    if (!localizer.Load())
        return 0;
    if (!MakeUserFolder())
        return 0;

    const int engine_status = m_engine.InitEngine();
    if (engine_status != status::kOk) {
        // A status is reported only when the engine library is loaded; otherwise the open fails
        // here without a report from this method.
        if (m_engine.IsLoaded())
            ReportStatus(engine_status);
        return 0;
    }

    // Bound before the scanner search, because FindFirstScanner opens the scanner through the
    // model.
    CScannerModel::set_engine_binding(&m_engine);
    m_frame_links = control::MakeFrameDetectionLinks(*this);
    SetFrameDetectionLinks(m_frame_links.get());
    FindFirstScanner();

    const RECT flatbed = CScannerModel().GetScanArea(CScannerModel::kKindFlatbed, FALSE);
    // The whole flatbed is the starting value. After the preferences are loaded, any size id but
    // the custom one has its rectangle computed anew from the flatbed.
    m_preview_rect = flatbed;
    m_job_list = std::make_unique<CJobList>();
    m_scan_queue = std::make_unique<CScanQueue>();
    Load(GetIniPath(FALSE).c_str(), GetSection().c_str(), FALSE);
    if (m_preview_size_id != kPreviewSizeCustom)
        m_preview_rect = PreviewRectForSize(m_preview_size_id, flatbed);

    // The steps below use the current job without a null check, so the list must hold one from
    // here on. It gets the mode's defaults first and then the saved settings on top of them.
    m_job_list->Add(std::make_unique<CJob>());
    PrepareCurrentJob();
    GetCurrentJob()->Load(GetIniPath(FALSE), JobSectionName(), FALSE, FALSE);

    // Separation mode is kept only if its program is installed; otherwise the window carries on in
    // full control instead of failing the open.
    if (m_operator_type == kOperatorIpm) {
        if (CIpmLink::IsInstalled())
            ApplyOperatorMode(kOperatorIpm);
        else
            m_operator_type = kOperatorFullControl;
    }

    // Saved settings may come from another scanner, so frames and resolutions are corrected first
    // and the scan record is built last, from the corrected values.
    for (int i = 0; i < m_job_list->GetCount(); ++i) {
        CJob& job = *m_job_list->GetJob(i);
        FitJobFrame(job);
        ClampCustomResolutions(job);
        job.BuildScanJob(0);
    }
    CleanSbp2Registry();
    return 1;
}

// Defaults come first because the steps after them override single settings; the scan record is
// rebuilt once these are in place. Does nothing without a current job.
void QVgVentoraControl::PrepareCurrentJob() {
    CJob* job = GetCurrentJob();
    if (job == nullptr)
        return;
    job->SetDefaults(FALSE);
    if (IsFullControlMode())
        job->ApplyModelLevels();
    else if (IsVentoraMatchMode())
        job->ResetLevels();
    CScannerModel model;
    if (!IsIpmMode() && m_scanner_open && model.GetModelId() == CScannerModel::kLumora900)
        job->SetFilterId(kFilterUnsharpMedium);
    SetScaleUnit(kScaleUnitDefault);
    job->BuildScanJob(0);
    // Quietly: at open the separation mode may yet fall back for want of
    // the program, and then nobody should hear of its presets.
    if (IsIpmMode())
        job->ApplyIpmPreset(0);
}

// Each operator mode has its own set of originals, and only full control asks the scanner model.
// So 32820 is accepted outright in the two other modes, but in full control only with a strip
// holder.
BOOL QVgVentoraControl::IsOriginalAllowed(int original) const {
    auto between = [original](int low, int high) { return original >= low && original <= high; };
    if (IsIpmMode())
        return original == 6273 || between(32810, 32813) || between(32818, 32821);
    if (IsVentoraMatchMode())
        return between(32810, 32812) || between(32818, 32820);
    CScannerModel model;
    // This range and 32820 are decided before the last line, whose wider range 32810 to 32825
    // would accept them whatever the scanner supports.
    if (between(32821, 32825))
        return model.SupportsNegativeHolder();
    if (original == 32820)
        return model.SupportsStripHolder();
    return original == 6273 || original == 6280 || between(32810, 32825);
}

BOOL QVgVentoraControl::IsScanModeAllowed(int mode) const {
    if (IsIpmMode()) {
        // These three modes also depend on the separation host mode: with host mode 1, 32827 is
        // refused while 32826 is still accepted.
        if (mode == 32827 || mode == 32833 || mode == 32834)
            return m_ipm_host_mode == 3 || m_ipm_host_mode == 2;
        return mode == 32826 || mode == 32830 || mode == 32832;
    }
    if (IsVentoraMatchMode())
        return mode >= 32826 && mode <= 32829;
    return (mode >= 6247 && mode <= 6253) || mode == 32826 || mode == 32830 || mode == 32831 ||
           mode == 32835;
}

int QVgVentoraControl::FixOriginal(CJob& job) const {
    if (IsOriginalAllowed(job.GetOriginal()))
        return 0;
    job.SetOriginal(job_ids::kFlatbed);
    return 1;
}

int QVgVentoraControl::FixScanMode(CJob& job) const {
    const int mode = job.GetScanMode();
    int wanted = mode;
    // A negative cannot stay in 256 colours or line art even where the mode itself is allowed; it
    // goes to RGB as a refused mode does.
    if (!IsScanModeAllowed(mode) || (job.IsNegative() && (job.Is256ColorMode() || job.IsLineArtMode())))
        wanted = job_ids::kModeRgb;
    // This looks at the mode the job came with, so a 256-colour job is set to scan to a file even
    // when its mode is about to be replaced. The result reports only the mode change.
    if (mode == job_ids::kMode256Colors)
        job.SetScanToFile(1);
    if (wanted == mode)
        return 0;
    return job.SetScanMode(wanted);
}

// Returns 0 and leaves the job alone, rotation included, when the frame already fits; returns 1
// when it had to be changed.
int QVgVentoraControl::FitJobFrame(CJob& job) const {
    const RECT area = job.GetScanArea();
    const RECT frame = job.GetScanRect();
    const RECT fitted = FitRectInArea(area, frame);
    if (fitted.left == frame.left && fitted.top == frame.top && fitted.right == frame.right &&
        fitted.bottom == frame.bottom)
        return 0;
    job.SetScanRect(fitted.left, fitted.top, fitted.right, fitted.bottom);
    // The right and bottom edges of the area count as outside. With an area from 0 to 10200
    // across, a frame cut to end at 10200 fails the test and loses its rotation, while one ending
    // at 10199 passes.
    auto inside = [&area](LONG x, LONG y) {
        return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
    };
    if (!inside(fitted.left, fitted.top) || !inside(fitted.right, fitted.bottom))
        job.SetRotation(0.0f);
    return 1;
}

int QVgVentoraControl::FitAllJobFrames() {
    if (m_job_list == nullptr)
        return 1;
    for (int i = 0; i < m_job_list->GetCount(); ++i)
        FitJobFrame(*m_job_list->GetJob(i));
    return 1;
}

int QVgVentoraControl::ClampCustomResolutions(CJob& job) const {
    // With an optical resolution of 1200 the limit is 4800: a slot of 9600 becomes 4800 and one of
    // 300 stays. Only the upper end is checked.
    const int limit = 4 * CScannerModel().GetOpticalResolution(job.IsLensForced());
    int changed = 0;
    for (int i = 0; i < 3; ++i) {
        int* slot = job.GetCustomResDpi().At(i);
        if (*slot > limit) {
            *slot = limit;
            changed = 1;
        }
    }
    return changed;
}

// Centres the chosen size across the area, starts it at 0 from the top and cuts it to the area. An
// id not in the list keeps the area's own width and height.
RECT QVgVentoraControl::PreviewRectForSize(int size_id, const RECT& area) {
    LONG width = area.right - area.left;
    LONG height = area.bottom - area.top;
    switch (size_id) {
    case 32780: width = 3600; height = 6000; break;
    case 32781: width = 4800; height = 6000; break;
    case 32782: width = 7200; height = 8400; break;
    case 32783: width = 10200; height = 13200; break;
    case 32784: width = 10200; height = 16800; break;
    case 32785: width = 9921; height = 14031; break;
    case 32786: width = 14031; height = 19842; break;
    default: break;
    }
    // For an area from 0 to 10200, id 32781 gives (10200 - 4800) / 2 = 2700, so the rectangle runs
    // from 2700 to 7500. Id 32786 is wider than the area: the shift is -1915, and the cuts below
    // bring the sides back to 0 and 10200.
    const LONG shift = (area.left + area.right - width) / 2;
    RECT rect{shift, 0, shift + width, height};
    rect.left = rect.left > area.left ? rect.left : area.left;
    rect.top = rect.top > area.top ? rect.top : area.top;
    rect.right = rect.right < area.right ? rect.right : area.right;
    rect.bottom = rect.bottom < area.bottom ? rect.bottom : area.bottom;
    return rect;
}

void QVgVentoraControl::LoadJobList(const std::string& file, BOOL replace) {
    if (m_job_list == nullptr)
        return;
    std::vector<int> warnings;
    std::vector<std::unique_ptr<CJob>> jobs = ReadJobListFile(file, &warnings);
    for (const int warning : warnings)
        ShowWarning(warning);
    // One batch counts its jobs in a byte: a list never grows past that,
    // whatever count the file claims.
    const size_t room = static_cast<size_t>(kMaxBatchJobs) -
                        (replace ? 0 : static_cast<size_t>(std::min(m_job_list->GetCount(), kMaxBatchJobs)));
    // Appending to a list of 250 leaves room for 5 jobs, replacing leaves 255; surplus jobs at the
    // end of the file are dropped. The min in the sum keeps the unsigned subtraction from wrapping
    // if the list is already longer.
    if (jobs.size() > room)
        jobs.resize(room);
    // The job list window follows the list: its items go before the jobs
    // they show are deleted, and each loaded job gets one.
    JobListWindowCalls* window = m_child_windows.job_list;
    // Entries can be null, so a non-empty result may still hold no job; in that case the window
    // keeps its items.
    const bool loads_any = std::any_of(jobs.begin(), jobs.end(), [](const auto& job) { return job != nullptr; });
    if (window != nullptr && replace && loads_any)
        window->RemoveAllJobs();
    const int added = AddLoadedJobs(*m_job_list, std::move(jobs), replace, *this);
    // The new jobs are the last ones of the list: with 7 jobs of which 3 were added, indexes 4 to
    // 6 get items.
    if (window != nullptr)
        for (int i = m_job_list->GetCount() - added; i < m_job_list->GetCount(); ++i)
            window->AddJob(*m_job_list->GetJob(i));
}

// Takes the first entry of the scanner list and tries to open it. Each way out hands the list back
// to the chooser and settles m_scanner_open, and each failure gets its own message.
void QVgVentoraControl::FindFirstScanner() {
    m_scanner_filter = ScannerListFilter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    const int result = m_chooser.GetScannerList(&m_scanner_filter, &list, &count, 0);
    // Changed in the list itself, before the entry is copied, so the chosen record carries the new
    // connection type.
    if (list != nullptr && count > 0 && UsbRecordGoesAsFireWire(list[0]))
        list[0].ConnectionType = QV_CONNECTION_IEEE1394;

    if (result != 0) {
        m_chooser.ReleaseScannerList(&list);
        m_scanner_open = false;
        ReportStatus(result);
        return;
    }
    if (count <= 0 || list == nullptr) {
        m_chooser.ReleaseScannerList(&list);
        m_scanner_open = false;
        ShowWarning(text::kTextDlgSetupNoScanner);
        return;
    }
    // Copied into a member because the list is released a few lines down, while the model is given
    // a pointer to the record.
    m_chosen_scanner = list[0];
    CScannerModel model;
    model.SetChosenScanner(&m_chosen_scanner);
    model.SetScannerChosen(TRUE);
    m_chooser.ReleaseScannerList(&list);

    // A second open searches again; the model lets the first scanner go
    // before it opens the new one. Why it cannot is shown here.
    int failure = status::kOk;
    if (!model.OpenChosenScanner(&failure) && failure != status::kOk)
        ShowEngineStatus(failure);
    // The model is asked again rather than trusting the result above, so the flag that guards the
    // later release matches the model's state.
    m_scanner_open = model.IsOpen() != 0;
}

// The windows are disabled before the host is asked to close the source. The result of the unlink
// is ignored, since the transfer file need not exist.
void QVgVentoraControl::OnExit() {
    EnableAll(FALSE);
    ::unlink(TransferFilePath().c_str());
    twain::CScannerSource* source = GetScannerSource();
    if (source != nullptr)
        source->NotifyCloseDsRequest();
}

// The two private messages bring notices to the thread that owns the window and end here with 0; a
// source notice without an open source is dropped. For commands the low 16 bits of wparam are the
// id, and DispatchCommand is asked only when OnValueCommand did not take it.
LRESULT QVgVentoraControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kWmSourceNotify) {
        twain::CScannerSource* source = GetScannerSource();
        if (source != nullptr)
            source->NotifyXferReady();
        return 0;
    }
    if (message == control::kWmPreviewEvent) {
        OnPreviewEvent(wparam, lparam);
        return 0;
    }
    // A handled command answers 1, so a sender can tell it was taken. The
    // commands that carry a value have it in lparam.
    if (message == WM_COMMAND && (OnValueCommand(static_cast<UINT>(wparam & 0xFFFF), static_cast<int>(lparam)) ||
                                  DispatchCommand(static_cast<UINT>(wparam & 0xFFFF))))
        return 1;
    // Commands that neither handler took also come here for the default handling.
    return platform::CFrameWnd::WindowProc(message, wparam, lparam);
}
