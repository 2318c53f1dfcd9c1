// The control wrappers: creation by class name and one message per call.
#include "platform/ui/control_wrappers.h"

#include "platform/ui/message_queue.h"

namespace platform {

namespace {

// The wrappers keep no copy of a control's state. Getters and setters alike go through this
// synchronous send, so a value read back is the control's own.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(hwnd, msg, wParam, lParam);
}

}  // namespace

// --- CButton. -------------------------------------------------------------

BOOL CButton::Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_BUTTON, caption, style, rect, parent, id);
}

int CButton::GetCheck() const {
    return static_cast<int>(send(m_hWnd, BM_GETCHECK));
}

void CButton::SetCheck(int check) {
    send(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check));
}

UINT CButton::GetState() const {
    return static_cast<UINT>(send(m_hWnd, BM_GETSTATE));
}

// Sets the pushed look, which is separate from the check mark that SetCheck() controls.
void CButton::SetState(BOOL pushed) {
    send(m_hWnd, BM_SETSTATE, pushed ? 1 : 0);
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    send(m_hWnd, BM_SETSTYLE, style, redraw);
}

// Returns the handle the button answers with, by convention the image it showed before, so the
// caller can dispose of it.
HBITMAP CButton::SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(send(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

// Empty on purpose of overriding: a derived class draws its owner-drawn button here, and
// OnChildNotify() calls it.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// Turns a WM_DRAWITEM handed back from the parent into a call to DrawItem(). Other messages return
// FALSE, which leaves them to the caller. The message counts as handled even when DrawItem() is
// not overridden.
BOOL CButton::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    // The result pointer is optional, so it is tested before it is written.
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

// --- CStatic. -------------------------------------------------------------

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_STATIC, text, style, rect, parent, id);
}

// --- CEdit. ---------------------------------------------------------------

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_EDIT, "", style, rect, parent, id);
}

void CEdit::LimitText(int limit) {
    // A negative limit is raised to 0, since a plain cast to the unsigned WPARAM would turn -1
    // into a huge limit.
    send(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(limit < 0 ? 0 : limit));
}

UINT CEdit::GetLimitText() const {
    return static_cast<UINT>(send(m_hWnd, EM_GETLIMITTEXT));
}

// The third argument has no effect on the message sent.
void CEdit::SetSel(int start, int end, BOOL) {
    send(m_hWnd, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(end));
}

// The positions come back through pointers because the message's return value packs them into 16
// bits each, too few for long text.
void CEdit::GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    send(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

BOOL CEdit::GetModify() const {
    return static_cast<BOOL>(send(m_hWnd, EM_GETMODIFY));
}

void CEdit::SetModify(BOOL modified) {
    send(m_hWnd, EM_SETMODIFY, modified ? 1 : 0);
}

void CEdit::ReplaceSel(LPCSTR text, BOOL canUndo) {
    send(m_hWnd, EM_REPLACESEL, canUndo ? 1 : 0, reinterpret_cast<LPARAM>(text));
}

BOOL CEdit::SetReadOnly(BOOL readOnly) {
    return static_cast<BOOL>(send(m_hWnd, EM_SETREADONLY, readOnly ? 1 : 0));
}

void CEdit::SetPasswordChar(char ch) {
    // Going through unsigned char keeps a character such as 0xB7 at 0xB7. A signed char would be
    // sign-extended to a huge value.
    send(m_hWnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch));
}

// --- CProgressCtrl. -------------------------------------------------------

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(PROGRESS_CLASS, "", style, rect, parent, id);
}

// Both ends share one LPARAM, low in the low word and high in the high word. A low of -10 travels
// as 0xFFF6. Ranges beyond 16 bits need SetRange32().
void CProgressCtrl::SetRange(short low, short high) {
    send(m_hWnd, PBM_SETRANGE, 0, MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
}

void CProgressCtrl::SetRange32(int low, int high) {
    send(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(low), static_cast<LPARAM>(high));
}

// One message serves both ends: TRUE asks for the low limit and FALSE for the high one.
void CProgressCtrl::GetRange(int& low, int& high) const {
    low = static_cast<int>(send(m_hWnd, PBM_GETRANGE, TRUE));
    high = static_cast<int>(send(m_hWnd, PBM_GETRANGE, FALSE));
}

int CProgressCtrl::SetPos(int pos) {
    return static_cast<int>(send(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(pos)));
}

int CProgressCtrl::GetPos() const {
    return static_cast<int>(send(m_hWnd, PBM_GETPOS));
}

int CProgressCtrl::OffsetPos(int delta) {
    // A negative delta survives the trip through the unsigned WPARAM, because converting it back
    // to int restores the value.
    return static_cast<int>(send(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(delta)));
}

int CProgressCtrl::SetStep(int step) {
    return static_cast<int>(send(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(step)));
}

int CProgressCtrl::StepIt() {
    return static_cast<int>(send(m_hWnd, PBM_STEPIT));
}

// --- CScrollBar. ----------------------------------------------------------

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_SCROLLBAR, "", style, rect, parent, id);
}

