// Enable: with a user interface the four windows of the data source are laid
// out and created; without one the current job is prepared for an
// unattended scan and started at once. The control panel and the job list
// window are whole; the others are plain top-level windows with their
// titles, styles and places, their contents still to come.
#include "source/control/ventora_control.h"

#include <algorithm>

#include "platform/ui/gdi.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "source/control/frame_close.h"
#include "source/control/ipm_library.h"
#include "source/control/control_panel.h"
#include "source/views/wnd_prev.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source/views/preview_frame_rules.h"

namespace {

// The base sizes in LayOutWindows are meant for this screen size, where the preview's growth
// factor is exactly 1.
constexpr int kReferenceWidth = 800;
constexpr int kReferenceHeight = 600;

// A reversed rectangle counts as empty too, and so does one that is still all zero.
bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// This is a client area at the origin, which with_caption then grows to the outer window size.
RECT sized(int width, int height) { return RECT{0, 0, width, height}; }

// Grown by a caption and moved to the origin.
RECT with_caption(RECT rect, BOOL menu) {
    // The adjustment pushes left and top below zero, so the result is rebuilt from its width and
    // height alone. With menu set, room for one menu line is added as well.
    platform::AdjustWindowRectEx(&rect, WS_CAPTION, menu, 1);
    return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top};
}

// The size is kept and only the corner changes, so a rectangle that was already placed can be
// moved again.
RECT moved(const RECT& rect, LONG x, LONG y) {
    return RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
}

}  // namespace

// Window rectangles for a screen of the given size, after the stored ones.
QVgVentoraControl::WindowLayout QVgVentoraControl::LayOutWindows(int screen_width, int screen_height) const {
    // These are client sizes. On a screen of 1024 by 768 they become 360 * 1024 / 800 = 460 and
    // 470 * 768 / 600 = 601, rounded down; multiplying before dividing keeps the integer division
    // from losing the fraction.
    int preview_width = 360;
    int preview_height = 470;
    // The width alone decides whether both sizes grow, so up to 800 pixels wide the base sizes
    // hold whatever the height.
    if (screen_width > kReferenceWidth) {
        preview_width = 360 * screen_width / kReferenceWidth;
        preview_height = 470 * screen_height / kReferenceHeight;
    }
    WindowLayout layout;
    // Only the preview carries a menu, so it is the one window that gets room for a menu line.
    layout.preview = with_caption(sized(preview_width, preview_height), TRUE);
    layout.control = with_caption(sized(233, 340), FALSE);
    layout.job_list = with_caption(sized(377, 180), FALSE);
    layout.info = with_caption(sized(100, 245), FALSE);

    // The default places follow from each other: the control panel stands right of the preview,
    // the info window right of the panel, and the job list below the panel. Each step needs the
    // outer size and place of the one before it.
    const LONG preview_right = layout.preview.right;
    layout.control = moved(layout.control, preview_right, 0);
    LONG info_left = layout.control.right;
    const LONG info_width = layout.info.right - layout.info.left;
    // A window that would cross the screen's edge is pulled back until it ends there, even if it
    // then covers a neighbour. The job list is treated the same way at the bottom edge.
    if (info_left + info_width > screen_width)
        info_left = screen_width - info_width;
    layout.info = moved(layout.info, info_left, 0);
    LONG job_top = layout.control.bottom;
    const LONG job_height = layout.job_list.bottom - layout.job_list.top;
    if (job_top + job_height > screen_height)
        job_top = screen_height - job_height;
    layout.job_list = moved(layout.job_list, preview_right, job_top);

    // Only the corner of a stored rectangle is used here; the size stays the computed one. An
    // empty rectangle, a top of -1 or a corner outside the screen leaves the default place
    // standing.
    auto stored_place = [&](RECT& target, const RECT& stored) {
        if (is_empty(stored) || stored.top == -1)
            return;
        if (stored.left >= 0 && stored.top >= 0 && stored.left < screen_width && stored.top < screen_height)
            target = moved(target, stored.left, stored.top);
    };
    stored_place(layout.control, m_control_rect);
    stored_place(layout.job_list, m_job_list_rect);
    stored_place(layout.info, m_pixel_info_rect);

    // The preview may also keep its stored size, but only if that is at least the computed size in
    // both directions. Otherwise just its place is taken over.
    const RECT& stored = m_preview_window_rect;
    if (!is_empty(stored)) {
        const LONG width = layout.preview.right - layout.preview.left;
        const LONG height = layout.preview.bottom - layout.preview.top;
        const LONG stored_width = stored.right - stored.left;
        const LONG stored_height = stored.bottom - stored.top;
        if (stored_width >= width && stored_height >= height) {
            layout.preview = stored;
            // A corner within 50 pixels of the right or bottom edge would leave too little to
            // grab, so the window is moved back to end at the screen's edges. With a screen 1024
            // wide, a stored left of 990 and a width of 500, the new left is 524. A window larger
            // than the screen starts at 0.
            if (stored.left + 50 >= screen_width || stored.top + 50 >= screen_height)
                layout.preview = moved(stored, std::max<LONG>(0, screen_width - stored_width),
                                       std::max<LONG>(0, screen_height - stored_height));
        } else {
            // The inner maximum keeps the upper bound from falling below 0 when the window is
            // larger than the screen; std::clamp requires its bounds in order.
            const LONG x = std::clamp<LONG>(stored.left, 0, std::max<LONG>(0, screen_width - width));
            const LONG y = std::clamp<LONG>(stored.top, 0, std::max<LONG>(0, screen_height - height));
            layout.preview = moved(layout.preview, x, y);
        }
    }
    return layout;
}

