/*
 * Edits a scanner's sharing list with two list boxes as the working copy. OnInitDialog drops names
 * without an account from the stored list and fills both boxes, OnAdd and OnRemove move entries
 * between them, and OnOK swaps the contents of the sharing box into the shared state. The shared
 * arrays are read and written under the state's lock, and the list boxes are filled and read
 * outside it. Functions ending in _locked rely on their caller to hold that lock.
 */
#include "netshare/ui/sharing_users_dialog.h"

#include <mutex>

#include "netshare/ui/page_support.h"
#include "netshare/ui/page_text_ids.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_controls.h"

namespace netshare {

namespace {

constexpr int kNameLabel = 1035;
constexpr int kAvailableBox = 1054;
constexpr int kSharingBox = 1075;
constexpr int kAdd = 1076;
constexpr int kRemove = 1077;
// A sharing entry holds at most 32 characters and its terminator.
constexpr size_t kSharingNameLength = kSharingNameSize - 1;

HWND item(const platform::CWnd& dialog, int id) {
    return platform::GetDlgItem(dialog.GetSafeHwnd(), id);
}

LRESULT send(HWND box, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return platform::SendMessageA(box, msg, wParam, lParam);
}

int count_of(HWND box) {
    return static_cast<int>(send(box, LB_GETCOUNT));
}

std::string text_of(HWND box, int index) {
    const auto length = send(box, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    // The list box answers LB_ERR, which is negative, for an index it does not have; the result is
    // then an empty text.
    if (length < 0)
        return {};
    // LB_GETTEXT also writes a terminator, which the reported length leaves out: a name of 5
    // characters gets 6 bytes here and is cut back to 5 below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    send(box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(static_cast<size_t>(length));
    return text;
}

// The exact-match search of a list box, which ignores case.
bool holds(HWND box, const std::string& text) {
    // A start index of -1 makes the search cover the whole box from its first entry.
    return send(box, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) != LB_ERR;
}

void append(HWND box, const std::string& text) {
    send(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

enum class Duplicates { Skip, Append };

// Moves the selected entry of from to the end of to; with Skip, a text that
// to holds already is not added twice.
void move_selected(HWND from, HWND to, Duplicates duplicates) {
    const int selected = static_cast<int>(send(from, LB_GETCURSEL));
    // With nothing selected LB_GETCURSEL gives LB_ERR, and both boxes stay unchanged.
    if (selected < 0)
        return;
    // The text has to be read before the entry is deleted. The deletion happens even when Skip
    // finds the text in the other box, so the name still ends up there once.
    const std::string text = text_of(from, selected);
    if (duplicates == Duplicates::Append || !holds(to, text))
        append(to, text);
    send(from, LB_DELETESTRING, static_cast<WPARAM>(selected));
}

}  // namespace

CSharingUsersDlg::CSharingUsersDlg(platform::CWnd* parent) : CDialog(kSharingUsersTemplate, parent) {}

void CSharingUsersDlg::SetSharingList(SharedState& state, int scanner_index) {
    m_state = &state;
    m_scanner = scanner_index;
}

void CSharingUsersDlg::SetUsers(SharedState& state) {
    m_state = &state;
}

std::vector<std::string>* CSharingUsersDlg::sharing_list_locked() {
    if (m_state == nullptr || m_scanner < 0 || static_cast<size_t>(m_scanner) >= m_state->scanners.size())
        return nullptr;
    // The pointer is good only while the lock is held, since the scanner array may change as soon
    // as it is released.
    return &m_state->scanners[static_cast<size_t>(m_scanner)].sharing_list;
}

int CSharingUsersDlg::find_user_locked(const std::string& name) const {
    for (size_t i = 0; i < m_state->users.size(); ++i) {
        // This comparison respects case, unlike the search in the list boxes. The caller makes
        // sure that m_state is not null.
        if (field_text(m_state->users[i].user_name, kUserNameSize) == name)
            return static_cast<int>(i);
    }
    return -1;
}

int CSharingUsersDlg::FindUser(const std::string& name) const {
    if (m_state == nullptr)
        return -1;
    // The mutex is not recursive, so code that already holds the lock must call find_user_locked
    // instead.
    std::lock_guard<std::mutex> lock(m_state->lock);
    return find_user_locked(name);
}

BOOL CSharingUsersDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    set_item_texts(*this, m_text,
                   {{kNameLabel, kTextSharingUsersName},
                    {IDCANCEL, kTextSharingUsersCancel},
                    {IDOK, kTextSharingUsersOk},
                    {kAdd, kTextSharingUsersAdd},
                    {kRemove, kTextSharingUsersRemove}});
    SetWindowText(m_text.text(kTextSharingUsersTitle).c_str());
    std::vector<std::string> sharing, users;
    if (m_state != nullptr) {
        std::lock_guard<std::mutex> lock(m_state->lock);
        if (std::vector<std::string>* list = sharing_list_locked()) {
            // Names of removed accounts leave the list for good, also when
            // the dialog is cancelled.
            std::vector<std::string> kept;
            for (const std::string& name : *list) {
                if (find_user_locked(name) >= 0)
                    kept.push_back(name);
            }
            list->swap(kept);
            // A copy is taken so that the box can be filled after the lock is released.
            sharing = *list;
        }
        for (const UserRecord& user : m_state->users)
            users.push_back(field_text(user.user_name, kUserNameSize));
    }
    const HWND sharing_box = item(*this, kSharingBox), available_box = item(*this, kAvailableBox);
    for (const std::string& name : sharing)
        append(sharing_box, name);
    // The sharing box must be filled by now, because it decides what is still available: with
    // accounts A, B and C and B shared, this box gets A and C.
    for (const std::string& name : users) {
        if (!holds(sharing_box, name))
            append(available_box, name);
    }
    update_buttons();
    return TRUE;
}

void CSharingUsersDlg::update_buttons() {
    // The buttons depend on the number of entries and not on a selection, so a click without one
    // is possible and is ignored by move_selected.
    enable_item(*this, kAdd, count_of(item(*this, kAvailableBox)) > 0);
    enable_item(*this, kRemove, count_of(item(*this, kSharingBox)) > 0);
}

void CSharingUsersDlg::OnAdd() {
    // Skip keeps the sharing box free of repeated names, which OnOK would otherwise store as they
    // stand.
    move_selected(item(*this, kAvailableBox), item(*this, kSharingBox), Duplicates::Skip);
    update_buttons();
}

void CSharingUsersDlg::OnRemove() {
    move_selected(item(*this, kSharingBox), item(*this, kAvailableBox), Duplicates::Append);
    update_buttons();
}

void CSharingUsersDlg::OnOK() {
    const HWND sharing_box = item(*this, kSharingBox);
    std::vector<std::string> chosen;
    // Longer texts are cut to what a sharing entry can hold: of 40 characters the first 32 are
    // stored.
    for (int i = 0; i < count_of(sharing_box); ++i)
        chosen.push_back(text_of(sharing_box, i).substr(0, kSharingNameLength));
    if (m_state != nullptr) {
        std::lock_guard<std::mutex> lock(m_state->lock);
        // If the index no longer names a scanner the choice is dropped, and the dialog still
        // closes with IDOK.
        if (std::vector<std::string>* list = sharing_list_locked())
            list->swap(chosen);
    }
    // Comes last, once the box has been read and the list stored: it ends the dialog with IDOK, on
    // which the sharing page enables Apply.
    CDialog::OnOK();
}

BOOL CSharingUsersDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case kAdd: OnAdd(); return TRUE;
        case kRemove: OnRemove(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

}  // namespace netshare
