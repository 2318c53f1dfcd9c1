/*
 * Edits the user accounts in the shared state through a user list and a box with an allow and a
 * deny tick per permission. The marked row is the current user, and handlers find its record by
 * the row's name, by the index in its item data checked against that name, or both. Edits go into
 * the shared array at once, before Apply. The lock is held for short copies and changes, and
 * released before list calls and modal dialogs. Passwords are stored as digest entries, and local
 * copies are wiped after use. The state must be set before the window is created, or the list
 * starts empty.
 */
#include "netshare/ui/manage_users_page.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace netshare {

namespace {

constexpr int kPermissionLabel = 1028;
constexpr int kAllowLabel = 1029;
constexpr int kDenyLabel = 1030;
constexpr int kUserList = 1040;
constexpr int kAdd = 1041;
constexpr int kRemove = 1042;
constexpr int kModify = 1043;
constexpr int kPermissionBox = 1053;

constexpr int kAllowColumn = 255;
constexpr int kDenyColumn = 300;
constexpr int kImageWidth = 18;
constexpr uint16_t kNewUserPermissions = kPermissionScan;
constexpr int kLineTexts[3] = {kTextManageScan, kTextManageManage, kTextManageOffline};

constexpr char kSelectUser[] = "Select a User";
constexpr char kManagementCaption[] = "Network Scanner Management";
constexpr char kModifyError[] = "Error in modification";

bool named(const UserRecord& user, const std::string& name) {
    return field_text(user.user_name, kUserNameSize) == name;
}

}  // namespace

CManageUsersPage::CManageUsersPage() : CDialog(kManageUsersTemplate, nullptr), m_add(this), m_modify(this) {}

// SetScanners stores into the same pointer, so both have to be given the same state; the later
// call wins.
void CManageUsersPage::SetUsers(SharedState& state) {
    m_state = &state;
}
void CManageUsersPage::SetScanners(SharedState& state) {
    m_state = &state;
}
void CManageUsersPage::SetApplyEnabler(ApplyEnabler enabler) {
    m_enable_apply = std::move(enabler);
}

BOOL CManageUsersPage::OnInitDialog() {
    CDialog::OnInitDialog();
    m_permissions.attach_to(this, kPermissionBox);
    m_permissions.SetAllowColumn(kAllowColumn);
    m_permissions.SetDenyColumn(kDenyColumn);
    for (size_t line = 0; line < 3; ++line) {
        m_text.GetText(kLineTexts[line], m_line_texts[line]);
        m_permissions.AddItem(m_line_texts[line]);
    }
    set_item_texts(*this, m_text,
                   {{kAdd, kTextManageAdd},
                    {kRemove, kTextManageRemove},
                    {kModify, kTextManageModify},
                    {kPermissionLabel, kTextManagePermission},
                    {kAllowLabel, kTextManageAllow},
                    {kDenyLabel, kTextManageDeny}});
    m_list.SubclassDlgItem(kUserList, this);
    // If the window is created again, the member can still hold the earlier image list, so that is
    // dropped first. Magenta in the bitmap is drawn as transparent.
    m_images.DeleteImageList();
    m_images.Create(kUserImagesBitmap, kImageWidth, kImageWidth, RGB(255, 0, 255));
    m_list.SetImageList(&m_images, LVSIL_SMALL);
    platform::CRect client;
    m_list.GetClientRect(&client);
    m_list.InsertColumn(0, "Name", LVCFMT_LEFT, client.Width());
    std::vector<std::string> names;
    if (m_state != nullptr) {
        // The names are copied out first because changing rows can notify OnUserSelected, which
        // takes this same lock.
        std::lock_guard<std::mutex> lock(m_state->lock);
        for (const UserRecord& user : m_state->users)
            names.push_back(field_text(user.user_name, kUserNameSize));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const int row = m_list.InsertItem(static_cast<int>(i), names[i].c_str(), 0);
        // This is the user's index at the time of insertion. A removal does not renumber the rows,
        // so later uses check the name as well.
        m_list.SetItemData(row, i);
    }
    enable_item(*this, kRemove, !names.empty());
    enable_item(*this, kModify, !names.empty());
    // The box stays disabled until a row is selected. The mark set below is not a selection, yet
    // it lets Remove and Modify work on row 0 straight away.
    m_permissions.EnableWindow(FALSE);
    if (!names.empty())
        m_list.SetSelectionMark(0);
    return TRUE;
}

int CManageUsersPage::marked_row() const {
    if (m_list.GetSafeHwnd() == nullptr)
        return -1;
    const int mark = m_list.GetSelectionMark();
    // A mark past the end counts as none: mark 2 with two rows left gives -1.
    return mark >= 0 && mark < m_list.GetItemCount() ? mark : -1;
}

