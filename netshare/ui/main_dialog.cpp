/*
 * Keeps a list of this machine's scanners in step with the scanner records in the shared state. A
 * refresh, run when the window is created and then by timer, lists the scanners, adds records for
 * new ones, fills the rows and selects one, which passes the choice to the settings dialog and the
 * progress display. A row's position is its index into m_listing, while its item data is its index
 * into the shared scanner array. The shared lock is released before list calls that can notify
 * this class. set_links must come before creation, or the list stays empty.
 */
#include "netshare/ui/main_dialog.h"

#include <cstring>
#include <mutex>

#include "netshare/local_scanners.h"
#include "netshare/scanner_id.h"
#include "netshare/text_ids.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace netshare {
namespace {

// Text ids of the window's fixed texts.
constexpr int kTextTitle = 6001;
constexpr int kTextListTitle = 6002;
constexpr int kTextSetting = 6003;
constexpr int kTextGroup = 6004;
constexpr int kTextUserLabel = 6005;
constexpr int kTextDurationLabel = 6007;
constexpr int kTextColumnName = 6009;
constexpr int kTextColumnStatus = 6010;
constexpr int kTextShareAll = 6011;
constexpr int kTextSizeLabel = 6012;

struct ControlText {
    int control;
    int text;
};
// The user field starts with the no-user text and is overwritten by apply_progress. The image size
// and remaining time fields have no entry because their texts come from apply_progress.
constexpr ControlText kControlTexts[] = {
    {CMainDialog::kIdListTitle, kTextListTitle},     {CMainDialog::kIdSetting, kTextSetting},
    {CMainDialog::kIdShareAll, kTextShareAll},       {CMainDialog::kIdGroup, kTextGroup},
    {CMainDialog::kIdUserLabel, kTextUserLabel},     {CMainDialog::kIdUser, MainWindowNoUser},
    {CMainDialog::kIdSizeLabel, kTextSizeLabel},     {CMainDialog::kIdDurationLabel, kTextDurationLabel},
};

constexpr char kListingError[] = "Error in listing";

}  // namespace

CMainDialog::CMainDialog(platform::CWnd* parent) : platform::CDialog(kTemplateId, parent), m_settings(this) {}

CMainDialog::~CMainDialog() {
    // The control belongs to the dialog window, so the wrapper lets go of the handle before its
    // own destructor runs.
    m_list.Detach();
}

void CMainDialog::set_links(const UiLinks& links) {
    m_links = links;
    m_settings.set_links(links);
}

int CMainDialog::ShowOrCreate(UINT templateId, platform::CWnd* parent) {
    if (GetSafeHwnd() != nullptr) {
        // hide() killed the timer, so it is started again here; if the window is still visible,
        // the running period simply begins anew.
        SetTimer(kRefreshTimer, kRefreshPeriodMs);
        ShowWindow(SW_SHOW);
        // On top for a moment only: to the front without staying there.
        SetWindowPos(&platform::CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        SetWindowPos(&platform::CWnd::wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return 0;
    }
    // A failed creation gives -1, so a caller has to test for 1, not for nonzero, before showing
    // the window.
    if (!Create(templateId, parent))
        return -1;
    return 1;
}

BOOL CMainDialog::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    (void)m_texts.Load();
    set_texts();
    // Must precede the refresh below, which returns at once while the list has no window.
    m_list.Attach(platform::GetDlgItem(GetSafeHwnd(), kIdScannerList));
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    // The range packs 0 into the low word and 100 into the high word, so PBM_SETPOS later takes a
    // percentage as it is.
    platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), kIdProgress), PBM_SETRANGE, 0, MAKELONG(0, 100));
    TransferFigures none;
    apply_progress(compute_progress(false, std::string(), &none,
                                    DisplayTexts{text(MainWindowNoUser), text(MainWindowBytes),
                                                 text(MainWindowTimeUnit), text(MainWindowUnknown)}));
    // Started before the first refresh so that a missing listing library can stop it there; in the
    // other order the timer would keep running.
    SetTimer(kRefreshTimer, kRefreshPeriodMs);
    RefreshScannerList();
    bool share_all = false;
    if (m_links.state != nullptr) {
        std::lock_guard<std::mutex> guard(m_links.state->lock);
        share_all = m_links.state->share_all;
    }
    platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), kIdShareAll), BM_SETCHECK, share_all ? 1 : 0, 0);
    return TRUE;
}

void CMainDialog::set_texts() {
    SetWindowText(text(kTextTitle).c_str());
    for (const ControlText& entry : kControlTexts)
        platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), entry.control), text(entry.text).c_str());
}

void CMainDialog::message(const std::string& body) {
    platform::MessageBoxA(GetSafeHwnd(), body.c_str(), text(NELOTitle).c_str(), MB_OK);
}

