// Samples of the preview's small windows for the snapshots: the magnifier
// with a block of picked colours, and the two rulers of a letter-size page
// with their markers, in a given unit.
#pragma once

#include <memory>

#include "platform/win/types.h"

class ViewSample {
public:
    virtual ~ViewSample() = default;
    virtual HWND window() const = 0;  // the top-level window, shown; null if not made
};

std::unique_ptr<ViewSample> make_magnifier_sample();
// unit: 0 inch, 1 cm, 2 mm, 3 pixel, 4 pica, 5 point.
std::unique_ptr<ViewSample> make_rulers_sample(int unit);
