/*
 * Turns colour samples, rectangles and sizes into the text and settings an information display
 * needs, with results that depend on the arguments alone. A picker reading takes two steps:
 * picker_sides runs the sample bytes through inversion, gamma, tables and transform as the
 * notation requires, then picker_lines turns the stored bytes into numbers. Both must be given the
 * same picker type, since the bytes do not say which notation they hold. Frame sizes are converted
 * with unit_factor before formatting, and numeric_frame_request and frame_on_area are inverse
 * shifts between scan-area and dialog coordinates.
 */
#include "source/views/info_window_rules.h"

#include <cstdio>
#include <cstring>

#include "source/jobs/tone/hsl_color.h"
#include "source/jobs/tone/lk_table.h"
#include "source/views/preview_readout.h"

namespace views {
namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // snprintf ends the text within the buffer, so a longer result would be cut at 63 characters
    // instead of overrunning it.
    char text[64];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Truncated after adding a half, as every value on the lines is.
int rounded(double value) { return static_cast<int>(value + 0.5); }

// An ink amount of a byte that holds 255 minus it, in percent.
int ink_percent(BYTE v) { return rounded((255 - v) / 255.0 * 100.0); }

// Table entries are ints and may lie outside a byte. Clamping comes before the cast because the
// cast alone would wrap: 256 would turn into 0 instead of 255.
BYTE through(const CLkTable* table, BYTE v) {
    if (table == nullptr)
        return v;
    const int mapped = *table->At(v);
    return static_cast<BYTE>(mapped < 0 ? 0 : (mapped > 255 ? 255 : mapped));
}

// One pixel on its way to a line: three bytes of RGB, and a fourth that a
// CMYK transform fills. The fourth starts at 0 before every transform, so
// a failed one still leaves a defined K.
struct Pixel {
    BYTE bytes[4] = {};

    // Works on a copy, so the caller's sample stays as it was and can start a second chain for the
    // other side.
    static Pixel of(const BYTE rgb[3]) {
        Pixel p;
        std::memcpy(p.bytes, rgb, 3);
        return p;
    }
    // Each step changes the bytes in place and returns the same pixel, so a chain runs from left
    // to right and its written order is the processing order. The temporary that starts a chain
    // lives until the end of the full expression, which keeps the reference handed to keep valid.
    Pixel& gamma(const PickerInputs& in) {
        for (int i = 0; i < 3; ++i) bytes[i] = through(in.gamma, bytes[i]);
        return *this;
    }
    Pixel& tables(const PickerInputs& in) {
        bytes[0] = through(in.red, bytes[0]);
        bytes[1] = through(in.green, bytes[1]);
        bytes[2] = through(in.blue, bytes[2]);
        return *this;
    }
    // Inversion mirrors the three colour bytes, 0 to 255 and 200 to 55. The fourth byte is left
    // out because it holds no colour before a transform.
    Pixel& inverted(const PickerInputs& in) {
        if (in.invert)
            for (int i = 0; i < 3; ++i) bytes[i] = static_cast<BYTE>(255 - bytes[i]);
        return *this;
    }
    // An empty std::function would throw when called, hence the test; without one the colour bytes
    // go on unchanged.
    Pixel& transform(const PickerInputs& in, int target_bytes) {
        bytes[3] = 0;
        if (in.transform)
            in.transform(bytes, target_bytes);
        return *this;
    }
};

// A count of 3 leaves the side's fourth byte at the 0 it was initialised with.
void keep(const Pixel& pixel, BYTE* side, int count) { std::memcpy(side, pixel.bytes, static_cast<size_t>(count)); }

}  // namespace

// An unknown type gets the RGB captions, the same fallback that picker_lines uses, so captions and
// values agree.
PickerLines picker_captions(int picker_type) {
    switch (picker_type) {
    case kPickerCmyk: return {"C:", "M:", "Y:", "K:"};
    case kPickerLab: return {"L:", "a:", "b:", ""};
    case kPickerHsl: return {"H:", "S:", "L:", ""};
    case kPickerGrey: return {"K:", "", "", ""};
    default: return {"R:", "G:", "B:", ""};
    }
}