void CMainDialog::RefreshScannerList() {
    if (m_list.GetSafeHwnd() == nullptr || m_links.state == nullptr)
        return;
    const int mark = m_list.GetSelectionMark();
    // The selection is remembered as an index into the shared array, since rows can shift between
    // listings. If scanner 4 moves from row 2 to row 0, comparing with 4 still finds it; -1
    // matches no row because an index is at least 0.
    const int remembered = mark >= 0 ? static_cast<int>(m_list.GetItemData(mark)) : -1;
    bool found = false;

    m_list.DeleteAllItems();
    platform::LVCOLUMNA probe{};
    probe.mask = LVCF_WIDTH;
    // Deleting the items leaves the columns in place, so they are inserted when the probe finds no
    // column 0. A client width of 400 gives two columns of 200.
    if (!m_list.GetColumn(0, &probe)) {
        platform::CRect client;
        m_list.GetClientRect(&client);
        m_list.InsertColumn(0, text(kTextColumnName).c_str(), LVCFMT_LEFT, client.Width() / 2);
        m_list.InsertColumn(1, text(kTextColumnStatus).c_str(), LVCFMT_LEFT, client.Width() / 2);
    }

    std::vector<ScannerListRecord> listed;
    const ListingResult result = list_local_scanners(&listed);
    if (result == ListingResult::NoLibrary || result == ListingResult::NoEntryPoints) {
        // Listing again every 5 seconds cannot help; the next Open retries.
        KillTimer(kRefreshTimer);
        // The timer is stopped before this box opens, because a message box runs its own message
        // loop and a tick would start another refresh under it.
        message(text(MainWindowErrorDllNotFound));
        return;
    }
    m_listing.clear();
    if (result == ListingResult::ChooserFailed) {
        message(kListingError);
        return;
    }
    // Row i is inserted from m_listing[i] below, and OnScannerSelected relies on that match.
    m_listing = listed;

    int to_select = -1;
    for (size_t i = 0; i < m_listing.size(); ++i) {
        const ScannerListRecord& record = m_listing[i];
        const std::string id = scanner_id_text(record);
        int index;
        bool busy;
        {
            // Search and insertion share one lock, so another thread cannot add the same id or
            // shift the index in between.
            std::lock_guard<std::mutex> guard(m_links.state->lock);
            index = CNudStore::FindScannerById(m_links.state->scanners, id);
            if (index < 0) {
                // A scanner new to this machine is shared with the default
                // account until the user says otherwise; the next Apply
                // writes it to the scanner file.
                ScannerRecord added;
                set_field(added.id_text, sizeof added.id_text, id);
                // The product text may fill its array without a terminating zero, so its length is
                // bounded by the array size, here and for the row text.
                set_field(added.name, sizeof added.name,
                          std::string(record.ProductText, strnlen(record.ProductText, sizeof record.ProductText)));
                if (m_links.store != nullptr)
                    added.sharing_list.push_back(field_text(m_links.store->default_account().user_name, kUserNameSize));
                m_links.state->scanners.push_back(std::move(added));
                index = static_cast<int>(m_links.state->scanners.size()) - 1;
            }
            busy = id == m_links.state->session_scanner_id;
        }
        // The lock must be free by now: a list change can send LVN_ITEMCHANGED straight back
        // through WindowProc to OnScannerSelected, which takes the same non-recursive mutex and
        // would deadlock.
        const int row = m_list.InsertItem(static_cast<int>(i),
                                          std::string(record.ProductText, strnlen(record.ProductText,
                                                                                  sizeof record.ProductText))
                                              .c_str());
        m_list.SetItemData(row, static_cast<ULONG_PTR>(index));
        m_list.SetItemText(row, 1, text(busy ? MainWindowBusy : MainWindowNoClient).c_str());
        // The first match wins, so two listed devices with the same id, which share one record,
        // still leave one row to select.
        if (index == remembered && !found) {
            to_select = row;
            found = true;
        }
    }
    if (to_select < 0 && m_list.GetItemCount() > 0) {
        to_select = 0;
        found = true;
    }
    if (to_select >= 0) {
        m_list.SetItemState(to_select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        // The item state gives the highlight, but the handlers read the selection mark, so both
        // are set before the choice is passed on.
        m_list.SetSelectionMark(to_select);
        OnScannerSelected();
    }
    // Still false here means the list is empty, so the settings dialog gets a blank record instead
    // of keeping the last scanner's.
    if (!found)
        m_settings.SetListingRecord(ScannerListRecord{});
}

void CMainDialog::OnScannerSelected() {
    const int row = m_list.GetSelectionMark();
    if (row < 0 || row >= m_list.GetItemCount() || m_links.state == nullptr)
        return;
    if (static_cast<size_t>(row) < m_listing.size())
        m_settings.SetListingRecord(m_listing[static_cast<size_t>(row)]);
    // Not the row number: a lone scanner can sit in row 0 and have index 5 in the shared array.
    const int index = static_cast<int>(m_list.GetItemData(row));
    m_settings.SetCurrentScanner(index);
    bool shown = false;
    {
        std::lock_guard<std::mutex> guard(m_links.state->lock);
        // The row's index is checked at each use: outside the array means
        // no record, and the selected id stays as it was.
        if (index >= 0 && static_cast<size_t>(index) < m_links.state->scanners.size()) {
            const ScannerRecord& record = m_links.state->scanners[static_cast<size_t>(index)];
            m_links.state->selected_scanner_id = field_text(record.id_text, kScannerIdSize);
            shown = m_links.state->selected_scanner_id == m_links.state->session_scanner_id;
        }
    }
    // Called without the lock, so a callback that takes it cannot deadlock on this thread. An
    // empty result leaves the display as it was.
    if (m_links.progress) {
        if (const auto texts = m_links.progress(shown))
            apply_progress(*texts);
    }
}

void CMainDialog::apply_progress(const ProgressTexts& texts) {
    if (GetSafeHwnd() == nullptr)
        return;
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdUser), texts.user.c_str());
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdImageSize), texts.image_size.c_str());
    // An empty remaining time leaves the previous text standing, while the other fields are
    // overwritten.
    if (!texts.remaining.empty())
        platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdRemaining), texts.remaining.c_str());
    platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), kIdProgress), PBM_SETPOS,
                           static_cast<WPARAM>(texts.percent), 0);
}

