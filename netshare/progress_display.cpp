/*
 * Turns transfer figures into display texts and a percentage, and stores the estimated remaining
 * seconds back into the figures. When nothing is shown, the figures are not touched.
 */
#include "netshare/progress_display.h"

#include <cstdio>

namespace netshare {

ProgressTexts compute_progress(bool shown, const std::string& user, TransferFigures* f, const DisplayTexts& texts) {
    ProgressTexts out;
    if (!shown) {
        out.user = texts.no_user;
        out.image_size = "0 " + texts.bytes;
        out.remaining = "0 " + texts.time_unit;
        return out;
    }
    out.user = user;
    char line[128];
    std::snprintf(line, sizeof line, "%lu %s", static_cast<unsigned long>(f->total_bytes), texts.bytes.c_str());
    out.image_size = line;
    // Doubles keep the multiplication by 100 from overflowing 32 bits.
    if (f->total_bytes != 0 && f->delivered_bytes != 0)
        out.percent = static_cast<int>(static_cast<double>(f->delivered_bytes) / f->total_bytes * 100.0);
    if (f->start_time == 0)
        return out;
    const int64_t elapsed = int64_t{f->last_chunk_time} - f->start_time;
    // Whole bytes per second: 250000 of 1000000 bytes after 10 s give 25000, so 30 s remain.
    const uint64_t rate = elapsed > 0 ? f->delivered_bytes / static_cast<uint64_t>(elapsed) : 0;
    f->remaining_seconds = 0;
    if (rate != 0) {
        const double remaining =
            (static_cast<double>(f->total_bytes) - static_cast<double>(f->delivered_bytes)) / static_cast<double>(rate);
        // A fraction below one second shows as 1; a delivery beyond the total gives 0.
        f->remaining_seconds = remaining >= 1.0 ? static_cast<uint32_t>(remaining) : remaining > 0.0 ? 1u : 0u;
    }
    // At 0 percent the remaining text stays empty, so the display keeps its old one.
    if (out.percent >= 1 && out.percent <= 100) {
        if (f->remaining_seconds != 0) {
            std::snprintf(line, sizeof line, "%d %s", static_cast<int>(f->remaining_seconds), texts.time_unit.c_str());
            out.remaining = line;
        } else {
            out.remaining = texts.unknown;
        }
    }
    return out;
}

}  // namespace netshare