std::string CManageUsersPage::marked_name() const {
    const int row = marked_row();
    return row < 0 ? std::string() : m_list.GetItemText(row, 0);
}

void CManageUsersPage::ShowPermissions(uint16_t bits) {
    for (int line = 0; line < 3; ++line) {
        const bool set = (bits & (1u << line)) != 0;
        m_permissions.SetAllow(line, set ? 1 : 0);
        m_permissions.SetDeny(line, set ? 0 : 1);
    }
}

void CManageUsersPage::OnUserSelected() {
    const int row = marked_row();
    if (row < 0 || m_state == nullptr)
        return;
    const std::string name = marked_name();
    bool found = false;
    uint16_t bits = 0;
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        // Searched by name, since the row's index can be out of date after a removal. The bits are
        // copied so that the controls are updated without the lock.
        for (const UserRecord& user : m_state->users) {
            if (named(user, name)) {
                found = true;
                bits = user.permissions;
                break;
            }
        }
    }
    if (found)
        ShowPermissions(bits);
    enable_item(*this, kRemove, true);
    enable_item(*this, kModify, true);
    m_permissions.EnableWindow(TRUE);
}

void CManageUsersPage::SetPermissionBit(int line, bool set) {
    if (m_state == nullptr || line < 0 || line >= 3)
        return;
    const std::string name = marked_name();
    if (name.empty())
        return;
    const auto bit = static_cast<uint16_t>(1u << line);
    std::lock_guard<std::mutex> lock(m_state->lock);
    for (UserRecord& user : m_state->users) {
        if (!named(user, name))
            continue;
        user.permissions = static_cast<uint16_t>(set ? (user.permissions | bit) : (user.permissions & ~bit));
        return;
    }
}

void CManageUsersPage::OnAllowClicked() {
    const int line = m_permissions.GetLastAllowItem();
    const int allow = m_permissions.GetAllow(line);
    // A negative state changes nothing. Otherwise deny gets the opposite value so the pair stays
    // exclusive: allow 1 sets the permission bit, allow 0 clears it.
    if (allow >= 0) {
        m_permissions.SetDeny(line, allow == 1 ? 0 : 1);
        SetPermissionBit(line, allow == 1);
    }
    enable_apply(m_enable_apply);
}

void CManageUsersPage::OnDenyClicked() {
    const int line = m_permissions.GetLastDenyItem();
    const int deny = m_permissions.GetDeny(line);
    // The mirror case: deny 1 clears the bit and deny 0 sets it, so taking back a denial grants
    // the permission.
    if (deny >= 0) {
        m_permissions.SetAllow(line, deny == 1 ? 0 : 1);
        SetPermissionBit(line, deny != 1);
    }
    enable_apply(m_enable_apply);
}

void CManageUsersPage::update_buttons() {
    const bool rows = m_list.GetItemCount() > 0;
    enable_item(*this, kRemove, rows && marked_row() >= 0);
    enable_item(*this, kModify, rows && marked_row() >= 0);
    // The box is just switched off here; OnUserSelected switches it on when a row is selected.
    if (!rows)
        m_permissions.EnableWindow(FALSE);
}

void CManageUsersPage::OnAdd() {
    // Kept so that the mark can be put back after the dialog, whether or not a user was added.
    const int mark = m_list.GetSelectionMark();
    for (;;) {
        const INT_PTR result = m_add.DoModal();
        if (result != IDOK)
            break;
        enable_apply(m_enable_apply);
        const std::string name = m_add.GetName();
        platform::LVFINDINFOA find{};
        find.flags = LVFI_STRING;
        find.psz = name.c_str();
        // The search starts at the first row. A name already in the list is refused before a
        // digest is computed or the array is touched.
        if (m_list.FindItem(&find, -1) >= 0) {
            show_message(*this, m_text.text(kTextManageDuplicate), m_text.text(kTextTitle));
            continue;  // again, with the name as typed
        }
        UserRecord user;
        set_field(user.user_name, kUserNameSize, name);
        user.permissions = kNewUserPermissions;
        const bool made = make_digest_entry(m_add.GetPassword().text(), user.password, m_digest_cost);
        // The digest call was the last use of the clear password, so it is wiped whether or not
        // the digest was made.
        m_add.wipe_password();
        if (!made || m_state == nullptr)
            break;
        size_t index = 0;
        {
            // Adding the record and taking its index happen under one lock; otherwise another
            // thread could add a user in between and the row would point at that one.
            std::lock_guard<std::mutex> lock(m_state->lock);
            m_state->users.push_back(user);
            index = m_state->users.size() - 1;
        }
        // The array holds its own copy now, so the digest in the local record is cleared.
        wipe_bytes(user.password, sizeof user.password);
        const int row = m_list.InsertItem(m_list.GetItemCount(), name.c_str(), 0);
        m_list.SetItemData(row, index);
        ShowPermissions(kNewUserPermissions);
        break;
    }
    // Cancel leads here as well, so a password that was typed and then abandoned is wiped too.
    m_add.wipe_password();
    update_buttons();
    m_list.SetSelectionMark(mark);
}

