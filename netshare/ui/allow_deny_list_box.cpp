#include "netshare/ui/allow_deny_list_box.h"

namespace netshare {

CAllowDenyListBox::CAllowDenyListBox() = default;
int CAllowDenyListBox::AddItem(const char*) { return -1; }
void CAllowDenyListBox::SetAllow(int, int) {}
void CAllowDenyListBox::SetDeny(int, int) {}
int CAllowDenyListBox::GetAllow(int) const { return -1; }
int CAllowDenyListBox::GetDeny(int) const { return -1; }
void CAllowDenyListBox::DrawItem(platform::LPDRAWITEMSTRUCT) {}
void CAllowDenyListBox::MeasureItem(platform::LPMEASUREITEMSTRUCT) {}
BOOL CAllowDenyListBox::attach_to(platform::CWnd*, int) { return FALSE; }
LRESULT CAllowDenyListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return CListBox::WindowProc(msg, wParam, lParam);
}
void CAllowDenyListBox::OnLButtonDown(POINT) {}
void CAllowDenyListBox::redraw_cell(int, int) {}
SIZE check_image_size() { return SIZE{0, 0}; }

}  // namespace netshare
