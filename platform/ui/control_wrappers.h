// Class wrappers over the built-in controls, in the thin class layer of
// afx.h: each binds to its control window and forwards to its messages.
// Owner-drawn buttons and tabs get WM_DRAWITEM reflected to DrawItem.
#pragma once

#include "platform/ui/afx.h"
#include "platform/ui/controls.h"

namespace platform {

class CButton : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL pushed);
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HBITMAP SetBitmap(HBITMAP bitmap);
    // Called for WM_DRAWITEM of an owner-drawn button; the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CEdit : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void LimitText(int limit = 0);
    void SetLimitText(UINT limit) { LimitText(static_cast<int>(limit)); }
    UINT GetLimitText() const;
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    void SetPasswordChar(char ch);
};

class CProgressCtrl : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short low, short high);
    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int pos);
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);
    int StepIt();
};

class CScrollBar : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    void SetScrollRange(int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int* min, int* max) const;
    BOOL SetScrollInfo(const SCROLLINFO* info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(SCROLLINFO* info, UINT mask = SIF_ALL) const;
    void ShowScrollBar(BOOL show = TRUE);
};

class CSliderCtrl : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int min, int max, BOOL redraw = FALSE);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int pos);
    int GetPos() const;
    int SetPageSize(int size);
    int GetPageSize() const;
    int SetLineSize(int size);
    void SetTicFreq(int frequency);
};

class CToolTipCtrl : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Without a rectangle and id, the tool is the whole window (TTF_IDISHWND).
    BOOL AddTool(CWnd* wnd, LPCSTR text, const RECT* rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id = 0);
    int GetToolCount() const;
    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);
    // The automatic delay (initial delay, pop-up after ten times it), or one
    // delay by its TTDT_* name; ms -1 restores the default.
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD which, int ms);
    int GetDelayTime(DWORD which) const;
    void Pop();
};

class CTabCtrl : public CWnd {
public:
    using CWnd::Create;  // the window layer's form stays callable
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, LPCSTR text);
    LONG InsertItem(int index, TCITEMA* item);
    BOOL GetItem(int index, TCITEMA* item) const;
    BOOL SetItem(int index, TCITEMA* item);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    CSize SetItemSize(CSize size);
    BOOL GetItemRect(int index, RECT* rect) const;
    void AdjustRect(BOOL larger, RECT* rect);
    // Called for WM_DRAWITEM of an owner-drawn tab; the base draws nothing.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

}  // namespace platform