void CManageUsersPage::OnRemove() {
    const int row = marked_row();
    if (row < 0) {
        show_message(*this, kSelectUser, kManagementCaption);
        return;
    }
    const std::string name = m_list.GetItemText(row, 0);
    const ULONG_PTR index = m_list.GetItemData(row);
    if (m_state != nullptr) {
        std::lock_guard<std::mutex> lock(m_state->lock);
        std::vector<UserRecord>& users = m_state->users;
        // Take users A, B, C with item data 0, 1, 2. After A is removed, B's row still says 1,
        // where C now stands, and C's row says 2, past the end. The name check catches the first
        // case, the bounds check the second.
        if (index < users.size() && named(users[index], name)) {
            users.erase(users.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // The row's index is stale (a removal above it): by name.
            for (size_t i = users.size(); i-- > 0;) {
                // Counting down keeps the positions still to be visited valid after an erase. This
                // branch removes every record with the name, not just the first.
                if (named(users[i], name))
                    users.erase(users.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    m_list.DeleteItem(row);
    enable_apply(m_enable_apply);
    if (m_list.GetItemCount() == 0)
        update_buttons();
}

void CManageUsersPage::OnModify() {
    const int row = marked_row();
    if (row < 0 || m_state == nullptr)
        return;
    const std::string name = m_list.GetItemText(row, 0);
    const ULONG_PTR index = m_list.GetItemData(row);
    uint8_t stored[kPasswordEntrySize] = {};
    bool known = false;
    {
        std::lock_guard<std::mutex> lock(m_state->lock);
        // Index and name both have to fit, so the entry belongs to the user in the row. It is
        // copied out because the lock must not be held during the modal dialog: a selection notice
        // would lock it again on this thread.
        if (index < m_state->users.size() && named(m_state->users[index], name)) {
            std::memcpy(stored, m_state->users[index].password, sizeof stored);
            known = true;
        }
    }
    if (!known) {
        // No password is checked against another account's entry.
        show_message(*this, kModifyError, m_text.text(kTextTitle));
        return;
    }
    m_modify.SetName(name);
    m_modify.SetStoredPassword(stored);
    wipe_bytes(stored, sizeof stored);
    if (m_modify.DoModal() != IDOK) {
        m_modify.wipe_password();
        return;
    }
    uint8_t entry[kPasswordEntrySize] = {};
    const bool made = make_digest_entry(m_modify.GetNewPassword().text(), entry, m_digest_cost);
    m_modify.wipe_password();
    bool changed = false;
    if (made) {
        std::lock_guard<std::mutex> lock(m_state->lock);
        // The array may have changed while the dialog was open, so index and name are checked
        // again. If they no longer fit, or no digest was made, the stored password stays as it was
        // and the error is shown.
        if (index < m_state->users.size() && named(m_state->users[index], m_modify.GetName())) {
            std::memcpy(m_state->users[index].password, entry, sizeof entry);
            changed = true;
        }
    }
    wipe_bytes(entry, sizeof entry);
    if (!changed)
        show_message(*this, kModifyError, m_text.text(kTextTitle));
    enable_apply(m_enable_apply);
}

BOOL CManageUsersPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // These two commands are recognised by id alone, ahead of the BN_CLICKED test, so their
    // notification code does not matter.
    if (id == kAllowClickedCommand) {
        OnAllowClicked();
        return TRUE;
    }
    if (id == kDenyClickedCommand) {
        OnDenyClicked();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (id) {
        case kAdd: OnAdd(); return TRUE;
        case kRemove: OnRemove(); return TRUE;
        case kModify: OnModify(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CManageUsersPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY && lParam != 0) {
        const auto* header = reinterpret_cast<const platform::NMHDR*>(lParam);
        // LVN_ITEMCHANGED covers selection by keyboard, which sends no click. One click can send
        // both codes, which is harmless because OnUserSelected just shows the stored bits again.
        if (header->idFrom == static_cast<UINT_PTR>(kUserList) && (header->code == NM_CLICK || header->code == LVN_ITEMCHANGED)) {
            OnUserSelected();
            return 0;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

BOOL CManageUsersPage::PreTranslateMessage(MSG* msg) {
    // Swallowed before the dialog handling can turn Escape into Cancel and end the page.
    if (is_escape_key(msg))
        return TRUE;
    return CDialog::PreTranslateMessage(msg);
}

}  // namespace netshare
