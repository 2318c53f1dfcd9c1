/*
 * Joins the tray icon, the program's windows and the scan service in one hidden frame.
 * create_hidden makes the window, and OnCreate then connects the display relay, adds the icon,
 * gives the main dialog its links and starts the service last. What the server wants shown arrives
 * as a posted message that WindowProc hands to apply_display; clicks on the icon go to
 * OnTrayNotify, and menu choices come back through OnCommand. OnExit undoes this in order and
 * destroys the frame, after which the message loop ends.
 */
#include "netshare/ui/tray_frame.h"

#include <cstring>
#include <mutex>

#include "netshare/text_ids.h"
#include "netshare/ui/program_icon.h"
#include "platform/ui/input.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace netshare {
namespace {

constexpr int kTextPopupOpen = 7000;
constexpr int kTextPopupManage = 7001;
constexpr int kTextPopupExit = 7002;

}  // namespace

CMainFrame::CMainFrame(NetShareService& service) : m_service(service), m_main(this) {
    SetActiveView(&m_view);
}

CMainFrame::~CMainFrame() {
    // The service's error report shares the relay, which may therefore outlive the frame; without
    // a target it no longer posts to this window.
    m_relay->set_target(nullptr, 0);
    remove_tray_icon();
}

BOOL CMainFrame::create_hidden() {
    // The tip shows the title from the first moment: the texts are there
    // before the window.
    register_program_strings();
    (void)m_texts.Load();
    // A plain class of our own and no client edge: the frame is never seen.
    const char* frame_class = platform::AfxRegisterWndClass(0);
    // Create runs OnCreate before it returns, so on success the icon has been added and the
    // service started. A -1 from OnCreate makes it fail.
    if (!Create(frame_class, m_texts.text(NELOTitle).c_str(), WS_OVERLAPPEDWINDOW, rectDefault))
        return FALSE;
    ShowWindow(SW_HIDE);
    return TRUE;
}

int CMainFrame::OnCreate(platform::LPCREATESTRUCT cs) {
    if (platform::CFrameWnd::OnCreate(cs) == -1)
        return -1;
    SharedState& state = m_service.state();
    m_server = &m_service.server();
    state.exiting = false;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.selected_scanner_id.clear();
    }
    // The relay gets its window before the server gets the sink, so the first thing to be shown
    // already has somewhere to go.
    m_relay->set_target(GetSafeHwnd(), kDisplayMessage);
    m_service.server().set_display(m_relay->sink());
    // The lambda keeps its own reference to the relay and does not capture the frame, so an error
    // reported after the frame is gone still finds a live object.
    std::shared_ptr<DisplayRelay> relay = m_relay;
    m_service.set_error_report([relay](const std::string& caption, const std::string& text) {
        relay->post_error(caption, text);
    });
    add_tray_icon();

    UiLinks links;
    links.state = &state;
    links.store = &m_service.store();
    links.exit_allowed = &m_exit_allowed;
    links.module_ids = UsbAs1394Ids{m_service.settings().usb_as_1394_vendor_id,
                                    m_service.settings().usb_as_1394_product_id};
    links.progress = [this](bool show) -> std::optional<ProgressTexts> {
        // The pointer is read once per call, so the test and the use below see the same value even
        // if OnExit clears it in between.
        CScanServer* server = m_server.load();
        if (server == nullptr)
            return std::nullopt;
        return server->progress_texts(show);
    };
    m_main.set_links(links);
    // Loads the three files and starts the discovery and server threads.
    m_service.start();
    return 0;
}

void CMainFrame::add_tray_icon() {
    m_tray = platform::NOTIFYICONDATAA{};
    m_tray.cbSize = 88;  // the record's first form
    m_tray.hWnd = GetSafeHwnd();
    m_tray.uID = kTrayIconId;
    m_tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_tray.uCallbackMessage = kTrayMessage;
    m_tray.hIcon = program_icon();
    const std::string tip = m_texts.text(NELOTitle);
    // The record was zeroed above and the last byte is never written, so a title that is too long
    // is cut and still terminated.
    std::strncpy(m_tray.szTip, tip.c_str(), sizeof m_tray.szTip - 1);
    m_tray_added = platform::Shell_NotifyIconA(NIM_ADD, &m_tray) != FALSE;
}

void CMainFrame::remove_tray_icon() {
    // Both OnExit and the destructor come here; the flag makes the second call do nothing, as it
    // does when the icon was never added.
    if (!m_tray_added)
        return;
    platform::Shell_NotifyIconA(NIM_DELETE, &m_tray);
    m_tray_added = false;
}

