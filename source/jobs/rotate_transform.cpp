#include "source/jobs/rotate_transform.h"

#include <cmath>

CRotateTransform::CRotateTransform(int left_edge, int top_edge, int right_edge, int bottom_edge,
                                   float angle, int orientationId)
    : left(left_edge), top(top_edge), right(right_edge), bottom(bottom_edge) {
    SetAngle(angle, orientationId);
}

CRotateTransform::CRotateTransform(int width, int height, float angle, int orientationId)
    : CRotateTransform(0, 0, width, height, angle, orientationId) {}

void CRotateTransform::SetAngle(float angle, int orientationId) {
    mirrorX = FALSE;
    mirrorY = FALSE;
    switch (orientationId) {
    case orientation_ids::kRotate90Cw:
        angle -= 90.0f;
        break;
    case orientation_ids::kRotate180:
        angle += 180.0f;
        break;
    case orientation_ids::kRotate90Ccw:
        angle += 90.0f;
        break;
    case orientation_ids::kFlipHorizontal:
        mirrorX = TRUE;
        break;
    case orientation_ids::kFlipVertical:
        mirrorY = TRUE;
        break;
    case orientation_ids::kFlipHorizontalRotate90Cw:
        angle -= 90.0f;
        mirrorX = TRUE;
        break;
    case orientation_ids::kFlipHorizontalRotate90Ccw:
        angle += 90.0f;
        mirrorX = TRUE;
        break;
    default:
        break;
    }
    // fmod first keeps the steps below bounded for any angle a caller
    // passes; the two loops then finish the range exactly.
    if (angle >= 360.0f || angle < 0.0f)
        angle = std::fmod(angle, 360.0f);
    while (angle < 0.0f)
        angle += 360.0f;
    while (angle >= 360.0f)
        angle -= 360.0f;
    // Quarter turns are exact, so they move whole pixels.
    if (angle == 90.0f) {
        cosA = 0.0f;
        sinA = 1.0f;
    } else if (angle == 180.0f) {
        cosA = -1.0f;
        sinA = 0.0f;
    } else if (angle == 270.0f) {
        cosA = 0.0f;
        sinA = -1.0f;
    } else {
        const double radians = angle * 3.14159 / 180.0;
        cosA = static_cast<float>(std::cos(radians));
        sinA = static_cast<float>(std::sin(radians));
    }
    centreX = static_cast<float>(left) + static_cast<float>(right - left - 1) * 0.5f;
    centreY = static_cast<float>(top) + static_cast<float>(bottom - top - 1) * 0.5f;
}

BOOL CRotateTransform::MapPoint(int x, int y, platform::CPoint* out) const {
    int sx = 0;
    int sy = 0;
    const BOOL inside = MapNearest(x, y, &sx, &sy);
    out->x = sx;
    out->y = sy;
    return inside;
}