// The result is that of StartScan when no interface is asked for, and 1 once the windows have been
// set up.
BOOL QVgVentoraControl::Enable(BOOL show_ui, platform::CWnd*) {
    m_windows_exist = show_ui;
    CJob* job = GetCurrentJob();
    if (show_ui == 0) {
        if (job != nullptr) {
            // All adjustments to the job come before BuildScanJob, so that the scan record is
            // built from the changed settings. A missing job skips them, but StartScan is called
            // all the same.
            job->SetScanToFile(0);
            if (job->IsLabMode())
                job->SetScanMode(job_ids::kModeRgb);
            if (job->IsLensForced())
                job->SetLensControl(job_ids::kLensAuto);
            twain::CScannerSource* source = GetScannerSource();
            // For this host a line-art job is inverted and taken from the flatbed, whatever the
            // job held before.
            if (source != nullptr && source->GetHostKind() == twain::kHostOmniPage && job->IsLineArtMode()) {
                job->SetImageInvert(1);
                job->SetOriginal(job_ids::kFlatbed);
            }
            job->BuildScanJob(0);
        }
        // The operator type is set before the scan starts, so StartScan already runs with it.
        m_operator_type = kOperatorFullControl;
        return StartScan();
    }

    twain::CScannerSource* source = GetScannerSource();
    const bool dururazi = source != nullptr && source->GetHostKind() == twain::kHostDururazi;
    // Scanning to file survives only for this one host, or for a job in Lab or 256-colour mode; in
    // other cases an enable switches it off.
    if (job != nullptr && !dururazi && !job->IsLabMode() && !job->Is256ColorMode())
        job->SetScanToFile(0);

    const int screen_width = platform::GetSystemMetrics(SM_CXSCREEN);
    const int screen_height = platform::GetSystemMetrics(SM_CYSCREEN);
    const WindowLayout layout = LayOutWindows(screen_width, screen_height);
    // The preview's outer size, caption and borders included, is kept in the control.
    m_window_width = layout.preview.right - layout.preview.left;
    m_window_height = layout.preview.bottom - layout.preview.top;

    CLocalizer texts;
    const LPCSTR window_class = platform::AfxRegisterWndClass(0);
    auto create = [&](const RECT& rect, int title_id, DWORD style) {
        // The titles share the menus' texts, whose access-key marks a
        // caption does not show.
        const std::string title = views::without_mnemonics(texts.GetText(title_id));
        return platform::CreateWindowExA(0, window_class, title.c_str(), style, rect.left, rect.top,
                                         rect.right - rect.left, rect.bottom - rect.top, GetSafeHwnd(),
                                         nullptr, nullptr, nullptr);
    };
    // Windows left over from an earlier enable, possibly only hidden, go first; otherwise the new
    // handles would overwrite the old ones and leave those windows behind.
    DestroyChildWindows();
    // An opener that was set earlier stays in force; this one is only the default. It captures
    // this control, so it must not be called after the control is gone.
    if (!m_proof_opener)
        SetProofOpener([this](const ProofRequest& request) { return OpenProofWindow(request); });
    create_preview_frame(layout.preview);
    create_control_panel(layout.control);
    create_job_list_window(layout.job_list);
    // This window has no object of its own, only the handle, which DestroyChildWindows destroys
    // directly.
    m_info_window = create(layout.info, text::kTextMenuInfo, WS_POPUP | WS_VISIBLE | WS_CAPTION);

    LoadJobList(GetIniPath(FALSE), FALSE);
    if (m_job_list != nullptr) {
        // Loaded jobs may not suit the present scanner, so each one is fitted in place before the
        // windows are settled.
        for (int i = 0; i < m_job_list->GetCount(); ++i) {
            CJob& each = *m_job_list->GetJob(i);
            FitJobFrame(each);
            ClampCustomResolutions(each);
            FixScanMode(each);
        }
    }
    SettleEnabledWindows();
    // Messages waiting from the creation of the windows are handled before the host gets control
    // back.
    platform::PumpMessages();
    return 1;
}

