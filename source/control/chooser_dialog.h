// The chooser: a scanner page listing the local or the network scanners and a
// user page with the log-in a sharing server asks for. OK opens the selected
// scanner; a double click opens a scanner just to show its information.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/scanner_list.h"
#include "platform/ui/control_wrappers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_wrappers.h"

// What the chooser needs of the data source.
class ChooserHost {
public:
    virtual ~ChooserHost() = default;
    virtual int GetScannerList(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) = 0;
    virtual int ReleaseScannerList(ScannerListRecord** list) = 0;
    // The record an open takes; the chooser copies a row into it.
    virtual ScannerListRecord& ChosenRecord() = 0;
    // Opens the chosen record, closing the scanner open before; a failure is
    // reported to the user here. 1 when it is open.
    virtual int OpenChosenScanner() = 0;
    virtual void CloseScanner() = 0;
    virtual void ShowScannerInformation(platform::CWnd* parent) = 0;
    virtual std::string PreferencesPath() = 0;
    virtual std::string PreferencesSection() = 0;
};

class QVgDlgChooser;

class QVgChooser : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 404;
    QVgChooser(QVgDlgChooser& owner, ChooserHost& host, platform::CWnd* parent);

    BOOL OnInitDialog() override;
    void FillList();
    void RefreshList();
    void OnShowNetwork();
    void OnListClick(int row);
    void OnListDoubleClick(int row);
    int16_t GetScannerCount() const { return m_count; }
    int OpenSelectedScanner();
    BOOL PreTranslateMessage(MSG* msg) override;
    uint16_t GetCurrentIndex() const { return m_current; }
    bool ShowsNetwork() const { return m_show_network != 0; }
    // The pages close with the chooser, never by their own keys.
    void OnOK() override {}
    void OnCancel() override {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    // Copies the row into the chosen record and opens it with the user
    // page's log-in attached for the time of the open. 1 when open.
    int open_row(int row);

    QVgDlgChooser& m_owner;
    ChooserHost& m_host;
    uint16_t m_current = 0;
    ScannerListFilter m_filter{};
    int16_t m_count = 0;
    ScannerListRecord* m_list = nullptr;
    platform::CListCtrl m_list_view;
    platform::CImageList m_images;
    int m_show_network = 0;
};

class QVgUserInfo : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 405;
    QVgUserInfo(QVgDlgChooser& owner, ChooserHost& host, platform::CWnd* parent);
    ~QVgUserInfo() override;

    BOOL OnInitDialog() override;
    // The edits' texts, at most 31 characters each.
    std::string GetUserName() const;
    std::string GetPassword() const;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    QVgDlgChooser& m_owner;
    ChooserHost& m_host;
    std::string m_user;
    std::string m_password;
};

class QVgDlgChooser : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 406;
    static constexpr int kPageCount = 2;
    QVgDlgChooser(ChooserHost& host, platform::CWnd* parent);

    BOOL OnInitDialog() override;
    void OnTabChange();
    void OnOK() override;
    void OnCancel() override;
    void OnRefresh();
    std::string GetUserName() const;
    std::string GetPassword() const;
    BOOL PreTranslateMessage(MSG* msg) override;
    QVgChooser* ScannerPage() const { return m_scanner_page; }
    QVgUserInfo* UserPage() const { return m_user_page; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

private:
    ChooserHost& m_host;
    platform::CTabCtrl m_tab;
    QVgChooser* m_scanner_page = nullptr;
    QVgUserInfo* m_user_page = nullptr;
};
