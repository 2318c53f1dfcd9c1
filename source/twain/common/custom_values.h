// The three custom slots of a job's resolution list or descreen list.
#pragma once

class CCustomValues {
public:
    CCustomValues() = default;
    CCustomValues(int first, int second, int third) { Set(first, second, third); }
    CCustomValues(const CCustomValues& other) { *this = other; }
    CCustomValues& operator=(const CCustomValues& other);

    // Value i for 0..2; any other index addresses value 0, so a slot number
    // from a file never reaches outside the three.
    int* At(int i) { return &m_values[(i >= 0 && i < kSlots) ? i : 0]; }
    const int* At(int i) const { return &m_values[(i >= 0 && i < kSlots) ? i : 0]; }
    CCustomValues& Set(int first, int second, int third);
    bool operator==(const CCustomValues& other) const;

private:
    static constexpr int kSlots = 3;
    int m_values[kSlots] = {};
};
