// CScannerSettingsDlg: the modeless dialog in which the user edits what the
// sharing program keeps in its three data files, on three tabbed pages
// (General, Sharing, Manage). OK and Apply write the files; Cancel and the
// close box read them again, which throws away what was changed since.
#pragma once

#include <string>

#include "interfaces/scanner_list.h"
#include "netshare/loc_text.h"
#include "netshare/ui/settings_pages.h"
#include "netshare/ui/settings_tab_ctrl.h"
#include "netshare/ui/ui_links.h"
#include "platform/ui/dialog.h"

namespace netshare {

class CScannerSettingsDlg : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 102;
    enum StartPage : int { kStartGeneral = 0, kStartSharing = 1, kStartManage = 3 };
    enum ControlId : int { kIdApply = 1000, kIdTabs = 1001 };

    explicit CScannerSettingsDlg(platform::CWnd* parent);
    ~CScannerSettingsDlg() override;

    void set_links(const UiLinks& links);
    void SetStartPage(int index) { m_start_page = index; }
    void SetTabsFree(int flag) { m_tab.set_free(flag != 0); }
    // An index into the scanner array, checked at each use.
    void SetCurrentScanner(int index);
    void SetListingRecord(const ScannerListRecord& record);

    // Shows the start page of an existing window and returns 0; otherwise
    // creates the window as a child of parent and returns 1 (the caller
    // shows it).
    int ShowOrCreate(UINT templateId, platform::CWnd* parent);

    int current_scanner() const { return m_current_scanner; }
    int start_page() const { return m_start_page; }
    CSettingsTabCtrl& tabs() { return m_tab; }
    SettingsPages& pages() { return m_pages; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnDestroy() override;

private:
    // Writes the three files; false (and said, with the file's name) when
    // one of them cannot be written.
    bool write_all();
    // Reads the three files again; a file that cannot be read gives its
    // array what the program's start gives it.
    void read_all();
    void show_page(int tab);
    void close_window();

    CSettingsTabCtrl m_tab;
    SettingsPages m_pages;
    CLocText m_texts;
    UiLinks m_links;
    int m_start_page = 0;
    int m_current_scanner = -1;
    HICON m_icon = nullptr;
};

}  // namespace netshare