int CScrollBar::SetScrollPos(int pos, BOOL redraw) {
    // The qualified name is needed here and in the methods below: inside the class, the plain name
    // would find the member and hide the free function.
    return ::platform::SetScrollPos(m_hWnd, SB_CTL, pos, redraw);
}

int CScrollBar::GetScrollPos() const {
    return ::platform::GetScrollPos(m_hWnd, SB_CTL);
}

void CScrollBar::SetScrollRange(int min, int max, BOOL redraw) {
    ::platform::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw);
}

void CScrollBar::GetScrollRange(int* min, int* max) const {
    ::platform::GetScrollRange(m_hWnd, SB_CTL, min, max);
}

// The answer tells whether info was given. The position that the free function returns is not
// passed on.
BOOL CScrollBar::SetScrollInfo(const SCROLLINFO* info, BOOL redraw) {
    if (info == nullptr)
        return FALSE;
    ::platform::SetScrollInfo(m_hWnd, SB_CTL, info, redraw);
    return TRUE;
}

BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask) const {
    if (info == nullptr)
        return FALSE;
    // Size and mask are filled in here, overwriting what the caller put there, so the caller
    // chooses fields through the mask argument alone.
    info->cbSize = sizeof *info;
    info->fMask = mask;
    return ::platform::GetScrollInfo(m_hWnd, SB_CTL, info);
}

void CScrollBar::ShowScrollBar(BOOL show) {
    ::platform::ShowScrollBar(m_hWnd, SB_CTL, show);
}

// --- CSliderCtrl. ---------------------------------------------------------

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(TRACKBAR_CLASS, "", style, rect, parent, id);
}

// The minimum is set without a redraw and the maximum carries the caller's choice, so a change of
// both ends asks for one redraw at most.
void CSliderCtrl::SetRange(int min, int max, BOOL redraw) {
    send(m_hWnd, TBM_SETRANGEMIN, FALSE, min);
    send(m_hWnd, TBM_SETRANGEMAX, redraw, max);
}