std::string CMainFrame::GetMenuText(int id) const {
    // Loads the texts anew for each entry, where m_texts keeps what create_hidden loaded.
    CLocText texts;
    (void)texts.Load();
    return texts.text(id);
}

void CMainFrame::OnTrayNotify(UINT mouse_message) {
    switch (mouse_message) {
    case WM_LBUTTONDBLCLK:
        OnOpen();
        return;
    case WM_RBUTTONDOWN: {
        HMENU menu = platform::CreatePopupMenu();
        platform::AppendMenuA(menu, MF_STRING, kCommandOpen, GetMenuText(kTextPopupOpen).c_str());
        platform::AppendMenuA(menu, MF_STRING, kCommandManage, GetMenuText(kTextPopupManage).c_str());
        if (m_exit_allowed) {
            platform::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            platform::AppendMenuA(menu, MF_STRING, kCommandExit, GetMenuText(kTextPopupExit).c_str());
        }
        m_main.set_tray_menu(menu);
        // Without the foreground window a tray menu would stay open when the user clicks
        // elsewhere.
        SetForegroundWindow();
        POINT at{0, 0};
        platform::GetCursorPos(&at);
        // Returns once the menu has closed. The choice is not returned but sent to this frame as
        // WM_COMMAND, which OnCommand carries out.
        platform::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, GetSafeHwnd(), nullptr);
        // Cleared before the menu is destroyed, so the main dialog keeps no handle to a dead menu.
        m_main.set_tray_menu(nullptr);
        platform::DestroyMenu(menu);
        return;
    }
    case WM_MBUTTONDOWN:
        OnExit();  // whatever the settings dialog says
        return;
    default:
        return;
    }
}

void CMainFrame::OnOpen() {
    if (m_main.ShowOrCreate(CMainDialog::kTemplateId, this) == 1)
        m_main.ShowWindow(SW_SHOW);
}

void CMainFrame::OnManage() {
    CScannerSettingsDlg& settings = m_main.settings();
    // An open dialog keeps its tabs and its page; it only comes to the front.
    if (settings.GetSafeHwnd() == nullptr)
        settings.SetTabsFree(0);
    settings.SetStartPage(CScannerSettingsDlg::kStartManage);
    if (settings.ShowOrCreate(CScannerSettingsDlg::kTemplateId, this) == 1) {
        settings.ShowWindow(SW_SHOW);
        return;
    }
    settings.ShowWindow(SW_SHOW);
    settings.BringWindowToTop();
}

void CMainFrame::OnExit() {
    // Exit can come from the menu, the middle button or a posted stop command, and a second one
    // must not repeat the steps.
    if (m_exited)
        return;
    SharedState& state = m_service.state();
    {
        std::lock_guard<std::mutex> guard(state.lock);
        state.scanners.clear();
    }
    state.exiting = true;
    m_service.responder().Stop();
    remove_tray_icon();
    m_server = nullptr;
    // Set before the window goes, so a command handled during its destruction returns at the top.
    // The message loop tests this flag after each message and needs no quit message.
    m_exited = true;
    DestroyWindow();
}

void CMainFrame::apply_display() {
    // Taken into a local first: a message box runs its own message loop, in which another display
    // notice can enter this function again.
    PendingDisplay pending = m_relay->take();
    for (const StartupError& error : pending.errors)
        platform::MessageBoxA(nullptr, error.text.c_str(), error.caption.c_str(), MB_OK);
    if (m_main.GetSafeHwnd() == nullptr)
        return;  // shown only once the main window exists
    for (const auto& row : pending.rows)
        m_main.apply_row_status(row.first, row.second);
    if (pending.progress)
        m_main.apply_progress(*pending.progress);
}

LRESULT CMainFrame::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kTrayMessage) {
        OnTrayNotify(static_cast<UINT>(lParam));
        return 0;
    }
    if (msg == kDisplayMessage) {
        apply_display();
        return 0;
    }
    return platform::CFrameWnd::WindowProc(msg, wParam, lParam);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The high word is not checked, so a menu choice and the exit command posted on a stop signal
    // take the same path.
    switch (LOWORD(wParam)) {
    case kCommandOpen:
        OnOpen();
        return TRUE;
    case kCommandManage:
        OnManage();
        return TRUE;
    case kCommandExit:
        OnExit();
        return TRUE;
    default:
        return platform::CFrameWnd::OnCommand(wParam, lParam);
    }
}

void CMainFrame::OnDestroy() {
    // The relay is cut off first, so that no further notice is posted to a frame that is being
    // destroyed.
    m_relay->set_target(nullptr, 0);
    if (m_main.GetSafeHwnd() != nullptr)
        m_main.DestroyWindow();
    platform::CFrameWnd::OnDestroy();
}

}  // namespace netshare
