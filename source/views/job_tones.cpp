/*
 * Lends the caller's pixels to the image library by pointing the job record at a temporary
 * descriptor for one ProcessImage call. The record's own image and frame pointers are saved first
 * and put back afterwards, so the order of save, replace, call and restore matters.
 */
#include "source/views/job_tones.h"

#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "source/control/control_window_calls.h"

namespace views {

namespace {

constexpr uint32_t kAllAdjustments = 0x3fff;
constexpr int kProcessDisplay = 3;

}  // namespace

void apply_job_tones(ControlWindowCallsBase& calls, ScanJob& record, uint8_t* pixels, int width, int lines,
                     int bytes_per_line, ToneArea area) {
    ImageDescriptor descriptor{};
    descriptor.unused = 0;
    descriptor.width = width;  // pixels per line
    descriptor.height = lines;
    descriptor.bytes_per_line = bytes_per_line;
    descriptor.samples = 3;
    descriptor.bits_per_pixel = 24;
    // Only the pointer is stored, so the caller's buffer must stay valid throughout the call.
    descriptor.data = pixels;
    ImageDescriptor* previous_display = record.DisplayImage;
    int32_t* previous_frame = record.FrameRect;
    record.DisplayImage = &descriptor;
    // Unlike the two pointers, this field is not put back and keeps the value after the call.
    record.ProcessFlags = kAllAdjustments;
    // Without a frame the library processes every pixel.
    if (area == ToneArea::kWholeImage)
        record.FrameRect = nullptr;
    calls.ProcessImage(kProcessDisplay, &record);
    // Has to happen before returning, because the descriptor ceases to exist with this function.
    record.DisplayImage = previous_display;
    record.FrameRect = previous_frame;
}

}  // namespace views
