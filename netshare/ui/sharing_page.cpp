/*
 * Shows one scanner's id, name and sharing state, and turns clicks on the page into control
 * changes and a request to enable Apply. OnInitDialog pulls the data in once through ShowScanner,
 * so the state and the scanner index have to be set by then. The radio buttons act on the page's
 * controls, while the sharing list itself is edited by the users dialog that OnPermissions opens.
 * The scanner is found by index under the state's lock, as other threads may use the same arrays.
 */
#include "netshare/ui/sharing_page.h"

#include <mutex>

#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"

namespace netshare {

namespace {

constexpr int kScannerIdLabel = 65535;
constexpr int kNameStatic = 1019;
constexpr int kIdStatic = 1020;
constexpr int kNotShared = 1021;
constexpr int kShared = 1022;
constexpr int kPermissions = 1074;

}  // namespace

CSharingPage::CSharingPage() : CDialog(kSharingPageTemplate, nullptr) {}

void CSharingPage::SetUsers(SharedState& state) {
    m_state = &state;
}
void CSharingPage::SetScannerRecord(int index) {
    m_scanner = index;
}
void CSharingPage::SetApplyEnabler(ApplyEnabler enabler) {
    m_enable_apply = std::move(enabler);
}

BOOL CSharingPage::OnInitDialog() {
    CDialog::OnInitDialog();
    // The page starts as not shared; ShowScanner moves the choice to shared when the scanner's
    // sharing list has entries.
    platform::CheckRadioButton(GetSafeHwnd(), kNotShared, kShared, kNotShared);
    set_item_texts(*this, m_text,
                   {{kScannerIdLabel, kTextShareScannerId},
                    {kNotShared, kTextShareNotShared},
                    {kShared, kTextShareShared},
                    {kPermissions, kTextSharePermissions}});
    ShowScanner();
    // Comes after ShowScanner so that it follows the final radio choice: the name is enabled for a
    // shared scanner and greyed otherwise.
    enable_item(*this, kNameStatic, platform::IsDlgButtonChecked(GetSafeHwnd(), kShared) == BST_CHECKED);
    return TRUE;
}

void CSharingPage::ShowScanner() {
    if (m_state == nullptr)
        return;
    // The texts are copied under the lock and put into the controls after its release, so no
    // window message is sent while the server may be waiting for the lock.
    std::string id_text, name;
    bool shared = false;
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        // An index of -1, or 3 when only three scanners are left, leaves the controls as they are.
        if (m_scanner < 0 || static_cast<size_t>(m_scanner) >= m_state->scanners.size())
            return;
        const ScannerRecord& scanner = m_state->scanners[static_cast<size_t>(m_scanner)];
        id_text = field_text(scanner.id_text, kScannerIdSize);
        name = field_text(scanner.name, kScannerNameSize);
        shared = !scanner.sharing_list.empty();
    }
    platform::SetDlgItemTextA(GetSafeHwnd(), kIdStatic, id_text.c_str());
    platform::SetDlgItemTextA(GetSafeHwnd(), kNameStatic, name.c_str());
    if (!shared)
        return;
    platform::CheckRadioButton(GetSafeHwnd(), kNotShared, kShared, kShared);
    enable_sharing_controls(true);
}

void CSharingPage::enable_sharing_controls(bool enable) {
    enable_item(*this, kPermissions, enable);
    enable_item(*this, kNameStatic, enable);
}

void CSharingPage::OnNotShared() {
    if (platform::IsDlgButtonChecked(GetSafeHwnd(), kNotShared) == BST_CHECKED)
        enable_sharing_controls(false);
    enable_apply(m_enable_apply);
}

void CSharingPage::OnShared() {
    if (platform::IsDlgButtonChecked(GetSafeHwnd(), kShared) == BST_CHECKED)
        enable_sharing_controls(true);
    enable_apply(m_enable_apply);
}

void CSharingPage::OnPermissions() {
    if (m_state == nullptr)
        return;
    CSharingUsersDlg dialog(this);
    // The dialog is given the index and not a pointer to the record, so a scanner array that
    // changes while it is open leaves no dangling pointer.
    dialog.SetSharingList(*m_state, m_scanner);
    dialog.SetUsers(*m_state);
    if (dialog.DoModal() == IDOK)
        enable_apply(m_enable_apply);
}

BOOL CSharingPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kNotShared: OnNotShared(); return TRUE;
        case kShared: OnShared(); return TRUE;
        case kPermissions: OnPermissions(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CSharingPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The base class handles the message first; drawn before it, the picture would be painted over
    // by the page.
    const LRESULT result = CDialog::WindowProc(msg, wParam, lParam);
    if (msg == WM_PAINT)
        draw_page_picture(*this, 1079);
    return result;
}

BOOL CSharingPage::PreTranslateMessage(MSG* msg) {
    // TRUE reports Escape as handled, so the message loop does not dispatch it.
    if (is_escape_key(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace netshare
