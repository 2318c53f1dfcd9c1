// The drawing wrappers' owned handles.
#include "platform/ui/gdi_wrappers.h"

#include <utility>

#include "platform/ui/bitmap_resources.h"

namespace platform {

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject != nullptr || object == nullptr)
        return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    return std::exchange(m_hObject, nullptr);
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr)
        return FALSE;
    return ::platform::DeleteObject(std::exchange(m_hObject, nullptr));
}

BOOL CBitmap::LoadBitmap(UINT id) {
    return Attach(LoadBitmapA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::platform::CreateCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bits, const void* data) {
    return Attach(::platform::CreateBitmap(width, height, planes, bits, data));
}

int CBitmap::GetBitmap(BITMAP* out) const {
    return GetObjectA(m_hObject, sizeof(BITMAP), out);
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
    return Attach(CreateFontIndirectA(font));
}

BOOL CBrush::CreateSolidBrush(COLORREF colour) {
    if (m_hObject != nullptr)
        return FALSE;  // one brush per object; making another would leak it
    return Attach(reinterpret_cast<HGDIOBJ>(::platform::CreateSolidBrush(colour)));
}

BOOL CPen::CreatePen(int style, int width, COLORREF colour) {
    return Attach(::platform::CreatePen(style, width, colour));
}

CDC::~CDC() {
    if (m_owned)
        DeleteDC();
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC != nullptr)
        return FALSE;
    m_hDC = ::platform::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_owned ? TRUE : FALSE;
}

BOOL CDC::DeleteDC() {
    if (m_hDC == nullptr || !m_owned)
        return FALSE;
    m_owned = false;
    return ::platform::DeleteDC(std::exchange(m_hDC, nullptr));
}

BOOL CDC::Attach(HDC dc) {
    if (m_hDC != nullptr || dc == nullptr)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    m_owned = false;
    return std::exchange(m_hDC, nullptr);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    ::platform::FillRect(m_hDC, &rect, brush);
    ::platform::DeleteObject(brush);
}

CClientDC::CClientDC(CWnd* wnd) : m_hwnd(wnd != nullptr ? wnd->GetSafeHwnd() : nullptr) {
    m_hDC = GetDC(m_hwnd);
}

CClientDC::~CClientDC() {
    if (m_hDC != nullptr)
        ReleaseDC(m_hwnd, m_hDC);
    m_hDC = nullptr;
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hwnd(wnd != nullptr ? wnd->GetSafeHwnd() : nullptr) {
    m_hDC = BeginPaint(m_hwnd, &m_ps);
}

CPaintDC::~CPaintDC() {
    if (m_hDC != nullptr)
        EndPaint(m_hwnd, &m_ps);
    m_hDC = nullptr;
}

}  // namespace platform
