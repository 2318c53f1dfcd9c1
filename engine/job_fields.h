// ScanJob fields the engine reads by offset where the shared record's names
// and the image library's differ. The word at 86 is the contrast the image
// library applies and the word at 88 its brightness (for line art the
// threshold), so the window's brightness byte takes 88 and its contrast
// byte 86.
#pragma once

#include "interfaces/scan_job.h"

namespace engine {

inline int16_t window_brightness_word(const ScanJob& job) { return job.Contrast; }  // offset 88
inline int16_t window_contrast_word(const ScanJob& job) { return job.Brightness; }  // offset 86

}  // namespace engine