void CMainDialog::apply_row_status(int scanner_index, bool busy) {
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // The parameter is an index into the shared array, hence the comparison with the item data.
    // The loop goes on after a match because two rows can carry the same index.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        if (static_cast<int>(m_list.GetItemData(row)) == scanner_index)
            m_list.SetItemText(row, 1, text(busy ? MainWindowBusy : MainWindowNoClient).c_str());
    }
}

void CMainDialog::OnSetting() {
    // An existing settings window is destroyed first, so the tab and start page choices below go
    // into a newly created one.
    if (m_settings.GetSafeHwnd() != nullptr)
        m_settings.DestroyWindow();
    const bool chosen = m_list.GetSelectionMark() >= 0 && m_list.GetItemCount() > 0;
    m_settings.SetTabsFree(chosen ? 1 : 0);
    m_settings.SetStartPage(chosen ? CScannerSettingsDlg::kStartGeneral : CScannerSettingsDlg::kStartManage);
    // Disabled while the dialog is being created, so a second click cannot start this again
    // halfway through.
    platform::CWnd* button = GetDlgItem(kIdSetting);
    if (button != nullptr)
        button->EnableWindow(FALSE);
    if (m_settings.ShowOrCreate(CScannerSettingsDlg::kTemplateId, this) == 1)
        m_settings.ShowWindow(SW_SHOW);
    if (button != nullptr)
        button->EnableWindow(TRUE);
}

void CMainDialog::OnShareAll() {
    const bool checked =
        platform::SendMessageA(platform::GetDlgItem(GetSafeHwnd(), kIdShareAll), BM_GETCHECK, 0, 0) == 1;
    if (m_links.state == nullptr)
        return;
    std::lock_guard<std::mutex> guard(m_links.state->lock);
    m_links.state->share_all = checked;
}

void CMainDialog::hide() {
    // A hidden window does no periodic listing; ShowOrCreate starts the timer again.
    KillTimer(kRefreshTimer);
    ShowWindow(SW_HIDE);
}

void CMainDialog::OnOK() {
    OnSetting();  // Return presses the default button
}

void CMainDialog::OnCancel() {
    // Replaces the base handling, which would end the dialog; the window and its contents are kept
    // for the next Open.
    hide();
}

LRESULT CMainDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        hide();
        return 0;
    }
    // The arrow keys move the selection without a click, so LVN_ITEMCHANGED is handled beside
    // NM_CLICK. Selecting a row during a refresh can arrive here too.
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(kIdScannerList) &&
            (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED)) {
            OnScannerSelected();
            return 0;
        }
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CMainDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kIdSetting:
            OnSetting();
            return TRUE;
        case kIdShareAll:
            OnShareAll();
            return TRUE;
        default:
            break;
        }
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

void CMainDialog::OnTimer(UINT_PTR id) {
    (void)id;  // every timer message refreshes
    RefreshScannerList();
}

void CMainDialog::OnDestroy() {
    // With the handle gone, RefreshScannerList and apply_row_status return at once, so a late
    // update touches no destroyed control.
    m_list.Detach();
    platform::CDialog::OnDestroy();
}

}  // namespace netshare