int CSliderCtrl::GetRangeMin() const {
    return static_cast<int>(send(m_hWnd, TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const {
    return static_cast<int>(send(m_hWnd, TBM_GETRANGEMAX));
}

void CSliderCtrl::SetPos(int pos) {
    // The TRUE asks the trackbar to redraw, so the thumb shows the new position.
    send(m_hWnd, TBM_SETPOS, TRUE, pos);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(send(m_hWnd, TBM_GETPOS));
}

int CSliderCtrl::SetPageSize(int size) {
    return static_cast<int>(send(m_hWnd, TBM_SETPAGESIZE, 0, size));
}

int CSliderCtrl::GetPageSize() const {
    return static_cast<int>(send(m_hWnd, TBM_GETPAGESIZE));
}

int CSliderCtrl::SetLineSize(int size) {
    return static_cast<int>(send(m_hWnd, TBM_SETLINESIZE, 0, size));
}

void CSliderCtrl::SetTicFreq(int frequency) {
    send(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(frequency));
}

// --- CToolTipCtrl. --------------------------------------------------------

namespace {

// Builds the record by which the tooltip knows a tool. Without a rectangle and with id 0 the tool
// is the whole window, named by its handle. Otherwise it is an area or id within that window.
// Adding, updating and deleting all use this, so the same window and id lead to the same tool.
TOOLINFOA tool_info(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR id) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = wnd != nullptr ? wnd->GetSafeHwnd() : nullptr;
    if (rect == nullptr && id == 0) {
        // TTF_IDISHWND tells the tooltip to read uId as a window handle. TTF_SUBCLASS, set in both
        // branches, lets it follow the mouse without RelayEvent().
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.uId = reinterpret_cast<UINT_PTR>(info.hwnd);
    } else {
        info.uFlags = TTF_SUBCLASS;
        info.uId = id;
        if (rect != nullptr)
            info.rect = *rect;
    }
    // The structure has a non-const text member because it also serves for reading text back,
    // hence the cast.
    info.lpszText = const_cast<LPSTR>(text);
    return info;
}

}  // namespace

// Created as a popup with an empty rectangle, since the tooltip is placed when it is shown and not
// by its creator.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
    return CreateEx(0, TOOLTIPS_CLASS, "", WS_POPUP | style, CRect(0, 0, 0, 0), parent, 0);
}

// Give a rectangle tool a nonzero id. DelTool() and UpdateTipText() pass no rectangle, so they
// take id 0 to mean the tool for the whole window.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCSTR text, const RECT* rect, UINT_PTR id) {
    TOOLINFOA info = tool_info(wnd, text, rect, id);
    return static_cast<BOOL>(send(m_hWnd, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
    // Window and id are enough to find the tool, so text and rectangle stay null.
    TOOLINFOA info = tool_info(wnd, nullptr, nullptr, id);
    send(m_hWnd, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id) {
    TOOLINFOA info = tool_info(wnd, text, nullptr, id);
    send(m_hWnd, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::GetToolCount() const {
    return static_cast<int>(send(m_hWnd, TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::RelayEvent(MSG* msg) {
    send(m_hWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::Activate(BOOL activate) {
    send(m_hWnd, TTM_ACTIVATE, activate ? 1 : 0);
}

// Sets the automatic delay, from which a standard tooltip derives its initial, reshow and display
// times.
void CToolTipCtrl::SetDelayTime(UINT delay) {
    SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(delay));
}

void CToolTipCtrl::SetDelayTime(DWORD which, int ms) {
    // The time travels in the low word, so it has to fit in 16 bits.
    send(m_hWnd, TTM_SETDELAYTIME, which, MAKELONG(static_cast<WORD>(ms), 0));
}

int CToolTipCtrl::GetDelayTime(DWORD which) const {
    return static_cast<int>(send(m_hWnd, TTM_GETDELAYTIME, which));
}

void CToolTipCtrl::Pop() {
    send(m_hWnd, TTM_POP);
}

// --- CTabCtrl. ------------------------------------------------------------

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_TABCONTROL, "", style, rect, parent, id);
}

// Fills in the text alone. For an image or item data, use the overload that takes a TCITEMA.
LONG CTabCtrl::InsertItem(int index, LPCSTR text) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(index, &item);
}

LONG CTabCtrl::InsertItem(int index, TCITEMA* item) {
    // The item is passed by pointer, and its mask decides which fields the control reads.
    return static_cast<LONG>(send(m_hWnd, TCM_INSERTITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::GetItem(int index, TCITEMA* item) const {
    return static_cast<BOOL>(send(m_hWnd, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::SetItem(int index, TCITEMA* item) {
    return static_cast<BOOL>(send(m_hWnd, TCM_SETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}

BOOL CTabCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(send(m_hWnd, TCM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(send(m_hWnd, TCM_DELETEALLITEMS));
}

int CTabCtrl::GetItemCount() const {
    return static_cast<int>(send(m_hWnd, TCM_GETITEMCOUNT));
}

// Answers -1 when no tab is selected.
int CTabCtrl::GetCurSel() const {
    return static_cast<int>(send(m_hWnd, TCM_GETCURSEL));
}

// Returns the control's answer, by convention the tab selected before, or -1.
int CTabCtrl::SetCurSel(int index) {
    return static_cast<int>(send(m_hWnd, TCM_SETCURSEL, static_cast<WPARAM>(index)));
}

// Packs width and height into one LPARAM: 80 by 20 becomes 0x00140050. The previous size comes
// back packed the same way and is split through short, so each part keeps its sign.
CSize CTabCtrl::SetItemSize(CSize size) {
    const LRESULT previous =
        send(m_hWnd, TCM_SETITEMSIZE, 0, MAKELONG(static_cast<WORD>(size.cx), static_cast<WORD>(size.cy)));
    return CSize(static_cast<short>(LOWORD(previous)), static_cast<short>(HIWORD(previous)));
}

BOOL CTabCtrl::GetItemRect(int index, RECT* rect) const {
    return static_cast<BOOL>(send(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

// Changes the rectangle in place. With larger set, a display area becomes the window rectangle
// that would hold it; otherwise a window rectangle becomes the display area inside it.
void CTabCtrl::AdjustRect(BOOL larger, RECT* rect) {
    send(m_hWnd, TCM_ADJUSTRECT, larger ? 1 : 0, reinterpret_cast<LPARAM>(rect));
}

// Does nothing unless a derived class overrides it to draw owner-drawn tabs.
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// Works as in CButton: WM_DRAWITEM goes to DrawItem() and is reported as handled, and other
// messages are declined.
BOOL CTabCtrl::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    if (msg != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

}  // namespace platform
