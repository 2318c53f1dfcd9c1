/*
 * Hosts the settings pages in a modeless window, over shared state that is written to or reloaded
 * from the data files as a whole. The links are set before the window is created, because
 * OnInitDialog reads them while it builds the pages. OK and Apply go through write_all, and a
 * failed write keeps the window open; Cancel and the close box go through read_all. The
 * exit_allowed flag is false from OnInitDialog until OnDestroy.
 */
#include "netshare/ui/settings_dialog.h"

#include <mutex>

#include "netshare/text_ids.h"
#include "netshare/ui/program_icon.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace netshare {
namespace {

constexpr int kTextTitle = 6020;
constexpr int kTextGeneral = 6021;
constexpr int kTextSharing = 6022;
constexpr int kTextManage = 6024;
constexpr int kTextOk = 6025;
constexpr int kTextCancel = 6026;
constexpr int kTextApply = 6027;

}  // namespace

CScannerSettingsDlg::CScannerSettingsDlg(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent) {}

CScannerSettingsDlg::~CScannerSettingsDlg() {
    // The handle belongs to a control of the dialog template, so the wrapper lets it go before it
    // is destroyed.
    m_tab.Detach();
}

void CScannerSettingsDlg::set_links(const UiLinks& links) {
    m_links = links;
    // The callback captures this, and the pages it goes to are members of this object. It looks
    // the button up at each call, because the window may be gone or made anew between calls.
    m_pages.set_links(links, [this] {
        if (platform::CWnd* apply = GetDlgItem(kIdApply))
            apply->EnableWindow(TRUE);
    });
}

void CScannerSettingsDlg::SetCurrentScanner(int index) {
    m_current_scanner = index;
}

void CScannerSettingsDlg::SetListingRecord(const ScannerListRecord& record) {
    m_pages.set_listing_record(record);
}

int CScannerSettingsDlg::ShowOrCreate(UINT templateId, platform::CWnd* parent) {
    if (GetSafeHwnd() != nullptr && platform::IsWindow(GetSafeHwnd())) {
        if (m_start_page == kStartGeneral || m_start_page == kStartSharing)
            show_page(m_start_page);
        SetFocus();
        return 0;
    }
    if (GetSafeHwnd() != nullptr)
        (void)Detach();  // a window that died without us
    // A failed creation gives -1, distinct from the 0 of a reused window and the 1 of a new one.
    if (!Create(templateId, parent))
        return -1;
    return 1;
}

BOOL CScannerSettingsDlg::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    m_icon = program_icon();
    SetIcon(m_icon, TRUE);
    SetIcon(m_icon, FALSE);
    (void)m_texts.Load();
    SetWindowText(m_texts.text(kTextTitle).c_str());
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), IDCANCEL), m_texts.text(kTextCancel).c_str());
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdApply), m_texts.text(kTextApply).c_str());
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), IDOK), m_texts.text(kTextOk).c_str());

    // An earlier window may have left its handle and pages here. Old entries would shift the
    // positions by which page() finds the new ones.
    m_tab.Detach();
    m_tab.clear_pages();
    m_tab.Attach(platform::GetDlgItem(GetSafeHwnd(), kIdTabs));
    bool have_scanners = false;
    if (m_links.state != nullptr) {
        std::lock_guard<std::mutex> guard(m_links.state->lock);
        have_scanners = !m_links.state->scanners.empty();
    }
    // With no scanner records the pages get -1, whatever index was set before.
    m_pages.set_current_scanner(have_scanners ? m_current_scanner : -1);
    const struct {
        SettingsPages::Tab tab;
        int text;
    } tabs[] = {{SettingsPages::kGeneral, kTextGeneral},
                {SettingsPages::kSharing, kTextSharing},
                {SettingsPages::kManage, kTextManage}};
    // The order has to follow the tab values 0, 1, 2, because AddPage appends each page to a list
    // that is later read by position.
    for (const auto& t : tabs)
        m_tab.AddPage(m_pages.create(t.tab, &m_tab), t.tab, m_texts.text(t.text).c_str());
    show_page(m_start_page);
    if (m_links.exit_allowed != nullptr)
        *m_links.exit_allowed = false;
    // Nothing has been changed yet, so Apply stays disabled until a page calls the enabler.
    if (platform::CWnd* apply = GetDlgItem(kIdApply))
        apply->EnableWindow(FALSE);
    return TRUE;
}

