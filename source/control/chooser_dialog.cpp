/*
 * Runs the chooser as a tab dialog that owns two child pages, one listing scanners and one holding
 * the log-in edits. The outer dialog creates both pages at once, routes keys to whichever page
 * holds the focus window and shows one page per tab. When a row is opened, the scanner page copies
 * it into the host's chosen record and asks the outer dialog for the log-in, which comes straight
 * from the user page's edits. That path needs the pages' windows alive, so the open has to happen
 * before the dialog ends.
 */
#include "source/control/chooser_dialog.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <initializer_list>

#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"
#include "source/control/chooser_credentials.h"
#include "source/control/chooser_rows.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kIdTabs = 1040;
constexpr int kIdRefresh = 1036;
// These differ from the standard IDOK and IDCANCEL, so the dialog's OnCommand has to map both
// buttons itself.
constexpr int kIdOk = 22000;
constexpr int kIdCancel = 22001;
constexpr int kIdList = 1026;
constexpr int kIdShowNetwork = 1019;
constexpr int kIdUserName = 1030;
constexpr int kIdPassword = 1031;
constexpr int kIconApplication = 330;
// One more than the 31 characters the credential block takes.
constexpr int kEditRead = 32;

// Each control's text from the text table; a missing key keeps the
// template's own.
void set_texts(HWND dialog, std::initializer_list<int> ids) {
    const CLocalizer localizer;
    std::string text;
    for (int id : ids) {
        const HWND control = platform::GetDlgItem(dialog, id);
        if (control != nullptr && localizer.Lookup(id, text))
            platform::SetWindowTextA(control, text.c_str());
    }
}

std::string text_of(int id) {
    const CLocalizer localizer;
    std::string text;
    localizer.Lookup(id, text);
    return text;
}

// Key-down, key-up and character messages are covered alike; the test on wParam serves all three
// because Enter and Escape have the same value as key codes and as characters (13 and 27).
bool is_enter_or_escape(const MSG* msg) {
    return msg != nullptr && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP || msg->message == WM_CHAR) &&
           (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// Takes the pointer by reference so that the owner's member becomes null, which is what the
// dialog's other methods test before using a page. A page whose window is already gone is only
// deleted.
template <typename Page>
void destroy_page(Page*& page) {
    if (page == nullptr)
        return;
    if (page->GetSafeHwnd() != nullptr)
        page->DestroyWindow();
    delete page;
    page = nullptr;
}

// True for the page itself and any window nested in it, such as an edit. A null page or one
// without a window contains nothing.
bool within(const platform::CWnd* page, HWND hwnd) {
    const HWND self = page != nullptr ? page->GetSafeHwnd() : nullptr;
    return self != nullptr && (hwnd == self || platform::IsChild(self, hwnd));
}

// The edit's text as a 32-character read gives it; the read buffer is wiped.
std::string edit_text(HWND edit) {
    char buffer[kEditRead] = "";
    // With no edit the buffer stays empty, and so does the result.
    if (edit != nullptr)
        platform::GetWindowTextA(edit, buffer, sizeof buffer);
    std::string text(buffer);
    OPENSSL_cleanse(buffer, sizeof buffer);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- scanner page

QVgChooser::QVgChooser(QVgDlgChooser& owner, ChooserHost& host, platform::CWnd* parent)
    : platform::CDialog(kTemplateId, parent), m_owner(owner), m_host(host) {}

BOOL QVgChooser::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    set_texts(GetSafeHwnd(), {kIdShowNetwork});
    m_list_view.Attach(platform::GetDlgItem(GetSafeHwnd(), kIdList));
    m_list_view.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_TWOCLICKACTIVATE);
    RECT bounds{};
    m_list_view.GetWindowRect(&bounds);
    m_list_view.InsertColumn(0, "", LVCFMT_LEFT, 32);
    // The width left after the 32-wide icon column, less 8 more: a list 400 wide gives 360.
    m_list_view.InsertColumn(1, text_of(text::kTextDeviceDescription).c_str(), LVCFMT_LEFT,
                             (bounds.right - bounds.left) - 40, 1);
    m_images.Create(32, 32, ILC_COLOR | ILC_MASK, 1, 1);
    HICON icon = platform::LoadIconA(nullptr, MAKEINTRESOURCEA(kIconApplication));
    if (icon == nullptr)
        icon = platform::LoadIconA(nullptr, IDI_APPLICATION);
    m_images.Add(icon);
    m_images.Add(icon);
    m_list_view.SetImageList(&m_images, LVSIL_SMALL);
    FillList();
    return TRUE;
}

