// A point of two single-precision coordinates, the exact form the frame
// geometry turns and intersects before it rounds to whole units.
#pragma once

class TPointF {
public:
    TPointF() = default;
    TPointF(float x, float y) : m_x(x), m_y(y) {}

    float GetX() const { return m_x; }
    float GetY() const { return m_y; }

    TPointF operator+(const TPointF& other) const { return {m_x + other.m_x, m_y + other.m_y}; }
    TPointF operator-(const TPointF& other) const { return {m_x - other.m_x, m_y - other.m_y}; }
    TPointF operator-() const { return {-m_x, -m_y}; }
    TPointF& operator+=(const TPointF& other) {
        m_x += other.m_x;
        m_y += other.m_y;
        return *this;
    }
    TPointF& operator-=(const TPointF& other) {
        m_x -= other.m_x;
        m_y -= other.m_y;
        return *this;
    }
    void Offset(float dx, float dy) {
        m_x += dx;
        m_y += dy;
    }
    TPointF Offset(float dx, float dy) const { return {m_x + dx, m_y + dy}; }

    // Exact comparison: the geometry relies on points it copied, not on
    // points it recomputed.
    bool operator==(const TPointF& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator!=(const TPointF& other) const { return !(*this == other); }

private:
    float m_x = 0.0f;
    float m_y = 0.0f;
};
