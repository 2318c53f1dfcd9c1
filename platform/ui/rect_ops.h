// Rectangle arithmetic with Win32's rules: right and bottom are outside,
// an empty rectangle (no width or no height) holds nothing and an
// intersection or union that comes out empty is set to all zeros.
#pragma once

#include <algorithm>

#include "platform/win/types.h"

namespace platform {

inline BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r == nullptr)
        return FALSE;
    *r = RECT{left, top, right, bottom};
    return TRUE;
}

inline BOOL SetRectEmpty(RECT* r) {
    return SetRect(r, 0, 0, 0, 0);
}

inline BOOL IsRectEmpty(const RECT* r) {
    return r == nullptr || r->right <= r->left || r->bottom <= r->top;
}

inline BOOL PtInRect(const RECT* r, POINT p) {
    return r != nullptr && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

inline BOOL EqualRect(const RECT* a, const RECT* b) {
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

inline BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (r == nullptr)
        return FALSE;
    *r = RECT{r->left + dx, r->top + dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

// Grows each side outwards by dx and dy; negative values shrink it.
inline BOOL InflateRect(RECT* r, int dx, int dy) {
    if (r == nullptr)
        return FALSE;
    *r = RECT{r->left - dx, r->top - dy, r->right + dx, r->bottom + dy};
    return TRUE;
}

// FALSE, with out set empty, when the two share no pixel.
inline BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r))
        return SetRectEmpty(out), FALSE;
    *out = r;
    return TRUE;
}

// The smallest rectangle holding both; an empty one adds nothing.
inline BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (out == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b))
        return SetRectEmpty(out), FALSE;
    if (IsRectEmpty(a)) {
        *out = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE;
    }
    *out = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    return TRUE;
}

}  // namespace platform