// Asks the host for a fresh list and appends one row per record, so row numbers equal indexes into
// m_list. It overwrites m_list without releasing it and does not clear old rows; RefreshList does
// both before calling here.
void QVgChooser::FillList() {
    m_filter = ScannerListFilter{};
    m_count = 0;
    m_list = nullptr;
    m_filter.NetworkFlag = static_cast<uint8_t>(m_show_network);
    m_host.GetScannerList(&m_filter, &m_list, &m_count);
    if (m_count > 0 && m_list != nullptr) {
        for (int i = 0; i < m_count; ++i) {
            const std::string text = ChooserRowText(m_list[i], m_show_network != 0);
            m_list_view.InsertItem(i, "", 0);
            m_list_view.SetItemText(i, 1, text.c_str());
        }
    }
    if (m_list == nullptr && m_count > 0)
        m_count = 0;  // a count without records opens nothing
    // Keeps the selection inside the new list: index 5 with 3 scanners goes back to 0. An empty
    // list gives 0 too, which OpenSelectedScanner then rejects because 0 is not below a count of
    // 0.
    if (m_current >= (m_count > 0 ? m_count : 0))
        m_current = 0;
}

// The old records go back to the host first, because FillList drops the pointer. The selected
// index survives the refresh if it still fits the new count, even though another scanner may now
// be at that index.
void QVgChooser::RefreshList() {
    m_host.ReleaseScannerList(&m_list);
    m_list = nullptr;
    m_count = 0;
    if (m_list_view.GetSafeHwnd() != nullptr)
        m_list_view.DeleteAllItems();
    FillList();
}

void QVgChooser::OnShowNetwork() {
    // Flipped on each click, not read from the check box; it starts at 0, so the first click asks
    // for the network list.
    m_show_network = m_show_network != 0 ? 0 : 1;
    RefreshList();
}

void QVgChooser::OnListClick(int row) {
    // A click beside the rows reports row -1, which selects the first row.
    m_current = row >= 0 && row < m_count ? static_cast<uint16_t>(row) : 0;
}

void QVgChooser::OnListDoubleClick(int row) {
    if (m_count <= 0)
        return;
    if (row < 0 || row >= m_count) {
        m_current = 0;
        return;
    }
    m_current = static_cast<uint16_t>(row);
    // The scanner stays open only while its information is shown. The chosen record keeps this row
    // afterwards.
    if (open_row(row)) {
        m_host.ShowScannerInformation(this);
        m_host.CloseScanner();
    }
}

// Does nothing when the index lies outside the list; the return value is 1 in either case and does
// not tell whether a scanner opened.
int QVgChooser::OpenSelectedScanner() {
    if (m_current < m_count)
        open_row(m_current);
    return 1;
}

int QVgChooser::open_row(int row) {
    ScannerListRecord& chosen = m_host.ChosenRecord();
    // A full copy of the record, so the change of connection type below leaves the list's own row
    // as it was.
    chosen = m_list[row];
    if (chosen.ConnectionType == QV_CONNECTION_USB)
        chosen.ConnectionType = QV_CONNECTION_IEEE1394;
    std::string user = m_owner.GetUserName();
    std::string password = m_owner.GetPassword();
    int opened = 0;
    {
        // The inner block limits how long the log-in is attached: at its end the record's pointer
        // is cleared and the credential block wiped, while the chosen record itself lives on in
        // the host.
        const CredentialAttachment credentials(chosen, user, password);
        // The block holds its own copy by now, so this one can go before the open, which may take
        // a while.
        WipeText(password);
        opened = m_host.OpenChosenScanner();
    }
    return opened;
}

BOOL QVgChooser::PreTranslateMessage(MSG* msg) {
    // Neither key may confirm or cancel the chooser from the list or the
    // check box: a double click is how a row is tried.
    if (is_enter_or_escape(msg))
        return FALSE;
    return platform::CDialog::PreTranslateMessage(msg);
}

