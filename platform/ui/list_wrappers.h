// Class wrappers over the list controls and image lists, in the thin class
// layer of afx.h. Owner-drawn list and combo boxes get WM_DRAWITEM and
// WM_MEASUREITEM reflected to DrawItem and MeasureItem.
#pragma once

#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/gdi_wrappers.h"
#include "platform/ui/list_controls.h"

namespace platform {

// Declares class wrappers for list boxes, combo boxes, list views and image lists. The three
// control classes add no data of their own to CWnd and keep items, text and selection in the
// window, so each query asks the control afresh. List and combo boxes can be derived from to draw
// their own items: OnChildNotify receives the message and calls the virtual methods. CImageList
// stands apart as the sole owner of a handle, which CListCtrl borrows when it is given a list.
class CListBox : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, LPSTR buffer) const;
    // Sizes the string itself; out becomes empty for a missing item, which GetTextLen can tell
    // apart by its negative result.
    void GetText(int index, std::string& out) const;
    int GetTextLen(int index) const;
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;
    int SelectString(int start, LPCSTR text);
    ULONG_PTR GetItemData(int index) const;
    int SetItemData(int index, ULONG_PTR data);
    // Nothing here owns or frees the pointed-to data, so whoever sets it must release it before
    // deleting items.
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    int GetItemRect(int index, RECT* rect) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    // The item nearest the point; outside is set when the point lies off it.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;
    // Called for the list's WM_DRAWITEM and WM_MEASUREITEM; the base draws
    // nothing and keeps the suggested height.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // An override sets item->itemHeight; the structure is shared with the sender, so the change is
    // the reply.
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    // Returns TRUE for the two owner-draw messages and FALSE for others. An override that handles
    // more should pass the rest on to this one, or DrawItem and MeasureItem are no longer called.
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Mirrors CListBox with the CB_ messages, and adds the drop-down list. The text getters have LB in
// their names and read list items, not the edit field.
class CComboBox : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, LPSTR buffer) const;
    void GetLBText(int index, std::string& out) const;
    int GetLBTextLen(int index) const;
    int FindString(int start, LPCSTR text) const;
    int FindStringExact(int start, LPCSTR text) const;
    int SelectString(int start, LPCSTR text);
    ULONG_PTR GetItemData(int index) const;
    int SetItemData(int index, ULONG_PTR data);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(RECT* rect) const;
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
    // Empty in the base, as is MeasureItem, so an owner-drawn combo box needs an override to show
    // its items.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// Holds one image list or none. Both Create forms replace the held list, whereas Attach needs an
// empty object; Detach is the way to take a list out alive.
class CImageList {
public:
    CImageList() = default;
    ~CImageList();  // destroys the list it holds
    // A copy would hold the same handle, and both destructors would destroy it.
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // Public, and read directly by CListCtrl::SetImageList. Assigning to it bypasses the ownership
    // rules: the old list is not destroyed, and the new one will be.
    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Lends the handle without giving it away, so the caller must not destroy it.
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // From a bitmap resource cut into images cx wide, key masked.
    BOOL Create(UINT bitmapId, int cx, int grow, COLORREF key);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    int GetImageCount() const;
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF key);
    int Add(HICON icon);
    BOOL Remove(int index);
    BOOL Draw(CDC* dc, int index, POINT at, UINT style);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
};

// Items are addressed by row and subitem, and most calls fill an LVITEMA whose mask says which
// fields count. The overloads taking plain values build that structure and pass it to the pointer
// forms or straight to the control.
class CListCtrl : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    int InsertColumn(int index, const LVCOLUMNA* column);
    // A width or subItem of -1 leaves that field out, so a real value of -1 cannot be given here;
    // use the LVCOLUMNA form for that.
    int InsertColumn(int index, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int index);
    BOOL GetColumn(int index, LVCOLUMNA* column) const;
    int GetColumnWidth(int index) const;
    BOOL SetColumnWidth(int index, int width);
    int InsertItem(const LVITEMA* item);
    int InsertItem(int index, LPCSTR text);
    int InsertItem(int index, LPCSTR text, int image);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL GetItem(LVITEMA* item) const;
    BOOL SetItem(const LVITEMA* item);
    BOOL SetItemText(int index, int subItem, LPCSTR text);
    // Returns the number of characters copied, cut to size - 1. The std::string form repeats this
    // call with larger buffers.
    int GetItemText(int index, int subItem, LPSTR buffer, int size) const;
    std::string GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, ULONG_PTR data);
    ULONG_PTR GetItemData(int index) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    int FindItem(const LVFINDINFOA* info, int start = -1) const;
    HIMAGELIST SetImageList(CImageList* list, int which);
    HIMAGELIST GetImageList(int which) const;
    // The code is one of the LVIR_ values, such as LVIR_BOUNDS for the whole item. A null rect
    // returns FALSE without asking the control.
    BOOL GetItemRect(int index, RECT* rect, UINT code) const;
    int HitTest(CPoint point, UINT* flags = nullptr) const;
    // Takes the point in info->pt, in client coordinates, and fills in the rest of the structure.
    int HitTest(LVHITTESTINFO* info) const;
    BOOL EnsureVisible(int index, BOOL partialOk);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    BOOL SetTextColor(COLORREF colour);
};

}  // namespace platform
