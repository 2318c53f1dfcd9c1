// What every part of one file turn knows of it: the target's and the
// source's sizes, the pixel layout, where each target row and column
// samples the source, and the mapping through the angle and orientation.
#pragma once

#include <vector>

#include "source/jobs/rotate_transform.h"

namespace file_turn {

struct TurnGeometry {
    int width = 0;  // the target, in pixels
    int height = 0;
    int bytes_per_pixel = 0;
    int sample_bytes = 1;  // 2 for 16-bit samples
    int source_width = 0;
    int source_height = 0;
    int row_bytes = 0;  // of a source row
    int target_row_bytes = 0;
    bool bilinear = false;
    float scale = 1.0f;
    float x_divisor = 1.0f;
    float y_divisor = 1.0f;
    std::vector<int> sample_x;  // the source sample column of each target column
    std::vector<int> sample_y;  // the source sample row of each target row
    CRotateTransform transform{1, 1, 0.0f, orientation_ids::kNormal};
};

}  // namespace file_turn