// Start pages and tabs are numbered differently: kStartManage is 3 but the Manage tab is 2. Every
// value other than 0 and 1 ends at Manage.
void CScannerSettingsDlg::show_page(int start_page) {
    const int tab = start_page == kStartGeneral   ? SettingsPages::kGeneral
                    : start_page == kStartSharing ? SettingsPages::kSharing
                                                  : SettingsPages::kManage;
    // The page on view is found through the current selection, so it is hidden before that
    // selection moves. SetCurSel sends no selection notice, so OnSelChange does not run and the
    // pages are swapped here.
    if (platform::CWnd* shown = m_tab.page(m_tab.GetCurSel()))
        shown->ShowWindow(SW_HIDE);
    m_tab.SetCurSel(tab);
    if (platform::CWnd* page = m_tab.page(tab))
        page->ShowWindow(SW_SHOW);
}

bool CScannerSettingsDlg::write_all() {
    if (m_links.store == nullptr || m_links.state == nullptr)
        return false;
    CNudStore& store = *m_links.store;
    SharedState& state = *m_links.state;
    const struct {
        bool (CNudStore::*write)(SharedState&);
        std::string path;
    } files[] = {{&CNudStore::WriteUsers, store.user_path()},
                 {&CNudStore::WriteScanners, store.scanner_path()},
                 {&CNudStore::WriteBookings, store.booking_path()}};
    // The first failure ends the loop: files earlier in the table are already written by then, and
    // later ones are not tried.
    for (const auto& file : files) {
        if ((store.*file.write)(state))
            continue;
        // The file keeps what it held; the user learns which one it is and
        // may try again.
        const std::string text = "Cannot write " + file.path;
        platform::MessageBoxA(GetSafeHwnd(), text.c_str(), m_texts.text(NELOTitle).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Without a store or a state this does nothing, and Cancel just closes the window. The lock covers
// only the clearing and is released before LoadAll is called.
void CScannerSettingsDlg::read_all() {
    if (m_links.store == nullptr || m_links.state == nullptr)
        return;
    {
        // A file that cannot be read leaves its array as the start leaves
        // it, not with the changes being thrown away.
        std::lock_guard<std::mutex> guard(m_links.state->lock);
        m_links.state->scanners.clear();
        m_links.state->bookings.clear();
    }
    (void)m_links.store->LoadAll(*m_links.state);
}

void CScannerSettingsDlg::close_window() {
    // The window comes from Create and not from a modal run, so it is destroyed instead of being
    // ended with EndDialog.
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CScannerSettingsDlg::OnOK() {
    if (!write_all())
        return;
    close_window();
}

void CScannerSettingsDlg::OnCancel() {
    read_all();
    close_window();
}

BOOL CScannerSettingsDlg::PreTranslateMessage(MSG* msg) {
    // Escape on a page closes nothing: only Cancel and the close box throw
    // the changes away.
    if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && m_tab.GetSafeHwnd() != nullptr &&
        (msg->hwnd == m_tab.GetSafeHwnd() || platform::IsChild(m_tab.GetSafeHwnd(), msg->hwnd)))
        return TRUE;
    return platform::CDialog::PreTranslateMessage(msg);
}

BOOL CScannerSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kIdApply) {
        // Apply is disabled only once all three files are written; after a failure it stays
        // enabled for another try.
        if (write_all()) {
            if (platform::CWnd* apply = GetDlgItem(kIdApply))
                apply->EnableWindow(FALSE);
        }
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT CScannerSettingsDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE:
        OnCancel();
        return 0;
    case WM_QUERYDRAGICON:
        // A minimised dialog shows (and drags) the program's icon.
        return reinterpret_cast<LRESULT>(m_icon);
    default:
        break;
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

void CScannerSettingsDlg::OnDestroy() {
    // Done here and not in OnOK or OnCancel, so that the flag is restored however the window comes
    // to be destroyed.
    if (m_links.exit_allowed != nullptr)
        *m_links.exit_allowed = true;
    m_tab.Detach();
    m_tab.clear_pages();
    platform::CDialog::OnDestroy();
}

}  // namespace netshare
