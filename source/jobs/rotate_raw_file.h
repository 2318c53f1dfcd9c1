// Turning and flipping whole raw image files (the 44-byte-header files of
// buffer_file.h): the result is written as a new file of the same kind, in
// bands and tiles that fit the memory budget, with a progress whose Abort
// the loop polls. The target appears under its name only once it is
// complete. The turn shows nothing itself: the control window's status
// window shows its progress and a box its failure (file_turn_window.h).
// The parts of a turn live in file_turn/.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"
#include "source/jobs/file_turn/row_window.h"

// What a turn shows while it runs: a message, a percent and, when the turn
// can be aborted, an Abort the turn polls between rows.
class FileTurnProgress {
public:
    virtual ~FileTurnProgress() = default;
    // Shows the progress, with an Abort when abortable; false when it
    // cannot be shown (the turn then runs without it).
    virtual bool open(bool abortable) = 0;
    virtual void message(int text_id) = 0;
    virtual void percent(int percent) = 0;
    // Lets waiting input through; true once Abort was pressed.
    virtual bool aborted() = 0;
    // Out of sight before a failure is told.
    virtual void hide() = 0;
};

// width and height are the target's size in pixels; bytesPerPixel 0 takes
// it from the source header. A non-zero *abortable gives the progress an
// Abort; it is set to 0 when the file is complete. progress may be null.
// A failure leaves in *failure_text, when given, the text id of the
// message its caller is to show; Abort leaves 0.
BOOL RotateRawFile(const std::string& source, const std::string& target, int width, int height, float angle,
                   int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear,
                   FileTurnProgress* progress = nullptr, int* failure_text = nullptr);
// The target samples the source at scale × position / divisor, centred on
// the source.
BOOL RotateRawFileScaled(const std::string& source, const std::string& target, int width, int height, float angle,
                         int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear, float scale,
                         float xDivisor, float yDivisor, FileTurnProgress* progress = nullptr,
                         int* failure_text = nullptr);

namespace rotate_file {

// In place of half the available physical memory when the budget is
// worked out; 0 restores the system's figure. For tests and benchmarks.
void set_memory_limit_override(uint64_t bytes);

}  // namespace rotate_file
