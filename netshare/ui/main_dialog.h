// CMainDialog: the sharing program's main window. It lists the scanners of
// this machine (again every 5 seconds while shown), says which one a remote
// client uses, carries the Share all switch, shows the running transfer and
// opens the settings dialog. The tray frame owns it; its window is made at
// the first Open and only hidden when closed.
#pragma once

#include <string>
#include <vector>

#include "interfaces/scanner_list.h"
#include "netshare/loc_text.h"
#include "netshare/progress_display.h"
#include "netshare/ui/settings_dialog.h"
#include "netshare/ui/ui_links.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_wrappers.h"

namespace netshare {

class CMainDialog : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 167;
    static constexpr UINT_PTR kRefreshTimer = 4096;
    static constexpr UINT kRefreshPeriodMs = 5000;
    enum ControlId : int {
        kIdSetting = 1096,
        kIdShareAll = 1094,
        kIdScannerList = 1097,
        kIdImageSize = 1098,
        kIdRemaining = 1099,
        kIdProgress = 1100,
        kIdListTitle = 1101,
        kIdGroup = 1102,
        kIdUserLabel = 1103,
        kIdDurationLabel = 1104,
        kIdSizeLabel = 1105,
        kIdUser = 1106,
    };

    explicit CMainDialog(platform::CWnd* parent);
    ~CMainDialog() override;

    void set_links(const UiLinks& links);

    // Brings an existing window to the front (the refresh timer restarted)
    // and returns 0; otherwise creates the window and returns 1, and the
    // caller shows it.
    int ShowOrCreate(UINT templateId, platform::CWnd* parent);

    void RefreshScannerList();

    // The display updates the server posted, applied on this thread.
    void apply_progress(const ProgressTexts& texts);
    void apply_row_status(int scanner_index, bool busy);

    CScannerSettingsDlg& settings() { return m_settings; }
    // The listing of the last refresh, in listing order.
    const std::vector<ScannerListRecord>& listing() const { return m_listing; }
    void set_tray_menu(HMENU menu) { m_tray_menu = menu; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;

private:
    void set_texts();
    void OnScannerSelected();
    void OnSetting();
    void OnShareAll();
    void hide();
    void message(const std::string& text);
    std::string text(int id) const { return m_texts.text(id); }

    CScannerSettingsDlg m_settings;
    CLocText m_texts;
    UiLinks m_links;
    platform::CListCtrl m_list;
    std::vector<ScannerListRecord> m_listing;
    HMENU m_tray_menu = nullptr;
};

}  // namespace netshare