BOOL QVgChooser::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kIdShowNetwork && HIWORD(wParam) == BN_CLICKED) {
        OnShowNetwork();
        return TRUE;
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT QVgChooser::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Notification codes are negative constants while the header's field is unsigned, hence the
    // casts. NMITEMACTIVATE begins with the same header, so lParam can be read as either once the
    // code is known.
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        if (header->idFrom == static_cast<UINT_PTR>(kIdList) &&
            (header->code == static_cast<UINT>(NM_CLICK) || header->code == static_cast<UINT>(NM_DBLCLK))) {
            const int row = reinterpret_cast<const platform::NMITEMACTIVATE*>(lParam)->iItem;
            if (header->code == static_cast<UINT>(NM_CLICK))
                OnListClick(row);
            else
                OnListDoubleClick(row);
            return 0;
        }
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

void QVgChooser::OnDestroy() {
    platform::CDialog::OnDestroy();
    // Records and rows are given up while the list control is still attached; Detach comes after,
    // as DeleteAllItems needs the window handle.
    if (m_count > 0) {
        m_host.ReleaseScannerList(&m_list);
        m_list = nullptr;
        m_count = 0;
        if (m_list_view.GetSafeHwnd() != nullptr)
            m_list_view.DeleteAllItems();
    }
    m_list_view.Detach();
    m_images.DeleteImageList();
}

// ------------------------------------------------------------------- user page

QVgUserInfo::QVgUserInfo(QVgDlgChooser& owner, ChooserHost& host, platform::CWnd* parent)
    : platform::CDialog(kTemplateId, parent), m_owner(owner), m_host(host) {}

QVgUserInfo::~QVgUserInfo() {
    WipeText(m_password);
}

// Fills the edits from the preferences. From then on the getters read the edits, so what the user
// types counts even if the tab was never left.
BOOL QVgUserInfo::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    set_texts(GetSafeHwnd(), {1027, 1028, 1029});
    ReadChooserAccount(m_host.PreferencesPath(), m_host.PreferencesSection(), m_user, m_password);
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdUserName), m_user.c_str());
    platform::SetWindowTextA(platform::GetDlgItem(GetSafeHwnd(), kIdPassword), m_password.c_str());
    // The edit holds it from here; no second copy stays behind.
    WipeText(m_password);
    return TRUE;
}

std::string QVgUserInfo::GetUserName() const {
    return edit_text(platform::GetDlgItem(GetSafeHwnd(), kIdUserName));
}

std::string QVgUserInfo::GetPassword() const {
    return edit_text(platform::GetDlgItem(GetSafeHwnd(), kIdPassword));
}

BOOL QVgUserInfo::PreTranslateMessage(MSG* msg) {
    // Enter in a log-in field must not open a scanner with half an account:
    // it leaves the chooser as Cancel does.
    if (msg != nullptr && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        m_owner.OnCancel();
        return TRUE;
    }
    return platform::CDialog::PreTranslateMessage(msg);
}

// ------------------------------------------------------------------ the dialog

QVgDlgChooser::QVgDlgChooser(ChooserHost& host, platform::CWnd* parent)
    : platform::CDialog(kTemplateId, parent), m_host(host) {}

BOOL QVgDlgChooser::OnInitDialog() {
    platform::CDialog::OnInitDialog();
    // The caption shares the menu item's text, whose access-key mark a
    // caption does not show.
    std::string caption = text_of(text::kTextMenuChooser);
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    if (!caption.empty())
        SetWindowText(caption.c_str());
    set_texts(GetSafeHwnd(), {kIdRefresh, kIdOk, kIdCancel});

    m_tab.Attach(platform::GetDlgItem(GetSafeHwnd(), kIdTabs));
    // Both pages are created up front, so the stored log-in is available to an open even if the
    // user never visits the second tab.
    m_scanner_page = new QVgChooser(*this, m_host, &m_tab);
    m_scanner_page->Create(QVgChooser::kTemplateId, &m_tab);
    m_user_page = new QVgUserInfo(*this, m_host, &m_tab);
    m_user_page->Create(QVgUserInfo::kTemplateId, &m_tab);

    RECT tab_rect{};
    m_tab.GetWindowRect(&tab_rect);
    const int tab_width = tab_rect.right - tab_rect.left;
    // Splits the width evenly between the tabs, less 2 each: a control 400 wide gives tabs of 198.
    m_tab.SetItemSize(platform::CSize(tab_width / kPageCount - 2, 30));
    m_tab.InsertItem(0, text_of(text::kTextChooserInfo).c_str());
    m_tab.InsertItem(1, text_of(text::kTextUserInfo).c_str());

    // Starts at 0,0 because the pages are children of the tab control. AdjustRect then shrinks it
    // to the area below the tabs, so the tabs must have their size and items first.
    RECT page{0, 0, tab_width, tab_rect.bottom - tab_rect.top};
    m_tab.AdjustRect(FALSE, &page);
    m_user_page->ShowWindow(SW_HIDE);
    m_user_page->MoveWindow(&page);
    m_tab.SetCurSel(0);
    m_scanner_page->ShowWindow(SW_SHOW);
    m_scanner_page->MoveWindow(&page);

    RECT self{};
    GetWindowRect(&self);
    const int width = self.right - self.left;
    const int height = self.bottom - self.top;
    // Centres the dialog: 500 wide on a 1920 wide area puts the left edge at 710.
    MoveWindow((platform::GetSystemMetrics(SM_CXFULLSCREEN) - width) / 2,
               (platform::GetSystemMetrics(SM_CYFULLSCREEN) - height) / 2, width, height);
    return TRUE;
}