// The before side gets gamma and transform only; the after side adds the job's inversion and the
// three tables. Where the tables go depends on the notation: for CMYK and Lab they act on RGB
// ahead of the transform, while the match mode's RGB, HSL and grey apply them to the transform's
// result.
PickerSides picker_sides(int picker_type, const BYTE before[3], const BYTE after[3], const PickerInputs& in) {
    PickerSides sides;
    switch (picker_type) {
    case kPickerCmyk:
        keep(Pixel::of(before).gamma(in).transform(in, 4), sides.before, 4);
        // Starts from the before sample on purpose: the after argument is read only outside the
        // match mode, in the default case.
        keep(Pixel::of(before).inverted(in).gamma(in).tables(in).transform(in, 4), sides.after, 4);
        return sides;
    case kPickerLab:
        keep(Pixel::of(before).gamma(in).transform(in, 3), sides.before, 3);
        keep(Pixel::of(before).inverted(in).gamma(in).tables(in).transform(in, 3), sides.after, 3);
        return sides;
    default:
        if (!in.match_mode) {
            std::memcpy(sides.before, before, 3);
            std::memcpy(sides.after, after, 3);
            return sides;
        }
        keep(Pixel::of(before).gamma(in).transform(in, 3), sides.before, 3);
        // The tables come last here. Moving them ahead of the transform would change the result
        // whenever either one is not the identity.
        keep(Pixel::of(before).inverted(in).gamma(in).transform(in, 3).tables(in), sides.after, 3);
        return sides;
    }
}

// Each line shows before/after. CMYK and grey bytes count downwards, so 255 prints as 0% and 0 as
// 100%; a byte of 204 gives 51 / 255, or 20%.
PickerLines picker_lines(int picker_type, const PickerSides& s) {
    const BYTE* b = s.before;
    const BYTE* a = s.after;
    switch (picker_type) {
    case kPickerCmyk:
        return {format("C:%d%%/%d%%", ink_percent(b[0]), ink_percent(a[0])),
                format("M:%d%%/%d%%", ink_percent(b[1]), ink_percent(a[1])),
                format("Y:%d%%/%d%%", ink_percent(b[2]), ink_percent(a[2])),
                format("K:%d%%/%d%%", ink_percent(b[3]), ink_percent(a[3]))};
    case kPickerLab: {
        auto lightness = [](BYTE v) { return rounded(v / 255.0 * 100.0); };
        // Rounds on the 0 to 240 scale and shifts afterwards, because adding a half and truncating
        // rounds properly only for values that are not negative. Byte 0 gives -120, 128 gives 120
        // - 120 = 0 and 255 gives 120.
        auto axis = [](BYTE v) { return rounded(v / 255.0 * 240.0) - 120; };
        return {format("L:%d/%d", lightness(b[0]), lightness(a[0])), format("a:%d/%d", axis(b[1]), axis(a[1])),
                format("b:%d/%d", axis(b[2]), axis(a[2])), ""};
    }
    case kPickerHsl: {
        int bh = 0, bs = 0, bl = 0, ah = 0, as = 0, al = 0;
        RgbToHsl(b[0], b[1], b[2], &bh, &bs, &bl);
        RgbToHsl(a[0], a[1], a[2], &ah, &as, &al);
        return {format("H:%d/%d", bh, ah), format("S:%d%%/%d%%", bs, as), format("L:%d/%d", bl, al), ""};
    }
    case kPickerGrey:
        // A sample's grey level is its green component.
        return {format("K:%d%%/%d%%", ink_percent(b[1]), ink_percent(a[1])), "", "", ""};
    default:
        return {format("R:%d/%d", b[0], a[0]), format("G:%d/%d", b[1], a[1]), format("B:%d/%d", b[2], a[2]), ""};
    }
}

// The cast drops the fraction towards zero, so 12.9 shows as 12 and -0.5 as 0.
std::string cursor_line(char axis, double value, bool whole) {
    if (whole)
        return format("%c:%d", axis, static_cast<int>(value));
    return format("%c:%5.1f", axis, value);
}

