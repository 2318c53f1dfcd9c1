#include "source/jobs/rotate_raw_file.h"

#include "source/jobs/file_turn/file_rotation.h"

BOOL RotateRawFileScaled(const std::string& source, const std::string& target, int width, int height, float angle,
                         int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear, float scale,
                         float xDivisor, float yDivisor, FileTurnProgress* progress, int* failure_text) {
    file_turn::FileRotation rotation(width, height, angle, orientationId, bytesPerPixel, abortable, bilinear != FALSE,
                                     scale, xDivisor, yDivisor, progress);
    const int result = rotation.run(source, target);
    if (failure_text != nullptr)
        *failure_text = result == file_turn::kTurnAborted ? 0 : result;
    return result == file_turn::kTurnDone ? TRUE : FALSE;
}

BOOL RotateRawFile(const std::string& source, const std::string& target, int width, int height, float angle,
                   int orientationId, int bytesPerPixel, int* abortable, BOOL bilinear, FileTurnProgress* progress,
                   int* failure_text) {
    return RotateRawFileScaled(source, target, width, height, angle, orientationId, bytesPerPixel, abortable,
                               bilinear, 1.0f, 1.0f, 1.0f, progress, failure_text);
}