// The tab control does not switch pages by itself, so each change sets the visibility of both.
void QVgDlgChooser::OnTabChange() {
    const bool user = m_tab.GetCurSel() == 1;
    if (m_user_page != nullptr)
        m_user_page->ShowWindow(user ? SW_SHOW : SW_HIDE);
    if (m_scanner_page != nullptr)
        m_scanner_page->ShowWindow(user ? SW_HIDE : SW_SHOW);
}

void QVgDlgChooser::OnOK() {
    // Opens before EndDialog, while the log-in edits still exist. The dialog ends with IDOK
    // whatever came of the open, and also when the list is empty.
    if (m_scanner_page != nullptr && m_scanner_page->GetScannerCount() > 0)
        m_scanner_page->OpenSelectedScanner();
    EndDialog(IDOK);
}

void QVgDlgChooser::OnCancel() {
    EndDialog(IDCANCEL);
}

void QVgDlgChooser::OnRefresh() {
    // Applies only while the scanner tab is in front; on the user tab the button has no effect.
    if (m_tab.GetSafeHwnd() != nullptr && m_tab.GetCurSel() == 0 && m_scanner_page != nullptr)
        m_scanner_page->RefreshList();
}

std::string QVgDlgChooser::GetUserName() const {
    return m_user_page != nullptr ? m_user_page->GetUserName() : std::string();
}

std::string QVgDlgChooser::GetPassword() const {
    return m_user_page != nullptr ? m_user_page->GetPassword() : std::string();
}

BOOL QVgDlgChooser::PreTranslateMessage(MSG* msg) {
    // Each page decides about the keys aimed at it; the dialog's own
    // handling of Enter and Escape never sees them.
    if (msg != nullptr && within(m_scanner_page, msg->hwnd))
        return m_scanner_page->PreTranslateMessage(msg);
    if (msg != nullptr && within(m_user_page, msg->hwnd))
        return m_user_page->PreTranslateMessage(msg);
    return platform::CDialog::PreTranslateMessage(msg);
}

BOOL QVgDlgChooser::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kIdOk:
            OnOK();
            return TRUE;
        case kIdCancel:
            OnCancel();
            return TRUE;
        case kIdRefresh:
            OnRefresh();
            return TRUE;
        default:
            break;
        }
    }
    return platform::CDialog::OnCommand(wParam, lParam);
}

LRESULT QVgDlgChooser::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        // This notification comes after the selection has changed, so OnTabChange can read the new
        // tab from the control.
        if (header->idFrom == static_cast<UINT_PTR>(kIdTabs) && header->code == static_cast<UINT>(TCN_SELCHANGE)) {
            OnTabChange();
            return 0;
        }
    }
    return platform::CDialog::WindowProc(msg, wParam, lParam);
}

// The pages go first, while their parent tab control is still attached. Destroying the scanner
// page's window also hands its list back to the host, which therefore has to outlive the dialog's
// window.
void QVgDlgChooser::OnDestroy() {
    destroy_page(m_scanner_page);
    destroy_page(m_user_page);
    m_tab.Detach();
    platform::CDialog::OnDestroy();
}
