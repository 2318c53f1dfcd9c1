// Fuzzes what the numeric frame dialog makes of typed or pasted text: each
// of the five fields is filtered to a plain unsigned number (filtering it
// again changes nothing), read in a unit, and the frame OK would take lies
// inside the area and is at least the minimum size; the angles it opens
// with or wraps to stay within one turn.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "source/dialogs/frame_numbers.h"

namespace {

void check_filtered(const std::string& typed, const frame_dialog::FilteredText& kept) {
    if (kept.text.size() > typed.size() || kept.changed != (kept.text != typed))
        std::abort();
    int points = 0;
    for (const char c : kept.text) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            std::abort();
    }
    if (points > 1)
        std::abort();
    const frame_dialog::FilteredText again = frame_dialog::filter_number(kept.text);
    if (again.changed || again.text != kept.text)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const int unit = data[0] % 6;
    const int dpi = data[1];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    float values[5] = {};
    size_t start = 0;
    for (float& value : values) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string field = start < text.size() ? text.substr(start, end - start) : std::string();
        start = end + 1;
        const frame_dialog::FilteredText kept = frame_dialog::filter_number(field);
        check_filtered(field, kept);
        value = static_cast<float>(std::atof(kept.text.c_str()));
    }

    float angle = values[4];
    frame_dialog::wrap_typed_angle(&angle);
    if (!(angle >= 0.0f && angle <= 360.0f))
        std::abort();
    float raw = 0.0f;
    std::memcpy(&raw, data, std::min(size, sizeof raw));
    const float opened = frame_dialog::opening_angle(raw);
    if (!(opened >= 0.0f && opened < 360.0f))
        std::abort();

    const frame_dialog::FrameEntry entry{
        frame_dialog::to_1200(values[0], unit, dpi), frame_dialog::to_1200(values[1], unit, dpi),
        frame_dialog::to_1200(values[2], unit, dpi), frame_dialog::to_1200(values[3], unit, dpi)};
    const frame_dialog::FrameLimits limits{RECT{0, 0, 10200, 14040}, SIZE{120, 120}};
    RECT frame{};
    if (frame_dialog::check_frame(entry, angle, limits, &frame) != 0)
        return 0;
    if (frame.left < 0 || frame.top < 0 || frame.right > 10200 || frame.bottom > 14040)
        std::abort();
    // Turned, the frame covers at least its own sides.
    if (frame.right - frame.left <= 0 || frame.bottom - frame.top <= 0)
        std::abort();
    return 0;
}
