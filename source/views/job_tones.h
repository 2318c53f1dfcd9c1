// The job's tone and colour settings applied to RGB pixels in memory by the
// image library (command 3 on the job's record), for the views that draw a
// processed copy: the preview's display buffer and the proof's own copy.
#pragma once

#include <cstdint>

class ControlWindowCallsBase;
struct ScanJob;

namespace views {

enum class ToneArea { kJobFrame, kWholeImage };

// The pixels are width × lines at bytes_per_line, 3 bytes a pixel. The
// record points at them only for the call: a stack descriptor must not
// outlive it in the job.
void apply_job_tones(ControlWindowCallsBase& calls, ScanJob& record, uint8_t* pixels, int width, int lines,
                     int bytes_per_line, ToneArea area);

}  // namespace views
