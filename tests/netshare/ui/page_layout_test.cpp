// The templates of the settings pages and the user dialogs, laid out so
// that every label reads whole in the dialog font with the texts of
// RurOrer.loc, and the permission box holds both check columns.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <vector>

#include "netshare/ui/add_user_dialog.h"
#include "netshare/ui/allow_deny_list_box.h"
#include "netshare/ui/general_page.h"
#include "netshare/ui/manage_users_page.h"
#include "netshare/ui/modify_user_dialog.h"
#include "netshare/ui/sharing_page.h"
#include "netshare/ui/sharing_users_dialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/window.h"
#include "tests/netshare/ui/page_test_support.h"

namespace netshare_ui_test {
namespace {

using namespace netshare;

// The width a control's text needs beyond the text itself, by kind.
int decoration(HWND control) {
    char cls[32] = "";
    platform::GetClassNameA(control, cls, sizeof cls);
    // Window class names compare without regard to case. A control of another class, such as a
    // static label, gets no allowance and is measured against its bare client width.
    if (strcasecmp(cls, WC_BUTTON) != 0)
        return 0;
    // The button kind is a number in the low style bits, not a set of flags, so it is masked out
    // and compared whole. A bit test for BS_CHECKBOX (2) would also match a group box, whose kind
    // is 7.
    const auto kind = static_cast<DWORD>(platform::GetWindowLongPtrA(control, GWL_STYLE)) & BS_TYPEMASK;
    if (kind == BS_GROUPBOX)
        return 16;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)
        return 17;
    return 4;
}

bool is_edit(HWND control) {
    char cls[32] = "";
    platform::GetClassNameA(control, cls, sizeof cls);
    return strcasecmp(cls, WC_EDIT) == 0;
}

std::vector<HWND> children_of(HWND window) {
    std::vector<HWND> out;
    // The walk starts at the first direct child and follows its siblings; controls nested inside a
    // child are not visited.
    for (HWND child = platform::GetWindow(window, GW_CHILD); child != nullptr;
         child = platform::GetWindow(child, GW_HWNDNEXT))
        out.push_back(child);
    return out;
}

// Every visible child with a text: the text in the control's font fits its
// width and height.
void expect_texts_fit(HWND window) {
    for (HWND child : children_of(window)) {
        char text[260] = "";
        platform::GetWindowTextA(child, text, sizeof text);
        // An edit's text is content and not a label, so an edit narrower than its text does not
        // fail the check.
        if (text[0] == 0 || is_edit(child))
            continue;
        SCOPED_TRACE(text);
        const HDC dc = platform::GetDC(child);
        // A fresh DC holds the system font, not the control's, so the control's font has to be
        // selected before measuring. WM_GETFONT gives null for a control that uses the system
        // font, and then the DC is right as it stands.
        const auto font = reinterpret_cast<HFONT>(platform::SendMessageA(child, WM_GETFONT, 0, 0));
        const HGDIOBJ old = font != nullptr ? platform::SelectObject(dc, font) : nullptr;
        SIZE size{};
        // The text is measured as a single line, so a label must hold its full length without
        // wrapping.
        platform::GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
        // The DC gets its old font back before it is released, so the control's font does not stay
        // selected in it.
        if (old != nullptr)
            platform::SelectObject(dc, old);
        platform::ReleaseDC(child, dc);
        RECT client{};
        platform::GetClientRect(child, &client);
        // A client rectangle starts at 0,0, so right and bottom are the width and height. A check
        // box with a text 80 wide needs 80 + 17 = 97. EXPECT lets the loop go on, so one run
        // reports each label that is cut.
        EXPECT_LE(size.cx + decoration(child), client.right) << "id " << platform::GetDlgCtrlID(child);
        EXPECT_LE(size.cy, client.bottom) << "id " << platform::GetDlgCtrlID(child);
    }
}

class PageLayoutTest : public PageTest {};

TEST_F(PageLayoutTest, EveryLabelOfThePagesReadsWhole) {
    {
        // The block ends the lock before the pages are set up: std::mutex is not recursive, and a
        // page that locked the same state on this thread would hang.
        std::lock_guard<std::mutex> lock(m_state.lock);
        m_state.scanners = {test_scanner("Lumora 525 with a long name 31", "-9223372036854775808", {"anna"})};
    }
    CGeneralPage general;
    general.SetScanners(m_state);
    general.SetScannerRecord(0);
    ASSERT_TRUE(general.Create(kGeneralPageTemplate, &m_host));
    // The controls exist only after Create, so the long sample values go in here and are measured
    // along with the captions.
    platform::SetDlgItemTextA(general.GetSafeHwnd(), 1011, "LUMORA 525 PRO X");
    platform::SetDlgItemTextA(general.GetSafeHwnd(), 1014, "NELOCORP");
    platform::SetDlgItemTextA(general.GetSafeHwnd(), 1016, "65535/65535");
    platform::SetDlgItemTextA(general.GetSafeHwnd(), 1017, "25500/25500");
    CSharingPage sharing;
    sharing.SetUsers(m_state);
    sharing.SetScannerRecord(0);
    ASSERT_TRUE(sharing.Create(kSharingPageTemplate, &m_host));
    CManageUsersPage manage;
    manage.SetUsers(m_state);
    ASSERT_TRUE(manage.Create(kManageUsersTemplate, &m_host));
    // The casts give the braced list one element type; three different page classes would not
    // deduce.
    for (platform::CDialog* page : {static_cast<platform::CDialog*>(&general), static_cast<platform::CDialog*>(&sharing),
                                    static_cast<platform::CDialog*>(&manage)}) {
        SCOPED_TRACE(page->template_id());
        expect_texts_fit(page->GetSafeHwnd());
    }
}

TEST_F(PageLayoutTest, EveryLabelOfTheUserDialogsReadsWhole) {
    CSharingUsersDlg sharing(&m_host);
    sharing.SetUsers(m_state);
    CAddUserDlg add(&m_host);
    CModifyUserDlg modify(&m_host);
    // The text is itself thirty-one characters long, and it is set before the dialog's window is
    // created.
    modify.SetName("a name of thirty-one characters");
    for (platform::CDialog* dialog : {static_cast<platform::CDialog*>(&sharing), static_cast<platform::CDialog*>(&add),
                                      static_cast<platform::CDialog*>(&modify)}) {
        SCOPED_TRACE(dialog->template_id());
        // Create opens the dialog without a modal loop, so control comes back here and the
        // controls can be measured directly.
        ASSERT_TRUE(dialog->Create(dialog->template_id(), &m_host));
        expect_texts_fit(dialog->GetSafeHwnd());
    }
}

TEST_F(PageLayoutTest, ThePermissionBoxHoldsBothColumnsUnderTheirLabels) {
    CManageUsersPage manage;
    manage.SetUsers(m_state);
    ASSERT_TRUE(manage.Create(kManageUsersTemplate, &m_host));
    const HWND page = manage.GetSafeHwnd();
    const HWND box = platform::GetDlgItem(page, 1053);
    RECT client{};
    platform::GetClientRect(box, &client);
    const int image = check_image_size().cx;
    // The second check column starts at x 300. With an image 13 wide the box needs a client width
    // of at least 314, which leaves one pixel to the right of the image.
    EXPECT_GE(client.right, 300 + image + 1);
    // Each column label spans its column's check image, in the box's
    // coordinates.
    const std::pair<int, int> labels[] = {{1029, 255}, {1030, 300}};
    // Each pair is a label's control id and the x at which its check column starts.
    for (const auto& label : labels) {
        SCOPED_TRACE(label.first);
        RECT r{};
        platform::GetWindowRect(platform::GetDlgItem(page, label.first), &r);
        POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
        // GetWindowRect answers in screen coordinates. Mapping from null to the box makes the
        // box's client corner 0,0, so a label above it ends at a y of zero or less.
        platform::MapWindowPoints(nullptr, box, corners, 2);
        // With an image 13 wide, label 1030 must start at 300 or further left and end at 313 or
        // further right.
        EXPECT_LE(corners[0].x, label.second);
        EXPECT_GE(corners[1].x, label.second + image);
        EXPECT_LE(corners[1].y, 0);  // above the box
    }
}

}  // namespace
}  // namespace netshare_ui_test
