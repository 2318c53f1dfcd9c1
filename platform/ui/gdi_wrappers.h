// Thin class wrappers over the drawing layer: device contexts (owned memory
// contexts, window and paint contexts released on destruction) and GDI
// objects that delete what they own.
#pragma once

#include <string>

#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/paint.h"

namespace platform {

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
};

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data);
    int GetBitmap(BITMAP* out) const;
    operator HBITMAP() const { return m_hObject; }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    operator HFONT() const { return m_hObject; }
};

class CPen : public CGdiObject {
public:
    BOOL CreatePen(int style, int width, COLORREF colour);
    operator HPEN() const { return m_hObject; }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour);
    BOOL CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
    operator HBRUSH() const { return reinterpret_cast<HBRUSH>(m_hObject); }
};

class CDC {
public:
    CDC() = default;
    virtual ~CDC();  // deletes a context it made itself
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    BOOL Attach(HDC dc);
    HDC Detach();

    HGDIOBJ SelectObject(HGDIOBJ object) { return ::platform::SelectObject(m_hDC, object); }
    HGDIOBJ SelectObject(CGdiObject* object) { return SelectObject(object->m_hObject); }
    HGDIOBJ SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
    COLORREF SetTextColor(COLORREF c) { return ::platform::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::platform::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::platform::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::platform::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::platform::SetBkMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::platform::SetStretchBltMode(m_hDC, mode); }
    int SaveDC() { return ::platform::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::platform::RestoreDC(m_hDC, saved); }
    BOOL MoveTo(int x, int y) { return MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) { return ::platform::LineTo(m_hDC, x, y); }
    BOOL TextOut(int x, int y, const std::string& text) {
        return TextOutA(m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
    }
    CSize GetTextExtent(const std::string& text) const {
        SIZE size{};
        GetTextExtentPoint32A(m_hDC, text.c_str(), static_cast<int>(text.size()), &size);
        return CSize(size);
    }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
        return ::platform::BitBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
        return ::platform::StretchBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    void FillSolidRect(const RECT& rect, COLORREF colour);
    void Draw3dRect(const RECT& rect, COLORREF top_left, COLORREF bottom_right) {
        draw_3d_rect(m_hDC, rect, top_left, bottom_right);
    }
    COLORREF GetPixel(int x, int y) const { return ::platform::GetPixel(m_hDC, x, y); }
    int FillRect(const RECT* rect, CBrush* brush) {
        return ::platform::FillRect(m_hDC, rect, brush != nullptr ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    BOOL Rectangle(int l, int t, int r, int b) { return ::platform::Rectangle(m_hDC, l, t, r, b); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::platform::Ellipse(m_hDC, l, t, r, b); }
    BOOL Polyline(const POINT* points, int count) { return ::platform::Polyline(m_hDC, points, count); }
    BOOL Polygon(const POINT* points, int count) { return ::platform::Polygon(m_hDC, points, count); }
    int SetROP2(int mode) { return ::platform::SetROP2(m_hDC, mode); }
    // Mapping modes; the previous value comes back as MFC returns it.
    int SetMapMode(int mode) { return ::platform::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::platform::GetMapMode(m_hDC); }
    CSize SetWindowExt(int x, int y) { return exchange_size(&SetWindowExtEx, x, y); }
    CSize SetViewportExt(int x, int y) { return exchange_size(&SetViewportExtEx, x, y); }
    CPoint SetWindowOrg(int x, int y) { return exchange_point(&SetWindowOrgEx, x, y); }
    CPoint SetViewportOrg(int x, int y) { return exchange_point(&SetViewportOrgEx, x, y); }
    void DPtoLP(POINT* points, int count = 1) const { ::platform::DPtoLP(m_hDC, points, count); }
    void LPtoDP(POINT* points, int count = 1) const { ::platform::LPtoDP(m_hDC, points, count); }

protected:
    bool m_owned = false;  // made by CreateCompatibleDC

private:
    CSize exchange_size(BOOL (*set)(HDC, int, int, SIZE*), int x, int y) {
        SIZE previous{0, 0};
        set(m_hDC, x, y, &previous);
        return CSize(previous);
    }
    CPoint exchange_point(BOOL (*set)(HDC, int, int, POINT*), int x, int y) {
        POINT previous{0, 0};
        set(m_hDC, x, y, &previous);
        return CPoint(previous);
    }
};

// The client-area context of a window, released on destruction.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hwnd;
};

// BeginPaint / EndPaint around a scope.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hwnd;
};

}  // namespace platform