// The factor is units per inch, and dividing by 1200 brings the frame to inches. A frame 2400 wide
// is 5.08 cm, shown as "W:  5.1"; in pixels at 300 dpi it is 2400 * 300 / 1200 = 600, shown as
// "W:600".
FrameLines frame_lines(const RECT& frame, float degrees, int view_unit, int job_dpi) {
    const double f = unit_factor(view_unit, job_dpi);
    const double width = (frame.right - frame.left) * f / 1200.0;
    const double height = (frame.bottom - frame.top) * f / 1200.0;
    const bool whole = view_unit == kUnitPixel || view_unit == kUnitPica || view_unit == kUnitPoint;
    FrameLines lines;
    lines.width = whole ? format("W:%d", static_cast<int>(width)) : format("W:%5.1f", width);
    lines.height = whole ? format("H:%d", static_cast<int>(height)) : format("H:%5.1f", height);
    lines.angle = format("R:%5.1f", static_cast<double>(degrees));
    return lines;
}

// Exactly 1024 still prints as "1024.00 KB"; 1536 prints as "1.50 MB".
std::string free_space_text(uint64_t kilobytes) {
    if (kilobytes > 1024)
        return format("%-.2f MB", static_cast<double>(kilobytes) / 1024.0);
    return format("%-.2f KB", static_cast<double>(kilobytes));
}

// CMYK is offered only in the match mode with a CMYK job, and Lab only in the match mode. A
// checked notation that is no longer offered falls back to RGB, so the check never rests on a
// missing item; other choices are kept.
PickerMenuPlan picker_menu_plan(int picker_type, bool match_mode, bool cmyk_job) {
    PickerMenuPlan plan;
    plan.picker_type = picker_type;
    if (match_mode) {
        if (cmyk_job)
            plan.inserted.push_back(kPickerCmyk);
        plan.inserted.push_back(kPickerLab);
        if (!cmyk_job && picker_type == kPickerCmyk)
            plan.picker_type = kPickerRgb;
        return plan;
    }
    if (picker_type == kPickerCmyk || picker_type == kPickerLab)
        plan.picker_type = kPickerRgb;
    return plan;
}

// The order differs from that of the view units: pixel follows point here, whereas point is the
// last view unit. The subtraction in ruler_unit_index therefore cannot replace this mapping.
// Unknown units count as inch.
int numeric_unit_index(int view_unit) {
    switch (view_unit) {
    case kUnitCm: return 1;
    case kUnitMm: return 2;
    case kUnitPixel: return 5;
    case kUnitPica: return 3;
    case kUnitPoint: return 4;
    default: return 0;
    }
}

// Frame and bounds are both measured from the area's corner, so they can be compared directly.
// With the area's left at 100, a frame from 400 to 900 opens as 300 to 800, and frame_on_area adds
// the 100 back.
NumericFrameRequest numeric_frame_request(const RECT& frame, const RECT& scan_area, bool line_art, float rotation,
                                          int view_unit) {
    NumericFrameRequest request;
    request.frame = RECT{frame.left - scan_area.left, frame.top - scan_area.top, frame.right - scan_area.left,
                         frame.bottom - scan_area.top};
    request.bounds = RECT{0, 0, scan_area.right - scan_area.left, scan_area.bottom - scan_area.top};
    request.angle_enabled = !line_art;
    request.angle = line_art ? 0.0f : rotation;
    request.unit_index = numeric_unit_index(view_unit);
    return request;
}

RECT frame_on_area(const RECT& r, const RECT& scan_area) {
    return RECT{r.left + scan_area.left, r.top + scan_area.top, r.right + scan_area.left, r.bottom + scan_area.top};
}

// In a Windows font request a negative height means character height and a positive one cell
// height. The sign is turned first so that one comparison limits both forms: 14 becomes -14 and
// then -11, -8 stays, and 0 stays 0.
int label_font_height(int height) {
    if (height > 0)
        height = -height;
    return height < -11 ? -11 : height;
}

}  // namespace views
