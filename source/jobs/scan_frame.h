// A scan frame that can be rotated: the rectangle before rotation, its angle,
// and the four corners and edge lines the rotation gives. Jobs take its
// outline and bounding box; the preview editor hit-tests, drags and turns it.
// Pure geometry in whatever unit the owner uses.
#pragma once

#include "platform/ui/afx.h"
#include "platform/win/types.h"
#include "source/twain/common/tpointf.h"

class CScanFrame {
public:
    using CPoint = platform::CPoint;

    // Handles of HitTest and DragHandle: edges and corners of the frame.
    static constexpr int kOutside = 0;
    static constexpr int kLeft = 1;
    static constexpr int kTopLeft = 2;
    static constexpr int kTop = 3;
    static constexpr int kTopRight = 4;
    static constexpr int kRight = 5;
    static constexpr int kBottomRight = 6;
    static constexpr int kBottom = 7;
    static constexpr int kBottomLeft = 8;
    static constexpr int kInside = 9;
    // A drag never makes a side shorter than this.
    static constexpr int kMinimumSide = 5;

    CScanFrame();
    CScanFrame(const RECT& rect, float angle, float angle_step);

    void Set(int left, int top, int right, int bottom, float angle);
    void SetAngleStep(float step);
    float GetAngle() const { return m_angle; }
    void GetCorners(CPoint out[4]) const;
    CPoint GetCentre() const;
    RECT GetUnrotatedRect() const;
    RECT GetBoundingRect() const;

    int HitTest(int x, int y, int tolerance) const;
    void DragHandle(int handle, int x, int y);
    void Offset(int dx, int dy);
    void RotateBy(float degrees);
    void RotateByDrag(int x0, int y0, int x1, int y1);

    // Geometry that reads no state.
    static CPoint RotatePoint(int x, int y, float degrees);
    static TPointF RotatePointF(float x, float y, float degrees);
    static float Distance(int x1, int y1, int x2, int y2);
    static float DistanceToLine(int ax, int ay, int bx, int by, int px, int py);
    static void LineThrough(float x1, float y1, float x2, float y2, float* A, float* B, float* C);
    static BOOL IntersectLines(float A1, float B1, float C1, float A2, float B2, float C2,
                               CPoint* out);
    static BOOL IntersectLinesF(float A1, float B1, float C1, float A2, float B2, float C2,
                                float* x, float* y);
    // Whether any pixel of the rectangle (right and bottom excluded) has its
    // centre inside the polygon by the winding rule.
    static BOOL PolygonIntersectsRect(const CPoint* points, int n, int left, int top, int right,
                                      int bottom);
    void ComputeCorners(CPoint out[4]) const;
    static void ComputeEdgeLines(const CPoint corners[4], float A[4], float B[4], float C[4]);
    static void ComputeCornersFromLines(CPoint out[4], const float A[4], const float B[4],
                                        const float C[4]);

private:
    void move_edge(int x, int y, int edge, int previous, int next);
    bool side_too_short(int a, int b) const;
    void update_lines();

    RECT m_rect{0, 0, 0, 0};
    float m_angle = 0.0f;
    CPoint m_corners[4];
    float m_line_a[4] = {};
    float m_line_b[4] = {};
    float m_line_c[4] = {};
    float m_angle_step = 0.0f;
};
