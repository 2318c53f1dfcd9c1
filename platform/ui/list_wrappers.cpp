// The list control wrappers: creation by class name and one message per call.
#include "platform/ui/list_wrappers.h"

#include <vector>

#include "platform/ui/bitmap_resources.h"
#include "platform/ui/message_queue.h"

namespace platform {

namespace {

// Wraps the list box, combo box and list view controls, plus image lists, in classes whose methods
// mostly turn one call into one window message. Control methods go through send with m_hWnd and
// narrow the LRESULT to their own return type, so a control's negative error codes reach the
// caller unless a method says otherwise. CImageList has no window: it owns a handle and passes it
// to the ImageList functions. Drawing runs the other way, as OnChildNotify hands owner-draw
// messages to the virtual DrawItem and MeasureItem. A control must have been created before its
// methods have a window to talk to.
LRESULT send(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageA(hwnd, msg, wParam, lParam);
}

// Passes the pointer itself. The message is sent synchronously, so a control that keeps its own
// strings needs the text only for the length of the call.
LPARAM text_param(LPCSTR text) {
    return reinterpret_cast<LPARAM>(text);
}

// Asks for the length first, then the text. A negative length is the control's error for a missing
// item and gives an empty string, so the caller cannot tell a missing item from one with empty
// text.
std::string text_from(HWND hwnd, UINT length_msg, UINT text_msg, int index) {
    const LRESULT length = send(hwnd, length_msg, static_cast<WPARAM>(index));
    if (length < 0)
        return std::string();
    // Room for item data too, which lists without strings copy out.
    std::vector<char> buffer(static_cast<size_t>(length) + sizeof(ULONG_PTR) + 1, '\0');
    send(hwnd, text_msg, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    // The copy stops at the first NUL, and the zero-filled buffer with its extra byte guarantees
    // one. A text of 5 characters gets 5 + 8 + 1 = 14 bytes in a 64-bit build.
    return std::string(buffer.data());
}

// Owner-drawn list and combo boxes hand their drawing and measuring to the
// bound object.
template <typename Control>
BOOL reflect_owner_draw(Control& control, UINT msg, LPARAM lParam, LRESULT* result) {
    // The calls go through a reference to the control, so an override in a derived class runs.
    // MeasureItem must write its height into the structure behind lParam, because that is how the
    // answer gets back.
    if (msg == WM_DRAWITEM) {
        control.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    } else if (msg == WM_MEASUREITEM) {
        control.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    } else {
        // FALSE leaves the message unhandled and result untouched, so the caller goes on with its
        // usual processing.
        return FALSE;
    }
    // The message counts as handled even if DrawItem or MeasureItem was the empty base version. A
    // caller that wants no result value may pass null.
    if (result != nullptr)
        *result = TRUE;
    return TRUE;
}

}  // namespace

// --- CListBox. ------------------------------------------------------------

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // The style goes through as given, so the caller supplies WS_CHILD, WS_VISIBLE and the LBS_
    // flags itself.
    return CWnd::Create(WC_LISTBOX, "", style, rect, parent, id);
}

// Returns the index the item landed on, which in a sorted box need not be the last. An owner-drawn
// box without LBS_HASSTRINGS stores the pointer value as item data instead of the text, so what it
// points to must then outlive the item.
int CListBox::AddString(LPCSTR text) {
    return static_cast<int>(send(m_hWnd, LB_ADDSTRING, 0, text_param(text)));
}

// Index -1 appends. Unlike AddString this does not sort, even in a box with the sort style.
int CListBox::InsertString(int index, LPCSTR text) {
    return static_cast<int>(send(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(index), text_param(text)));
}

// Returns the number of items left, or a negative error. Later items move down by one, so indexes
// kept from before the call are stale.
int CListBox::DeleteString(UINT index) {
    return static_cast<int>(send(m_hWnd, LB_DELETESTRING, index));
}

void CListBox::ResetContent() {
    send(m_hWnd, LB_RESETCONTENT);
}

int CListBox::GetCount() const {
    return static_cast<int>(send(m_hWnd, LB_GETCOUNT));
}

int CListBox::GetCurSel() const {
    return static_cast<int>(send(m_hWnd, LB_GETCURSEL));
}

// Index -1 clears the selection, and the control then returns LB_ERR although nothing failed.
// Meant for single-selection boxes.
int CListBox::SetCurSel(int index) {
    return static_cast<int>(send(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(index)));
}

// No buffer size is sent, so the buffer must hold GetTextLen(index) characters plus the NUL.
int CListBox::GetText(int index, LPSTR buffer) const {
    return static_cast<int>(send(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CListBox::GetText(int index, std::string& out) const {
    out = text_from(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, index);
}

int CListBox::GetTextLen(int index) const {
    return static_cast<int>(send(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(index)));
}

// Matches items that begin with text, ignoring case. The search starts after start and wraps round
// to the top; -1 searches from the first item.
int CListBox::FindString(int start, LPCSTR text) const {
    return static_cast<int>(send(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(start), text_param(text)));
}

int CListBox::FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(send(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), text_param(text)));
}

// Searches as FindString does and selects the match. Without a match it returns LB_ERR and the
// selection stays as it was.
int CListBox::SelectString(int start, LPCSTR text) {
    return static_cast<int>(send(m_hWnd, LB_SELECTSTRING, static_cast<WPARAM>(start), text_param(text)));
}

// An error comes back as LB_ERR widened to all one bits, which is the same as a stored value of
// -1.
ULONG_PTR CListBox::GetItemData(int index) const {
    return static_cast<ULONG_PTR>(send(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CListBox::SetItemData(int index, ULONG_PTR data) {
    return static_cast<int>(send(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

// For a missing item this is a pointer with all bits set, not null, since it only recasts what
// GetItemData returns.
void* CListBox::GetItemDataPtr(int index) const {
    return reinterpret_cast<void*>(GetItemData(index));
}

int CListBox::SetItemDataPtr(int index, void* data) {
    return SetItemData(index, reinterpret_cast<ULONG_PTR>(data));
}

int CListBox::GetItemHeight(int index) const {
    return static_cast<int>(send(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

int CListBox::SetItemHeight(int index, UINT height) {
    // The height travels in the low word, so only its low 16 bits arrive. The index matters only
    // in a box with variable item heights; otherwise it should be 0.
    return static_cast<int>(send(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELONG(height, 0)));
}

int CListBox::GetItemRect(int index, RECT* rect) const {
    return static_cast<int>(send(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListBox::GetTopIndex() const {
    return static_cast<int>(send(m_hWnd, LB_GETTOPINDEX));
}

int CListBox::SetTopIndex(int index) {
    return static_cast<int>(send(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(index)));
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const {
    // Both coordinates are client coordinates packed into 16 bits each, so an x of -1 travels as
    // 0xFFFF.
    const LRESULT r = send(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELONG(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    // The high word is the outside flag and the low word the index: a reply of 0x00010003 means
    // item 3 is nearest but the point is outside.
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    return reflect_owner_draw(*this, msg, lParam, result);
}

// --- CComboBox. -----------------------------------------------------------

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_COMBOBOX, "", style, rect, parent, id);
}

// Returns the index the item was given, in sort order if the box sorts, or a negative error. As
// with the list box, an owner-drawn combo box without strings stores the pointer value itself.
int CComboBox::AddString(LPCSTR text) {
    return static_cast<int>(send(m_hWnd, CB_ADDSTRING, 0, text_param(text)));
}

int CComboBox::InsertString(int index, LPCSTR text) {
    return static_cast<int>(send(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(index), text_param(text)));
}

int CComboBox::DeleteString(UINT index) {
    return static_cast<int>(send(m_hWnd, CB_DELETESTRING, index));
}

void CComboBox::ResetContent() {
    send(m_hWnd, CB_RESETCONTENT);
}

int CComboBox::GetCount() const {
    return static_cast<int>(send(m_hWnd, CB_GETCOUNT));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(send(m_hWnd, CB_GETCURSEL));
}

// Index -1 clears the selection and empties the edit field; the control returns CB_ERR for that as
// well as for a bad index.
int CComboBox::SetCurSel(int index) {
    return static_cast<int>(send(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index)));
}

// The buffer must hold GetLBTextLen(index) characters plus the NUL, since no size goes with the
// message.
int CComboBox::GetLBText(int index, LPSTR buffer) const {
    return static_cast<int>(send(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
}

void CComboBox::GetLBText(int index, std::string& out) const {
    out = text_from(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index);
}

int CComboBox::GetLBTextLen(int index) const {
    return static_cast<int>(send(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index)));
}

int CComboBox::FindString(int start, LPCSTR text) const {
    return static_cast<int>(send(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(start), text_param(text)));
}

int CComboBox::FindStringExact(int start, LPCSTR text) const {
    return static_cast<int>(send(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), text_param(text)));
}

// Selects the first item after start that begins with text and shows it in the selection field;
// without a match the current selection is kept.
int CComboBox::SelectString(int start, LPCSTR text) {
    return static_cast<int>(send(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(start), text_param(text)));
}

ULONG_PTR CComboBox::GetItemData(int index) const {
    return static_cast<ULONG_PTR>(send(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index)));
}

int CComboBox::SetItemData(int index, ULONG_PTR data) {
    return static_cast<int>(send(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

void CComboBox::ShowDropDown(BOOL show) {
    send(m_hWnd, CB_SHOWDROPDOWN, show ? TRUE : FALSE);
}

BOOL CComboBox::GetDroppedState() const {
    return static_cast<BOOL>(send(m_hWnd, CB_GETDROPPEDSTATE));
}

// The rectangle is in screen coordinates and describes the list part in its dropped-down state.
void CComboBox::GetDroppedControlRect(RECT* rect) const {
    send(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}

int CComboBox::GetItemHeight(int index) const {
    return static_cast<int>(send(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(index)));
}

// Index -1 sets the height of the selection field instead of a list item; GetItemHeight reads it
// back with the same index.
int CComboBox::SetItemHeight(int index, UINT height) {
    return static_cast<int>(send(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(index), MAKELONG(height, 0)));
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
    return reflect_owner_draw(*this, msg, lParam, result);
}

// --- CImageList. ----------------------------------------------------------

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    // The held list goes first, so a failed creation leaves the object empty rather than with its
    // old images. Handles copied out earlier die here too.
    DeleteImageList();
    m_hImageList = ImageList_Create(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF key) {
    DeleteImageList();
    // The number of images follows from the bitmap's width: 64 pixels with cx 16 gives four.
    // Pixels of the key colour become transparent.
    m_hImageList = ImageList_LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(bitmapId), cx, grow, key,
                                        IMAGE_BITMAP, LR_DEFAULTCOLOR);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr)
        return FALSE;
    ImageList_Destroy(m_hImageList);
    // Clearing the handle makes a second call, or the destructor after an explicit call, find
    // nothing to destroy and return FALSE.
    m_hImageList = nullptr;
    return TRUE;
}

BOOL CImageList::Attach(HIMAGELIST list) {
    // Refuses to replace a list already held, which would otherwise lose its only owner. On
    // success the object owns the handle and destroys it later.
    if (m_hImageList != nullptr || list == nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

// Gives up ownership without destroying: the caller must now destroy the handle, and the
// destructor has nothing left to do. Returns null if the object was empty.
HIMAGELIST CImageList::Detach() {
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

int CImageList::GetImageCount() const {
    return ImageList_GetImageCount(m_hImageList);
}

// Returns the index of the first new image, or -1 on failure. A bitmap several images wide adds
// them all at once, and mask may be null.
int CImageList::Add(CBitmap* image, CBitmap* mask) {
    return ImageList_Add(m_hImageList, image != nullptr ? image->m_hObject : nullptr,
                         mask != nullptr ? mask->m_hObject : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF key) {
    return ImageList_AddMasked(m_hImageList, image != nullptr ? image->m_hObject : nullptr, key);
}

int CImageList::Add(HICON icon) {
    return ImageList_AddIcon(m_hImageList, icon);
}

// Later images move down by one, so image numbers stored in items may then show another picture.
// Index -1 removes them all.
BOOL CImageList::Remove(int index) {
    return ImageList_Remove(m_hImageList, index);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT at, UINT style) {
    // The test for a null dc must come first, because the call reads dc->m_hDC.
    return dc != nullptr && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
}

COLORREF CImageList::SetBkColor(COLORREF colour) {
    return ImageList_SetBkColor(m_hImageList, colour);
}

COLORREF CImageList::GetBkColor() const {
    return ImageList_GetBkColor(m_hImageList);
}

// --- CListCtrl. -----------------------------------------------------------

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(WC_LISTVIEW, "", style, rect, parent, id);
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
    // The zero wParam means no mask, so the whole set of extended styles is replaced. To add one
    // style, pass GetExtendedStyle() combined with it. Returns the previous set.
    return static_cast<DWORD>(send(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

DWORD CListCtrl::GetExtendedStyle() const {
    return static_cast<DWORD>(send(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE));
}

int CListCtrl::InsertColumn(int index, const LVCOLUMNA* column) {
    return static_cast<int>(send(m_hWnd, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}

int CListCtrl::InsertColumn(int index, LPCSTR heading, int format, int width, int subItem) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.fmt = format;
    column.pszText = const_cast<LPSTR>(heading);
    // -1 means not given: the mask bit stays clear and the control ignores the field. A width of
    // 120 sets LVCF_WIDTH and cx, while the default sets neither. The same holds for subItem
    // below.
    if (width != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = width;
    }
    if (subItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = subItem;
    }
    return InsertColumn(index, &column);
}

BOOL CListCtrl::DeleteColumn(int index) {
    return static_cast<BOOL>(send(m_hWnd, LVM_DELETECOLUMN, static_cast<WPARAM>(index)));
}

// The caller sets column->mask to choose the fields it wants and, for LVCF_TEXT, supplies pszText
// and cchTextMax.
BOOL CListCtrl::GetColumn(int index, LVCOLUMNA* column) const {
    return static_cast<BOOL>(send(m_hWnd, LVM_GETCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(column)));
}

int CListCtrl::GetColumnWidth(int index) const {
    return static_cast<int>(send(m_hWnd, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(index)));
}

BOOL CListCtrl::SetColumnWidth(int index, int width) {
    // Only the low word carries the width, so -1 arrives as 0xFFFF and the control must read it as
    // a signed 16-bit number to see a negative special value.
    return static_cast<BOOL>(send(m_hWnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(index), MAKELONG(width, 0)));
}

// The position is in item->iItem, not in the message. Use the returned index afterwards, since a
// sorting list may place the item elsewhere; -1 means failure.
int CListCtrl::InsertItem(const LVITEMA* item) {
    return static_cast<int>(send(m_hWnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

int CListCtrl::InsertItem(int index, LPCSTR text) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int index, LPCSTR text, int image) {
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    return InsertItem(&item);
}

// Later items move down by one, so a loop deleting several items by index should run from the
// highest to the lowest.
BOOL CListCtrl::DeleteItem(int index) {
    return static_cast<BOOL>(send(m_hWnd, LVM_DELETEITEM, static_cast<WPARAM>(index)));
}

BOOL CListCtrl::DeleteAllItems() {
    return static_cast<BOOL>(send(m_hWnd, LVM_DELETEALLITEMS));
}

int CListCtrl::GetItemCount() const {
    return static_cast<int>(send(m_hWnd, LVM_GETITEMCOUNT));
}

BOOL CListCtrl::GetItem(LVITEMA* item) const {
    return static_cast<BOOL>(send(m_hWnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItem(const LVITEMA* item) {
    return static_cast<BOOL>(send(m_hWnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(item)));
}

BOOL CListCtrl::SetItemText(int index, int subItem, LPCSTR text) {
    LVITEMA item{};
    // The row travels in wParam, so iItem stays 0. Column 0 is the item's own text and higher
    // numbers are subitems.
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    return static_cast<BOOL>(send(m_hWnd, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetItemText(int index, int subItem, LPSTR buffer, int size) const {
    LVITEMA item{};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    return static_cast<int>(send(m_hWnd, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

std::string CListCtrl::GetItemText(int index, int subItem) const {
    // Grows the buffer until the text fits.
    for (int size = 256;; size *= 4) {
        std::vector<char> buffer(static_cast<size_t>(size), '\0');
        const int length = GetItemText(index, subItem, buffer.data(), size);
        // A full buffer may mean cut text, so only a length below size - 1 is accepted. A text of
        // 300 fills 256 bytes with 255 characters, then fits in 1024. A text of exactly 255 also
        // takes the second pass. The size test ends the loop at 1048576 bytes, where longer text
        // is cut.
        if (length < size - 1 || size >= (1 << 20))
            return std::string(buffer.data(), static_cast<size_t>(length));
    }
}

BOOL CListCtrl::SetItemData(int index, ULONG_PTR data) {
    LVITEMA item{};
    // LVIF_PARAM alone keeps the item's text, image and state out of the change.
    item.mask = LVIF_PARAM;
    item.iItem = index;
    item.lParam = static_cast<LPARAM>(data);
    return SetItem(&item);
}

ULONG_PTR CListCtrl::GetItemData(int index) const {
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = index;
    // Failure gives 0, unlike the list and combo boxes, so a stored 0 and a missing item look
    // alike.
    return GetItem(&item) ? static_cast<ULONG_PTR>(item.lParam) : 0;
}

// Only bits set in mask change. State LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED selects
// the item and takes its focus away. Index -1 applies the change to all items.
BOOL CListCtrl::SetItemState(int index, UINT state, UINT mask) {
    LVITEMA item{};
    item.state = state;
    item.stateMask = mask;
    return static_cast<BOOL>(send(m_hWnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

UINT CListCtrl::GetItemState(int index, UINT mask) const {
    return static_cast<UINT>(send(m_hWnd, LVM_GETITEMSTATE, static_cast<WPARAM>(index), static_cast<LPARAM>(mask)));
}

// The search excludes start itself, so begin with -1 and pass each result back in to walk the
// matches, for example with LVNI_SELECTED; -1 ends the walk.
int CListCtrl::GetNextItem(int start, int flags) const {
    return static_cast<int>(send(m_hWnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), static_cast<LPARAM>(flags)));
}

UINT CListCtrl::GetSelectedCount() const {
    return static_cast<UINT>(send(m_hWnd, LVM_GETSELECTEDCOUNT));
}

int CListCtrl::GetSelectionMark() const {
    return static_cast<int>(send(m_hWnd, LVM_GETSELECTIONMARK));
}

int CListCtrl::SetSelectionMark(int index) {
    return static_cast<int>(send(m_hWnd, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(index)));
}

int CListCtrl::FindItem(const LVFINDINFOA* info, int start) const {
    return static_cast<int>(send(m_hWnd, LVM_FINDITEMA, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(info)));
}

// A null list removes the current one. Only the raw handle is passed, so the CImageList still owns
// it and must live as long as the control uses it. The previous handle is returned and not
// destroyed here.
HIMAGELIST CListCtrl::SetImageList(CImageList* list, int which) {
    return reinterpret_cast<HIMAGELIST>(send(m_hWnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which),
                                             reinterpret_cast<LPARAM>(list != nullptr ? list->m_hImageList : nullptr)));
}

HIMAGELIST CListCtrl::GetImageList(int which) const {
    return reinterpret_cast<HIMAGELIST>(send(m_hWnd, LVM_GETIMAGELIST, static_cast<WPARAM>(which)));
}

BOOL CListCtrl::GetItemRect(int index, RECT* rect, UINT code) const {
    if (rect == nullptr)
        return FALSE;
    // The rectangle carries input as well: the control reads from left which part of the item is
    // wanted, then overwrites all four sides. The old value of left is lost even if the call
    // fails.
    rect->left = static_cast<LONG>(code);
    return static_cast<BOOL>(send(m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect)));
}

int CListCtrl::HitTest(CPoint point, UINT* flags) const {
    LVHITTESTINFO info{};
    info.pt = point;
    const int index = HitTest(&info);
    // The flags are filled in by the message, so they are copied only after it. They tell where
    // the point lies even when the index is -1.
    if (flags != nullptr)
        *flags = info.flags;
    return index;
}

int CListCtrl::HitTest(LVHITTESTINFO* info) const {
    return static_cast<int>(send(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}

// With partialOk TRUE, an item that is already partly in view causes no scrolling.
BOOL CListCtrl::EnsureVisible(int index, BOOL partialOk) {
    return static_cast<BOOL>(send(m_hWnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}

int CListCtrl::GetTopIndex() const {
    return static_cast<int>(send(m_hWnd, LVM_GETTOPINDEX));
}

// Counts the items that fit fully in list or report view; in the icon views it is the total number
// of items.
int CListCtrl::GetCountPerPage() const {
    return static_cast<int>(send(m_hWnd, LVM_GETCOUNTPERPAGE));
}

// Returns success, not the previous colour as CImageList::SetBkColor does.
BOOL CListCtrl::SetBkColor(COLORREF colour) {
    return static_cast<BOOL>(send(m_hWnd, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)));
}

COLORREF CListCtrl::GetBkColor() const {
    return static_cast<COLORREF>(send(m_hWnd, LVM_GETBKCOLOR));
}

BOOL CListCtrl::SetTextColor(COLORREF colour) {
    return static_cast<BOOL>(send(m_hWnd, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)));
}

}  // namespace platform
