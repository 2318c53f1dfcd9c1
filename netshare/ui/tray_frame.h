// CMainFrame: the sharing program's hidden frame. It owns the tray icon and
// its menu, the main window object and the link to the scan server's
// display, starts the service's threads when it is created, and carries
// out Open, Manage and Exit. The server's threads reach it only through
// the display relay's posted notice.
#pragma once

#include <atomic>
#include <memory>

#include "netshare/loc_text.h"
#include "netshare/netshare_service.h"
#include "netshare/ui/display_relay.h"
#include "netshare/ui/main_dialog.h"
#include "platform/ui/afx.h"
#include "platform/ui/notify_icon.h"

namespace netshare {

class CMainFrame : public platform::CFrameWnd {
public:
    static constexpr UINT kTrayMessage = 4000;
    static constexpr UINT kTrayIconId = 0;
    static constexpr UINT kDisplayMessage = WM_APP + 37;
    enum Command : UINT { kCommandOpen = 32774, kCommandManage = 32775, kCommandExit = 32776 };

    explicit CMainFrame(NetShareService& service);
    ~CMainFrame() override;

    // Makes the hidden frame; its creation adds the tray icon and starts
    // the service. FALSE when the window cannot be made.
    BOOL create_hidden();

    void OnOpen();
    void OnManage();
    void OnExit();
    void OnTrayNotify(UINT mouse_message);

    // Set once Exit has run: the frame is gone and the loop may end.
    bool exited() const { return m_exited; }
    CMainDialog& main_window() { return m_main; }
    bool exit_allowed() const { return m_exit_allowed.load(); }
    const std::shared_ptr<DisplayRelay>& relay() const { return m_relay; }

protected:
    int OnCreate(platform::LPCREATESTRUCT cs) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    void add_tray_icon();
    void remove_tray_icon();
    void apply_display();
    std::string GetMenuText(int id) const;

    NetShareService& m_service;
    platform::CWnd m_view;  // offered each command first; no window
    CMainDialog m_main;
    CLocText m_texts;
    platform::NOTIFYICONDATAA m_tray{};
    std::shared_ptr<DisplayRelay> m_relay = std::make_shared<DisplayRelay>();
    // Cleared at Exit, before the service stops the server: after that no
    // progress call reaches it.
    std::atomic<CScanServer*> m_server{nullptr};
    std::atomic<bool> m_exit_allowed{true};
    bool m_tray_added = false;
    bool m_exited = false;
};

}  // namespace netshare
