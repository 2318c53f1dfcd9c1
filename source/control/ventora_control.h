// The data source's central control window: hidden, one per process, the
// object through which the TWAIN layer and every window reach the jobs, the
// scan queue, the preferences and the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "interfaces/image_library.h"
#include "interfaces/scanner_list.h"
#include "platform/ui/afx.h"
#include "source/control/chooser_interface.h"
#include "source/control/child_window_calls.h"
#include "source/control/control_window_calls.h"
#include "source/control/deferred_module_calls.h"
#include "source/control/engine_interface.h"
#include "source/control/proof_request.h"
#include "source/control/separation_library_calls.h"
#include "source/control/scan_batch_run.h"
#include "source/control/setting_dialog_calls.h"
#include "source/jobs/film_frames.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job_list.h"
#include "source/jobs/job_persistence.h"
#include "source/jobs/scan_queue.h"
#include "source/twain/shell/preferences.h"
#include "source/twain/shell/shell_services.h"

class CDlgStatu;
class CWndAbout;
class CWndPrev;
class QWndControl;
class MatchProfiles;

class QVgVentoraControl : public platform::CFrameWnd,
                          public QPreferences,
                          public ControlWindowCallsBase,
                          private JobRules {
    friend class ControlChooserHost;

public:
    QVgVentoraControl();
    ~QVgVentoraControl() override;

    // MSG_OPENDS: texts, engine, first scanner, scan queue, operating mode.
    BOOL InitControl();
    // MSG_ENABLEDS.
    BOOL Enable(BOOL show_ui, platform::CWnd* owner);
    // MSG_DISABLEDS.
    BOOL HideUserInterface();
    BOOL PreTranslateMessage(MSG* message) override;

    CScanQueue* GetScanQueue() { return m_scan_queue.get(); }
    CJobList* GetJobList() override { return m_job_list.get(); }
    // The job list's current job; null without a list.
    CJob* GetCurrentJob() const override { return m_job_list != nullptr ? m_job_list->GetCurrent() : nullptr; }

    // What the windows call of the control window (ControlWindowCallsBase).
    // The child windows' own classes come later: until then their accessors
    // answer null and the refreshes reach them through child_window_calls.h.
    CWndPrev* GetPreviewFrame() override { return m_prev.get(); }
    CWndInfo* GetInfoWindow() override { return nullptr; }
    CWndJob* GetJobListWindow() override { return nullptr; }
    CWndProof* GetProofWindow() override { return m_proof_window.get(); }
    HFONT GetFont() override;
    QVgToolTip* GetToolTip() override { return nullptr; }
    // The views read the preferences from this window, which holds them.
    QPreferences* GetPreferences() override { return this; }
    // 32851 the control panel, 32852 the job list, 32853 the information
    // window: whether its window exists and is visible.
    BOOL IsWindowShown(UINT command) override;
    // Sliders, edit fields and the job list: 20000-20002, 20010-20012,
    // 20200, 32788. 1 when handled.
    BOOL OnValueCommand(UINT id, int value) override;
    // The frame editor: 6226 moving, 6227 placed, 32800 new frame.
    BOOL OnFrameRectCommand(UINT id, const RECT& rect) override;
    // The frame editor: 6228 rotating, 6229 rotation done.
    BOOL OnFrameAngleCommand(UINT id, float degrees) override;
    // 6229 scale settings, 20001 and 20002 the pickers' five values.
    BOOL OnDataCommand(UINT id, void* data) override;
    void EnableAll(BOOL enable) override;
    // Every child window to the current job and the preferences; 1: the
    // job-related part only.
    void UpdateAll(BOOL job_only) override;
    void UpdateScalePanel(BOOL force) override;
    // The preview rendered again with the current job's tone settings.
    void ReprocessPreview(BOOL force) override;
    void TranslateMenu(HMENU menu) override;
    // Fits a popup button's menu to the scanner, the job and the mode.
    void PreparePopupMenu(int control_id, HMENU menu) override;
    // The preview frame window's reads: the default preview window size of
    // the last enable, the open scanner, a running preview or batch.
    SIZE GetDefaultWindowSize() override { return SIZE{m_window_width, m_window_height}; }
    BOOL ScannerOpen() override { return m_scanner_open ? TRUE : FALSE; }
    BOOL PreviewRunning() override { return IsPreviewRunning(); }
    BOOL ScanRunning() override { return IsScanning(); }
    // Full Control's starting levels for the current job's original.
    void ResetFullControlLevels();
    // Automatic levels of one job from the preview; 1 when computed.
    int AutoAdjustJob(CJob& job);
    // Automatic levels of every job (1) or the current one (0).
    void AutoAdjustJobs(BOOL all);
    // The first text id of a menu command, 0 for none.
    static int MenuTextIdFromCommand(int command);
    // The caption text id of a popup by its first command, 0 for none.
    static int PopupTextIdFromFirstCommand(int command);

    // The refreshes of the child windows that UpdateAll runs in order; each
    // does nothing for a window that does not exist (child_refresh.cpp).
    void RefreshToolSelection();
    void RefreshFilterPopup();
    void RefreshChannelPopup();
    void RefreshHighlightValue();
    void RefreshShadowValue();
    void RefreshGammaValue();
    // Line art: the brightness; otherwise the highlight, shadow and gamma.
    void RefreshLevelValues();
    void RefreshTransformButtons();
    // The information window shows the job's frame, the job list its item.
    void RefreshJobInfo();
    void RefreshDocumentArea();
    void RefreshOperatorMode();
    void RepaintOriginalPopup();
    void RefreshPreviewDpi();
    void RedrawPreviewRect();
    void RefreshPrinterProfilePopup();
    void RefreshHolderMode();
    void RefreshCustomResolutionItems();
    void RefreshRulers();
    // One frame's outline, turned by degrees (whole degrees, cut).
    void RedrawFrame(const RECT& frame, float degrees);
    // 1: every job's frame; 0: the current job's with its rotation.
    void RedrawFrames(BOOL all);
    void RefreshScanModeDisplay();
    void RefreshScanType();
    void RefreshViewUnit();
    void RefreshJobListButtons();
    // The line-art brightness into the panel's first field and slider.
    void ShowBrightnessValue();
    void UpdateDescreenControl();
    // Separation mode, negative job: the job's separation preset; an
    // inverted job gets its tone settings back and its record rebuilt.
    void ApplyIpmPreset();
    // The scanner control panel; null before Enable and after the windows go.
    QWndControl* GetControlPanel() { return m_panel.get(); }
    // The current job to the defaults of the operator mode, record rebuilt.
    void PrepareCurrentJob();
    // Reset Settings: the operator mode's defaults, no file read.
    void ResetCurrentJob() { PrepareCurrentJob(); }

    // Job rules of the operator mode and the scanner.
    BOOL IsOriginalAllowed(int original) const;
    BOOL IsScanModeAllowed(int mode) const;
    int FixOriginal(CJob& job) const;
    int FixScanMode(CJob& job) const;
    int FitJobFrame(CJob& job) const;
    // Every job's frame fitted into its scan area, as after the scanner
    // changed; always 1.
    int FitAllJobFrames();
    int ClampCustomResolutions(CJob& job) const;
    static RECT PreviewRectForSize(int size_id, const RECT& area);
    // A job-list file into the job list, replacing or appending.
    void LoadJobList(const std::string& file, BOOL replace);
    QVgEngineInterface* GetEngineInterface() { return &m_engine; }
    const ScannerListRecord& GetChosenScanner() const { return m_chosen_scanner; }
    bool IsScannerOpen() const { return m_scanner_open; }

    BOOL IsBatchScan() const { return m_scan_type == kScanTypeBatch; }
    BOOL IsFullControlMode() const override { return m_operator_type == kOperatorFullControl; }
    BOOL IsIpmMode() const override { return m_operator_type == kOperatorIpm; }
    BOOL IsVentoraMatchMode() const override { return m_operator_type == kOperatorMatch; }
    void SetIpmHostMode(int mode) { m_ipm_host_mode = mode; }
    int GetIpmHostMode() const { return m_ipm_host_mode; }
    // Also set on the engine's threads.
    void SetErrorCode(int code) override { m_error_code = code; }
    int GetErrorCode() const { return m_error_code.load(); }
    bool WindowsExist() const { return m_windows_exist != 0; }

    // The images of the running batch that the host has still to receive
    // (MSG_ENDXFER reports it); scan-to-file jobs never count.
    int GetBatchPendingCount() const { return m_batch_pending.load(); }
    void SetBatchPendingCount(int count) { m_batch_pending = count; }

    // The Scan command: the job list as one engine batch. 1 when the engine
    // took it.
    int StartScan();
    BOOL IsScanning() const { return m_scanning.load() != 0; }
    BOOL IsHighDensityModel() const;
    // The job of the image the host is to receive next: the batch's next
    // host image, else the current job.
    CJob* GetDeliveryJob();
    // An image reached the host.
    void OnImageDelivered();
    // Reset, disable and close: the engine is told to stop its batch or
    // preview, and nothing of the hand-over waits any longer.
    void StopRunningScan();
    // Pumps until the running batch has ended, at most timeout_ms.
    BOOL WaitForBatchEnd(uint64_t timeout_ms);
    // Disable and enable: a batch whose end the engine has reported is
    // finished here, whether or not its posted end has been dispatched;
    // one still ending is waited for, at most timeout_ms. TRUE when no
    // batch is left.
    BOOL FinishEndedBatch(uint64_t timeout_ms);
    // The preferences and the job, into the preferences file.
    void SaveSettings(CJob& job);
    // The one batch header holds the job count in a byte.
    static constexpr int kMaxBatchJobs = 255;

    // The window rectangles of Enable for a screen of this size.
    struct WindowLayout {
        RECT preview, control, job_list, info;
    };
    WindowLayout LayOutWindows(int screen_width, int screen_height) const;
    HWND GetPreviewFrameWindow() const { return m_preview_frame; }
    HWND GetControlPanelWindow() const { return m_control_panel; }
    HWND GetJobListWindowHandle() const { return m_job_list_window; }
    HWND GetInfoWindowHandle() const { return m_info_window; }

    // The preview: 24-bit lines at the preview resolution, filled by the
    // engine's preview notification, turned into the raw preview file when
    // it is done.
    CImageBuffer* GetPreviewImage(int = 0) override { return &m_preview_image; }
    // The status window the engine's notifications drive, made on first
    // use; null when it cannot be made.
    CDlgStatu* GetStatusWindow();
    // From the preview's first band until its end has been handled.
    BOOL IsPreviewRunning() const;
    // The finished preview, on the host's thread: the raw preview file, the
    // image library's look at it, the kept preview and film frames.
    void OnPreviewDone();

    // A command of one of the data source's windows; 1 when handled.
    BOOL DispatchCommand(UINT id) override;

    // Command 32799, "Exit".
    void OnExit();
    // Command 32795: the Preferences dialog; 1 when the user confirmed.
    BOOL OnPreferences();
    // Command 401: the chooser, then every job fitted to the scanner it
    // leaves open. 1 when the chooser was confirmed.
    BOOL RunChooserDialog();
    // Command 32771, "Load Settings": a job-list file from the open-file
    // dialog into the job list; 0 when the dialog was cancelled.
    BOOL LoadSettingsFile();
    // Command 7046: the current job's scan to a file, on or off.
    void ToggleScanToFile();
    // The job's output file exists, or another scan-to-file job of the
    // list writes the same path (compared without regard to case).
    BOOL IsOutputNameTaken(const CJob& job) const;

    // A private message: a notice raised on an engine thread, handed to the
    // host's thread.
    static constexpr UINT kWmSourceNotify = 0x8000 + 0x101;  // WM_APP + 0x101
    static constexpr int kPreviewSizeCustom = 32788;
    static constexpr int kScaleUnitDefault = 32869;
    static constexpr int kFilterUnsharpMedium = 6491;

    // The Preview command: the preview area at the preview resolution as an
    // engine preview of the current job's original in colour. 1 when the
    // engine took it and the empty preview image was made; a refusal leaves
    // the previous preview image and display buffer.
    int StartPreview();

    // The windows this window drives, reached through their call tables;
    // a null table skips its calls.
    const ChildWindows& GetChildWindows() const { return m_child_windows; }
    // A new set of windows has been told nothing yet.
    void SetChildWindows(const ChildWindows& windows) {
        m_child_windows = windows;
        forget_sent_to_windows();
    }
    // The modules not built yet (null: back to the ones that answer 0).
    void SetDeferredModules(DeferredModuleCalls* modules) {
        m_modules = modules != nullptr ? modules : &NoDeferredModules();
    }

    // Job operations. Every job takes the original, the list's jobs their
    // defaults for it; always 1.
    int ApplyOriginalToAllJobs(int original);
    // Separation mode: a job not written as TIFF is, its name's extension
    // replaced by ".tif"; 1 when the job changed.
    int ForceTiffOutput(CJob& job) const;
    int ForceTiffOutputAllJobs();
    // The preview rectangle kept inside the current job's scan area; 1
    // when it changed.
    int SyncPreviewRect();
    // The resolution that gives the preview rectangle about 12 million
    // pixels within the scanner's optical resolution, in hundreds.
    int ComputePreviewDpi() const override;
    // 1 when the stored preview resolution was above that and lowered.
    int LimitPreviewDpi();
    // A locked output size follows the frame's proportions; 1 when locked.
    int SyncScaleToFrame(CJob& job) const;
    // Command 32773: the current job or all jobs into a job-list file
    // picked in the save-file dialog.
    void SaveSettingsFileAs();
    // Command 32774: the current job from the defaults file.
    void LoadDefaultSettings();
    // Command 32775: the current job as the defaults.
    void SaveDefaultSettings();
    // While the windows exist, their places into the preferences; then
    // the preferences into section of file.
    void SaveWindowRects(const std::string& file, const std::string& section);
    static constexpr int kPreviewSizeMaxArea = 32787;

    // WM_TIMER: the work of the one-shot timer id (control_timers.h), on
    // the host's thread, then the default handling.
    void OnTimer(UINT_PTR id) override;

    // Commands that change what is scanned; 1 when handled.
    // 6930: a new preview, unless Ctrl keeps a holder's preview.
    BOOL OnPreviewCommand();
    // 32810 to 32825: the current job's, or every job's, original.
    BOOL OnOriginalCommand(int original);
    // 32826 to 32834: the current job's scan mode.
    BOOL OnScanModeCommand(int mode);
    // 6940 to 6942.
    BOOL OnOperatorModeCommand(int mode);
    // 32804: the current job, when another is left.
    BOOL OnFrameDelete();

    // Separation mode and the operator modes' job set-up (operator_mode.cpp).
    // Separation scan start: the file writer, the program installed and
    // running (started when it is not); FALSE, with its message, when not.
    BOOL CheckSeparationProgram();
    // Host's thread: the hand-off's warnings and its wait's status window.
    void ShowSeparationProgress();
    // --- VentoraMatch (profile_menus.cpp, color_match_setup.cpp)
    // Finds the monitor, colour-space and scanner profiles and builds the
    // two output-profile menus, once while the source is loaded; 1 when
    // the mode can be used.
    int LoadProfileMenus();
    // The job's scan record gets its two profile paths; 1 when it did.
    int SetupJobColorMatch(CJob& job);
    // VentoraMatch with the module open and a preview: the current job set
    // up for matching; 1 when it was.
    int CanColorMatchPreview();
    // 6521 generic CMYK, 6522 generic RGB, 6523 + index an output profile.
    BOOL OnProfileCommand(int id);
    // Every job set up for mode: tone settings reset, then the mode's
    // levels, colour matching or separation preset; records rebuilt and
    // handed to the image library.
    void ApplyOperatorMode(int mode);
    std::string FindScannerProfile(const CProfileInfo& profile) const;
    std::string FindOutputProfile(CProfileInfo profile) const;
    // The output-profile menu of a CMYK or an RGB job; null before the
    // first search.
    HMENU GetOutputProfileMenu(BOOL cmyk);
    HMENU GetPrinterProfileMenu() override;
    static constexpr int kProfileCommandFirst = 6521;
    static constexpr int kProfileCommandLast = 6720;
    // The adjustment and scan-setting dialogs (null: back to the ones that
    // answer Cancel).
    void SetSettingDialogs(SettingDialogCalls* dialogs) {
        m_setting_dialogs = dialogs != nullptr ? dialogs : &NoSettingDialogs();
    }
    // The dialog commands. Each shows its dialog modally over parent; those
    // that answer give 1 when the user confirmed. A cancelled dialog changes
    // no job, preference or record field.
    int CustomDescreenDialog(platform::CWnd* parent);
    int CustomResolutionDialog(platform::CWnd* parent);
    int UnsharpMaskDialog(platform::CWnd* parent);
    void RotateFlipDialog(platform::CWnd* parent);
    // 1: a change that resets every job may go on.
    int ConfirmJobsReset(platform::CWnd* parent);
    void JobInfoDialog(platform::CWnd* parent);
    // A new job with the frame typed in.
    void NewFrameDialog(platform::CWnd* parent);
    // No film frame was found on a holder of holder_kind.
    void NoFrameWarning(int holder_kind, platform::CWnd* parent);
    int PreviewSizeDialog(platform::CWnd* parent);
    int SpecialScanModeDialog(platform::CWnd* parent);
    // The open scanner's information; the texts are the current job's, or
    // the flatbed's without a job.
    void ShowScannerInfo(platform::CWnd* parent);
    ScannerInfoDialogValues ScannerInfoTexts() const;
    // The job's output folder, name and file format; 1 when a name no other
    // scan-to-file job writes was confirmed.
    int ChooseOutputFile(platform::CWnd* parent, CJob& job);
    // Window services and the commands that act on the windows themselves
    // (window_services.cpp, window_commands.cpp).
    // A command of the window rows; -1 for an id that is none of them.
    int DispatchWindowCommand(UINT id);
    // 6880: the current job's invert flag toggled and shown.
    void ToggleImageInvert(CJob& job);
    // --- The enhancement dialog (enhancement_command.cpp). 6881 to 6886:
    // the dialog on the command's page over the current job; 1 after OK.
    int enhancement_command(UINT id);
    // Its steps of the control window (ControlWindowCallsBase).
    void apply_preset_step() override { ApplyIpmPreset(); }
    int setup_job_color_match(CJob& job) override { return SetupJobColorMatch(job); }
    int prepare_color_match_preview() override { return CanColorMatchPreview(); }
    void refresh_current_job_item() override;
    // 6931: the proof of the current frame; 0 when the preview cannot
    // give one.
    BOOL ShowProof();
    // 32808: the preview's rulers shown or hidden.
    void ToggleRulers();
    // The preview frame, or this window when there is none: the usual
    // parent of dialogs.
    platform::CWnd* GetPreviewFrameOrSelf();
    // Stores image as the preview and hands back the previous one, which the
    // caller then owns; the preview image object itself stays in place.
    std::unique_ptr<CImageBuffer> SwapPreviewImage(std::unique_ptr<CImageBuffer> image);
    // The view inside the preview frame; null while it does not exist.
    PreviewViewCalls* GetPreviewView() const { return m_child_windows.preview_view(); }
    // The preview frame's default width and height.
    SIZE GetWindowSize() const { return SIZE{m_window_width, m_window_height}; }
    // Arms one of this window's one-shot timers (control_timers.h).
    void StartTimer(UINT_PTR id, UINT milliseconds) { arm_timer(id, milliseconds); }
    // The job's tone settings as three display tables; compose adds the
    // separation preset's tables in separation mode.
    void BuildDisplayLuts(CJob& job, CLkTable& red, CLkTable& green, CLkTable& blue, int unused, BOOL compose,
                          BOOL ignore_invert);
    // The separation library's processing and scaling of an image; 1 done.
    int IpmProcessImage(uint8_t* data, const BufferFileHeader* header, int first, int second);
    int IpmProcessImageToRect(uint8_t* data, const BufferFileHeader* header, float scale, RECT* rect);
    ScalePanelCalls* GetScalePanel() override { return m_child_windows.scale_panel(); }
    // The separation library's command for the preview frame's probe.
    int IpmLibCommand(int command) override { return static_cast<int>(m_separation->Command(command)); }
    // TranslateMenu with its answer: 1, or 0 at the first popup item that
    // opens no submenu (the items before it are translated).
    static int TranslateMenuItems(HMENU menu);
    // Surplus device entries of the IEEE-1394 branch removed; 0 on a
    // system that keeps none.
    int CleanSbp2Registry();

    // The separation library the image calls and the hiding go through
    // (null: back to the one loaded by name).
    void SetSeparationLibrary(SeparationLibraryCalls* library) {
        m_separation = library != nullptr ? library : &LoadedSeparationLibrary();
    }
    // The job the separation preset's display tables come from, loaded
    // again only when the scan mode or the original changed.
    CJob& LoadFrameJob(const CJob& job);
    CJob* GetFrameJob() { return m_frame_job.get(); }
    // The about window while it shows, else null.
    HWND GetAboutWindow() const;
    // Who opens the proof window for ShowProof; 1 when it opened. Without
    // one no proof is shown.
    void SetProofOpener(std::function<int(const ProofRequest&)> opener) { m_proof_opener = std::move(opener); }

    // The proof window: the opener that makes it (installed when the
    // windows are made, unless a test put its own), and its deletion once
    // it asked to be closed (6934, then timer 108).
    int OpenProofWindow(const ProofRequest& request);
    void DeleteProofWindow();

private:
    int zoom_preview(UINT id);
    int invert_command(UINT id);
    int proof_command(UINT id);
    int duplicate_frame(UINT id);
    int help_command(UINT id);
    int rulers_command(UINT id);
    int about_command(UINT id);
    int toggle_window(UINT id);
    int focus_window(UINT id);
    int size_preview_frame(UINT id);
    // The window a shortcut-menu row names; null for none.
    HWND shortcut_window(UINT command) const;
    struct AboutCloser {
        void operator()(CWndAbout* about) const;
    };
    std::unique_ptr<CWndAbout, AboutCloser> m_about;
    std::function<int(const ProofRequest&)> m_proof_opener;
    struct ProofWindowDeleter {
        void operator()(CWndProof* proof) const;
    };
    std::unique_ptr<CWndProof, ProofWindowDeleter> m_proof_window;
    int proof_closed_command(UINT id);
    SeparationLibraryCalls& separation_library() { return *m_separation; }
    // The open command answered success; the caller closes again.
    bool separation_library_opens();
    SeparationLibraryCalls* m_separation = &LoadedSeparationLibrary();
    std::unique_ptr<CJob> m_frame_job;
    bool m_frame_job_loaded = false;
    int m_frame_job_mode = 0;
    int m_frame_job_original = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

private:
    void FindFirstScanner();
    // Makes the user folder; false, with a message naming it, when it cannot be.
    bool MakeUserFolder();
    void CheckOriginal(CJob& job) override { FixOriginal(job); }
    void CheckFrame(CJob& job) override { FitJobFrame(job); }
    void CheckResolution(CJob& job) override { ClampCustomResolutions(job); }
    void CheckScanMode(CJob& job) override { FixScanMode(job); }
    void ReportStatus(int code);
    void OnBatchEnded(int end_code);
    // The running batch's end, once the engine has reported it; a posted
    // end that comes after the batch was finished is ignored.
    bool FinishBatchIfEnded();
    // A job of the batch has been scanned: it moves on to its next output
    // name, so the next scan never overwrites this one's file.
    void OnJobDone(int position);
    void DestroyChildWindows();
    void OnPreviewEvent(WPARAM code, LPARAM percent);
    void run_timer(UINT_PTR id, CJob* job);
    // Timers 100 to 102: a typed value the job could not take, corrected.
    void FixTypedValue(UINT_PTR id, CJob& job);
    // Timer 103: the preview into the display buffer, rendered with the
    // job's tone settings unless a preview still runs.
    void RenderDisplayBuffer(CJob& job);
    // The jobs of the batch the engine has finished since the last look.
    void CatchUpDoneJobs();
    // Film frames found on the preview by the holder of the current job's
    // original; 1 when the job list became one job per frame.
    int DetectFramesOfOriginal();

    // What the shell's boxes, help, status window and reports use of this
    // window; installed from construction to the end of destruction.
    ShellServices m_shell_services;
    QVgChooserInterface m_chooser;
    QVgEngineInterface m_engine;
    std::unique_ptr<CScanQueue> m_scan_queue;
    std::unique_ptr<CJobList> m_job_list;
    ScannerListRecord m_chosen_scanner{};
    ScannerListFilter m_scanner_filter{};
    bool m_scanner_open = false;
    std::atomic<int> m_error_code{0};
    int m_ipm_host_mode = 3;
    int m_windows_exist = 0;
    std::atomic<int> m_batch_pending{0};
    std::atomic<int> m_scanning{0};
    std::unique_ptr<control::RunningBatch> m_batch;
    // The last batch, kept until the engine can no longer be inside it.
    std::unique_ptr<control::RunningBatch> m_finished_batch;
    std::vector<CScanQueueItem*> m_host_items;
    CImageBuffer m_preview_image;
    std::unique_ptr<CDlgStatu> m_status_window;
    // What film-frame detection reads of this window; installed while the
    // window is open.
    std::unique_ptr<FrameDetectionLinks> m_frame_links;
    HWND m_preview_frame = nullptr;
    HWND m_control_panel = nullptr;
    HWND m_job_list_window = nullptr;
    HWND m_info_window = nullptr;
    ChildWindows m_child_windows;
    DeferredModuleCalls* m_modules = &NoDeferredModules();
    // What timer 103 hands the image library: the display buffer.
    ImageDescriptor m_display_image{};
    // The last steps of an enable with windows (enable_settling.cpp).
    void SettleEnabledWindows();
    // The preview file kept from the last session, when the preferences
    // keep one, back as the preview; the image library told either way.
    void RestoreKeptPreview(CJob& job);
    // The preview area follows the size id inside the current job's area.
    void FollowPreviewSize();
    int m_window_width = 360;
    int m_window_height = 470;

    // The value commands' share (value_commands.cpp) and what the refreshes
    // remember between calls (child_refresh.cpp).
    void auto_off(CJob& job);
    void select_job(int index);
    void arm_timer(UINT_PTR id, UINT delay_ms);
    void mark_preview_made();
    CJob* job_of_command();
    void frame_changed(CJob& job, bool done, UINT rest_ms);
    void create_control_panel(const RECT& rect);
    // The preview frame window at rect, registered as the preview frame the
    // refreshes reach; the plain window of the handle otherwise.
    void create_preview_frame(const RECT& rect);
    std::unique_ptr<CWndPrev> m_prev;
    // What the refreshes remember having sent goes with the windows it was
    // sent to, so that new windows get the area and output size afresh.
    void forget_sent_to_windows() {
        m_sent_to_scale_panel = SentToScalePanel{};
        m_sent_document_area = RECT{0, 0, 0, 0};
    }
    // This window or one of the four it creates.
    bool owns_window(HWND window) const;
    // The preview copied into the display buffer and rendered there with
    // the job's tone settings; false when nothing was rendered.
    bool render_display_buffer(CJob& job);
    std::unique_ptr<QWndControl> m_panel;
    // The window that gets the focus back when the windows are enabled.
    HWND m_focus_window = nullptr;
    // A preview exists in the image library; the destructor lets it go.
    bool m_preview_made = false;
    HFONT m_dialog_font = nullptr;
    struct SentToScalePanel {
        bool first = true;
        CScaleInfo scale;
        int resolution = 0;
        SIZE frame{0, 0};
    } m_sent_to_scale_panel;
    bool m_filter_popup_enabled = true;
    RECT m_sent_document_area{0, 0, 0, 0};

    // The job list window, made at an enable with a user interface and
    // registered as the job list's calls while it lives
    // (job_list_window_setup.cpp).
    struct JobListWindowDeleter {
        void operator()(CWndJob* window) const;
    };
    std::unique_ptr<CWndJob, JobListWindowDeleter> m_job_window;
    // Made with every job of the list as an item.
    void create_job_list_window(const RECT& rect);
    void destroy_job_list_window();
    SettingDialogCalls* m_setting_dialogs = &NoSettingDialogs();
    // The preview frame window, or this window while there is none.
    platform::CWnd* dialog_parent();
    // The dialog commands' share of DispatchCommand: -1 for an id that is
    // not one of them, else the command's result.
    int dispatch_dialog_command(UINT id);
    // Another scan-to-file job of the list writes path (compared without
    // regard to case).
    bool another_job_writes(const CJob& job, const std::string& path) const;
    // VentoraMatch's colour-match object, menus and search results, made
    // on first use; shared so that this header needs no definition of it.
    MatchProfiles& match_profiles();
    std::shared_ptr<MatchProfiles> m_match_profiles;
};