// This may be called with no windows, or with some already gone: null pointers and dead handles
// are passed over, and all four handles end up null.
void QVgVentoraControl::DestroyChildWindows() {
    destroy_job_list_window();
    // The panel's object owns its window and controls.
    m_panel.reset();
    m_control_panel = nullptr;
    // So does the preview frame's; the refreshes stop reaching it first.
    if (m_prev != nullptr && m_child_windows.preview_frame == m_prev.get())
        m_child_windows.preview_frame = nullptr;
    m_prev.reset();
    m_preview_frame = nullptr;
    // The panel and the preview frame are already null here, so the loop destroys only what no
    // object has taken down.
    for (HWND* window : {&m_preview_frame, &m_control_panel, &m_job_list_window, &m_info_window}) {
        if (*window != nullptr && platform::IsWindow(*window))
            platform::DestroyWindow(*window);
        *window = nullptr;
    }
}

// The windows are only hidden: they stay until the data source is unloaded
// or the next enable makes them anew, so a host that disables and enables
// again never sees them built twice at once.
BOOL QVgVentoraControl::HideUserInterface() {
    // The flag drops although the handles stay valid, so it says whether the interface is enabled,
    // not whether windows were ever created.
    m_windows_exist = 0;
    for (HWND window : {m_control_panel, m_preview_frame, m_job_list_window, m_info_window}) {
        if (window != nullptr && platform::IsWindow(window))
            platform::ShowWindow(window, SW_HIDE);
    }
    // One close for each disable; the library unloads itself once its use
    // count falls below zero.
    separation_library().Command(ipm_library::kClose);
    return 1;
}

// The font is created at the first call and the same handle is returned afterwards. The panel
// receives this handle through its links, so it must stay valid as long as the panel uses it.
HFONT QVgVentoraControl::GetFont() {
    if (m_dialog_font == nullptr) {
        LOGFONTA face{};
        CLocalizer().GetDialogFont(&face);
        m_dialog_font = platform::CreateFontIndirectA(&face);
    }
    return m_dialog_font;
}

// The command numbers are menu commands for the panel, the job list and the info window. A hidden
// window gives FALSE just like one that was never created, and so does an unknown command.
BOOL QVgVentoraControl::IsWindowShown(UINT command) {
    HWND window = nullptr;
    switch (command) {
    case 32851:
        window = m_control_panel;
        break;
    case 32852:
        window = m_job_list_window;
        break;
    case 32853:
        window = m_info_window;
        break;
    default:
        return FALSE;
    }
    return window != nullptr && platform::IsWindow(window) && platform::IsWindowVisible(window) ? TRUE : FALSE;
}

void QVgVentoraControl::create_preview_frame(const RECT& rect) {
    const std::string title = views::without_mnemonics(CLocalizer().GetText(text::kTextMenuShortcutPreviewWnd));
    m_prev = std::make_unique<CWndPrev>(this, title);
    const DWORD style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU |
                        WS_THICKFRAME | WS_MAXIMIZEBOX;
    // If the window cannot be created, the object goes as well, so m_prev and m_preview_frame are
    // either both set or both null.
    if (!m_prev->CreatePreviewFrame(rect, style)) {
        m_prev.reset();
        m_preview_frame = nullptr;
        return;
    }
    m_preview_frame = m_prev->GetSafeHwnd();
    // The frame is registered for refreshes only once its window exists. DestroyChildWindows
    // withdraws this pointer before it frees the object.
    m_child_windows.preview_frame = m_prev.get();
    forget_sent_to_windows();
}

void QVgVentoraControl::create_control_panel(const RECT& rect) {
    // The two lambdas ask the control each time they are called, so a later change of model or
    // operator type is seen. They hold its address, which means the panel must not outlive the
    // control.
    QWndControl::Links links;
    links.dialog_font = GetFont();
    links.tooltip = GetToolTip();
    links.ipm_host_mode = m_ipm_host_mode;
    links.high_density_model = [this] { return IsHighDensityModel() != 0; };
    links.operator_mode = [this] { return GetOperatorType(); };
    m_panel = std::make_unique<QWndControl>();
    if (!m_panel->CreatePanel(rect, this, std::move(links))) {
        m_panel.reset();
        m_control_panel = nullptr;
        return;
    }
    m_control_panel = m_panel->GetSafeHwnd();
    // The operator mode is applied only after creation has succeeded, since it acts on a panel
    // that must already exist.
    m_panel->SetOperatorMode(GetOperatorType());
}
