#include "source/twain/common/custom_values.h"

CCustomValues& CCustomValues::operator=(const CCustomValues& other) {
    for (int i = 0; i < kSlots; ++i)
        *At(i) = *other.At(i);
    return *this;
}

CCustomValues& CCustomValues::Set(int first, int second, int third) {
    *At(0) = first;
    *At(1) = second;
    *At(2) = third;
    return *this;
}

bool CCustomValues::operator==(const CCustomValues& other) const {
    for (int i = 0; i < kSlots; ++i) {
        if (*At(i) != *other.At(i))
            return false;
    }
    return true;
}
