// CRotateTransform: maps a target pixel back to its source position for a
// turn by a free angle combined with one of the eight orientations (quarter
// turns and mirrors). Image buffers crop and count turned frames with it;
// rotate_raw_file.cpp turns whole raw image files.
#pragma once

#include "platform/ui/afx.h"
#include "platform/win/types.h"

// Orientation ids: the job's flip-and-rotate setting and the commands of
// the rotation and flip dialog.
namespace orientation_ids {
inline constexpr int kNormal = 6871;
inline constexpr int kRotate90Cw = 6872;
inline constexpr int kRotate180 = 6873;
inline constexpr int kRotate90Ccw = 6874;
inline constexpr int kFlipHorizontal = 6875;
inline constexpr int kFlipVertical = 6876;
inline constexpr int kFlipHorizontalRotate90Cw = 6877;
inline constexpr int kFlipHorizontalRotate90Ccw = 6878;
}  // namespace orientation_ids

class CRotateTransform {
public:
    // The source rectangle in pixels, right and bottom exclusive.
    CRotateTransform(int left, int top, int right, int bottom, float angle, int orientationId);
    // The whole image 0, 0, width, height.
    CRotateTransform(int width, int height, float angle, int orientationId);

    // The angle is that of the target-to-source mapping: +90 shows the
    // source's right side at the top of the target.
    void SetAngle(float angle, int orientationId);

    // Inline: whole files are turned pixel by pixel through these.
    BOOL MapNearest(int x, int y, int* sx, int* sy) const {
        float fx = 0.0f;
        float fy = 0.0f;
        map(x, y, &fx, &fy);
        *sx = static_cast<int>(fx + 0.5f);
        *sy = static_cast<int>(fy + 0.5f);
        return left <= *sx && *sx < right && top <= *sy && *sy < bottom;
    }
    BOOL MapPoint(int x, int y, platform::CPoint* out) const;
    // The source cell (ix, iy) and the weights fx, fy of its right and
    // lower neighbours; inside when the whole 2 × 2 cell is.
    BOOL MapBilinear(int x, int y, int* ix, int* iy, float* fx, float* fy) const {
        float sx = 0.0f;
        float sy = 0.0f;
        map(x, y, &sx, &sy);
        *ix = sx >= 0.0f ? static_cast<int>(sx) : static_cast<int>(sx) - 1;
        *iy = sy >= 0.0f ? static_cast<int>(sy) : static_cast<int>(sy) - 1;
        *fx = sx - static_cast<float>(*ix);
        *fy = sy - static_cast<float>(*iy);
        return left <= *ix && *ix + 1 < right && top <= *iy && *iy + 1 < bottom;
    }

    float cos_angle() const { return cosA; }
    float sin_angle() const { return sinA; }
    BOOL mirror_x() const { return mirrorX; }
    BOOL mirror_y() const { return mirrorY; }
    float centre_x() const { return centreX; }
    float centre_y() const { return centreY; }

private:
    // Mirror about the centre, then turn about it.
    void map(int x, int y, float* sx, float* sy) const {
        if (mirrorX)
            x -= static_cast<int>(2.0f * (static_cast<float>(x) - centreX));
        if (mirrorY)
            y -= static_cast<int>(2.0f * (static_cast<float>(y) - centreY));
        const float dx = static_cast<float>(x) - centreX;
        const float dy = static_cast<float>(y) - centreY;
        *sx = centreX + dx * cosA - dy * sinA;
        *sy = centreY + dx * sinA + dy * cosA;
    }

    int left;
    int top;
    int right;
    int bottom;
    BOOL mirrorX = FALSE;
    BOOL mirrorY = FALSE;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float cosA = 1.0f;
    float sinA = 0.0f;
};
