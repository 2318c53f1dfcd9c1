// One call of RotateRawFileScaled: it reads and checks the source's header,
// works out where each target pixel samples, reserves the target and the
// memory budget, and hands the pixels to the aligned or the free turn.
#pragma once

#include <cstdint>
#include <string>

#include "source/jobs/buffer_file.h"
#include "source/jobs/file_turn/pending_target.h"
#include "source/jobs/file_turn/turn_geometry.h"
#include "source/jobs/file_turn/turn_progress.h"

namespace file_turn {

class FileRotation {
public:
    FileRotation(int width, int height, float angle, int orientation, int bytes_per_pixel, int* abortable,
                 bool bilinear, float scale, float x_divisor, float y_divisor, FileTurnProgress* progress);

    // kTurnDone, kTurnAborted, or the text id of the failure, which the
    // progress is out of sight for.
    int run(const std::string& source, const std::string& target);

private:
    int turn(const std::string& source, const std::string& target);
    int read_source_header(const std::string& source);
    int reserve_target(const std::string& target);
    int choose_budget();

    const float m_angle;
    const int m_orientation;
    int* const m_abortable;
    TurnGeometry m_geometry;
    TurnProgress m_progress;
    BufferFileHeader m_header{};
    uint64_t m_target_size = 0;
    uint64_t m_budget = 0;
    PendingTarget m_target;
};

}  // namespace file_turn
