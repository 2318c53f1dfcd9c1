/*
 * Turns a job's settings into four text blocks in which the position of a line tells which value
 * it holds. BuildJobInfoText loads the localized words once and hands them, with the job, to one
 * builder for each of the three multi-line blocks. The builders branch on line art, colour or
 * grey, yet write the same number of lines in each case, putting the disabled word or a blank line
 * where a value does not apply. Adding or dropping a line in one branch alone would shift every
 * value below it. No state is kept between calls.
 */
#include "source/dialogs/job_info_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace dialogs {
namespace {

// Scan rectangles are counted in 1/1200 inch, so an edge at 3000 prints as 2.50.
constexpr double kUnitsPerInch = 1200.0;
constexpr int kChannelRed = 0;
constexpr int kChannelGreen = 1;
constexpr int kChannelBlue = 2;
constexpr int kChannelMaster = 3;
constexpr int kChannelGrey = 4;
constexpr int kFirstTransparencyMake = 32813;
constexpr int kLastTransparencyMake = 32817;
constexpr int kFirstHolderMake = 32821;
constexpr int kLastHolderMake = 32825;
constexpr int kFirstTurnedOrientation = 6872;
constexpr int kLastTurnedOrientation = 6878;

// Writes into a fixed 256-byte buffer; vsnprintf cuts longer output at 255 characters and still
// terminates it. The arguments pass through varargs, so their types must match the pattern
// exactly.
std::string format(const char* pattern, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(line, sizeof line, pattern, arguments);
    va_end(arguments);
    return line;
}

// The words of the lines, each with the word a missing key leaves.
struct Words {
    std::string none = "None", disabled = "Disabled", applied = "Applied";
    std::string width = "Width", height = "Height";
    std::string master = "M", red = "R", green = "G", blue = "B";
    std::string inch = "inch", dpi;

    Words() {
        const CLocalizer texts;
        // Each row binds a text id to a member by reference, so the loop below writes a found text
        // straight over that member's default.
        const struct {
            int id;
            std::string& word;
        } keys[] = {
            {text::kTextAutoSetupProfileNone, none},  {text::kTextMsgJobStatusDisable, disabled},
            {text::kTextMsgJobStatusApplied, applied}, {text::kTextDlgTextWidth, width},
            {text::kTextDlgTextHeight, height},        {text::kTextDlgTextChannelMaster, master},
            {text::kTextDlgTextChannelRed, red},       {text::kTextDlgTextChannelGreen, green},
            {text::kTextDlgTextChannelBlue, blue},     {text::kTextMenuSettingUnitInch, inch},
            {text::kTextPopResolutionDpi, dpi},
        };
        for (const auto& key : keys)
            texts.Lookup(key.id, key.word);
        // The width and height texts are field labels elsewhere, ending in
        // a colon; here each stands before " = ".
        for (std::string* word : {&width, &height}) {
            // back() on an empty string is undefined, hence the test for empty first.
            if (!word->empty() && word->back() == ':')
                word->pop_back();
        }
    }
    const std::string& applied_or_none(bool is_applied) const { return is_applied ? applied : none; }
};

// The menu text of a command. Each starts empty, so a command without a
// menu text shows nothing rather than the word of the line before.
std::string menu_text(int command) {
    std::string word;
    const int text_id = QVgVentoraControl::MenuTextIdFromCommand(command);
    if (text_id != 0)
        CLocalizer().Lookup(text_id, word);
    return word;
}

// A menu text, or the custom slot's word when the table has none.
std::string menu_text_or(int command, int custom_text) {
    if (QVgVentoraControl::MenuTextIdFromCommand(command) == 0)
        return CLocalizer().GetText(custom_text);
    return menu_text(command);
}

// Makes from 32813 to 32817 get the negative word and a hyphen in front, those from 32821 to 32825
// the holder word. Both ranges include their ends, and any other original shows its menu text
// alone.
std::string original_text(int original) {
    const std::string make = menu_text(original);
    if (original >= kFirstTransparencyMake && original <= kLastTransparencyMake)
        return CLocalizer().GetText(text::kTextPopOriginalNegative) + "-" + make;
    if (original >= kFirstHolderMake && original <= kLastHolderMake)
        return CLocalizer().GetText(text::kTextNegativeHolder) + "-" + make;
    return make;
}

RECT intersection(const RECT& a, const RECT& b) {
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    // Rectangles that merely touch, such as one ending at 100 and one starting at 100, count as
    // not overlapping. Returning zeros keeps negative widths out of the printed area and image
    // size.
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{0, 0, 0, 0};
    return r;
}

// Gamma is stored in hundredths, so 100 goes into the interpolation as 1.0, together with the
// channel's shadow and highlight.
int midtone(const CJob& job, int channel) {
    return InterpolateHalving(static_cast<float>(job.GetGamma(channel)) / 100.0f, job.GetShadow(channel),
                              job.GetHighlight(channel));
}

std::string input_output_lines(const CJob& job, const Words& words) {
    const int dpi = job.GetResolutionDpi();
    // A resolution of 0 would divide by zero; the scaling then reads 0.
    const double per_dpi = dpi > 0 ? 1.0 / dpi : 0.0;
    // Scaling is output resolution over scan resolution: 600 over 300 gives 2.0, printed below as
    // 200.0%.
    const double x_scale = job.GetOutputXDpi() * per_dpi;
    const double y_scale = job.GetOutputYDpi() * per_dpi;
    // Only the part of the scan rectangle inside the scan area counts, for the corner line and the
    // image size line alike.
    const RECT area = intersection(job.GetScanRect(), job.GetScanArea());
    std::string lines = menu_text(job.GetScanMode()) + "\n";
    lines += original_text(job.GetOriginal()) + "\n";
    lines += format("%d %s\n", dpi, words.dpi.c_str());
    lines += format("%s = %.1f%%, %s = %.1f%%\n", words.width.c_str(), 100.0 * x_scale, words.height.c_str(),
                    100.0 * y_scale);
    lines += format("LT=(%.2f, %.2f), RB=(%.2f, %.2f) %s\n", area.left / kUnitsPerInch, area.top / kUnitsPerInch,
                    area.right / kUnitsPerInch, area.bottom / kUnitsPerInch, words.inch.c_str());
    // Unlike the corners above, this is the size after scaling: an area 2400 units wide at a scale
    // of 2.0 prints as 4.00.
    lines += format("%s = %.2f, %s = %.2f %s\n", words.width.c_str(), (area.right - area.left) / kUnitsPerInch * x_scale,
                    words.height.c_str(), (area.bottom - area.top) / kUnitsPerInch * y_scale, words.inch.c_str());
    // The file size closes the block without a line break, while the other two blocks end with
    // one.
    return lines + file_size_text(job.GetImageBytes());
}

// Writes eight lines in each mode: auto, highlight, midtone, shadow, gamma, brightness, descreen
// and filter. It also reports through shows_brightness whether the brightness line carries a
// number.
std::string level_lines(const CJob& job, const Words& words, bool& shows_brightness) {
    const bool line_art = job.IsLineArtMode() != 0;
    std::string lines = words.applied_or_none(job.GetAutoAdjust() != 0) + "\n";
    if (line_art) {
        for (int line = 0; line < 4; ++line)
            lines += words.disabled + "\n";
    } else if (job.IsColorModeConst()) {
        // Master first: it is what the user set for the whole image.
        const int channels[] = {kChannelMaster, kChannelRed, kChannelGreen, kChannelBlue};
        const std::string* names[] = {&words.master, &words.red, &words.green, &words.blue};
        // Builds one line for all four channels, such as "M=255, R=250, G=255, B=240", calling
        // value_of with the job's channel number. The value is printed with %3d and so must be an
        // integer; gamma, a fraction, gets its own loop below.
        const auto four = [&](auto value_of) {
            std::string line;
            for (int i = 0; i < 4; ++i)
                line += (i > 0 ? ", " : "") + *names[i] + "=" + format("%3d", value_of(channels[i]));
            return line + "\n";
        };
        lines += four([&](int c) { return job.GetHighlight(c); });
        lines += four([&](int c) { return midtone(job, c); });
        lines += four([&](int c) { return job.GetShadow(c); });
        for (int i = 0; i < 4; ++i)
            lines += (i > 0 ? ", " : "") + *names[i] + "=" + format("%2.1f", job.GetGamma(channels[i]) / 100.0);
        lines += "\n";
    } else {
        lines += format("%3d\n%3d\n%3d\n", job.GetHighlight(kChannelGrey), midtone(job, kChannelGrey),
                        job.GetShadow(kChannelGrey));
        lines += format("%2.1f\n", job.GetGamma(kChannelGrey) / 100.0);
    }
    shows_brightness = line_art;
    // Outside line art a blank line holds the place of the brightness, so descreen and filter stay
    // in lines seven and eight.
    lines += line_art ? format("%d\n", job.GetBrightness()) : "\n";
    if (line_art)
        return lines + words.disabled + "\n" + words.disabled + "\n";
    lines += menu_text_or(job.GetDescreenId(), text::kTextDlgCustomDescreen) + "\n";
    return lines + menu_text_or(job.GetFilterId(), text::kTextDlgCustomUSM) + "\n";
}

// Also eight lines in each mode. The last one depends on the caller's colour_matching flag and not
// on the job.
std::string correction_lines(const CJob& job, const Words& words, bool colour_matching) {
    const int orientation = job.GetFlipRotateId();
    std::string lines =
        words.applied_or_none(orientation >= kFirstTurnedOrientation && orientation <= kLastTurnedOrientation) + "\n";
    lines += format("%.3f\n", job.GetRotation());
    lines += words.applied_or_none(job.GetImageInvert() != 0) + "\n";
    if (job.IsLineArtMode()) {
        lines += words.disabled + "\n";
    } else {
        bool curved = false;
        // One channel whose curve is not the identity is enough to report the tone map as applied.
        for (int channel : {kChannelMaster, kChannelRed, kChannelGreen, kChannelBlue})
            curved = curved || !job.GetCurve(channel).IsIdentity();
        lines += words.applied_or_none(curved) + "\n";
    }
    if (job.IsColorModeConst()) {
        lines += words.applied_or_none(!job.GetBalance().IsDefault()) + "\n";
        lines += words.applied_or_none(!job.GetAdjust().IsDefault(CHslAdjust::kAdjust)) + "\n";
        lines += words.applied_or_none(!job.GetNeutralize().IsDefault(CHslAdjust::kNeutralize)) + "\n";
    } else {
        // Balance, adjustment and neutralise exist for colour jobs only; three disabled lines keep
        // the matching line in eighth place.
        for (int line = 0; line < 3; ++line)
            lines += words.disabled + "\n";
    }
    return lines + words.applied_or_none(colour_matching) + "\n";
}

}  // namespace

// The limit is 1024 * 1024 bytes: 1572864 gives "1.5MB" and 512000 gives "500.0KB". One byte below
// the limit still counts as KB and rounds to "1024.0KB".
std::string file_size_text(double bytes) {
    if (bytes >= 1048576.0)
        return format("%.1fMB", bytes / 1024.0 / 1024.0);
    return format("%.1fKB", bytes / 1024.0);
}

JobInfoText BuildJobInfoText(const CJob& job, bool colour_matching) {
    const Words words;
    JobInfoText text;
    text.name = job.GetJobName(FALSE);
    text.input_output = input_output_lines(job, words);
    // shows_brightness is passed by reference and filled in along with the lines.
    text.levels = level_lines(job, words, text.shows_brightness);
    text.corrections = correction_lines(job, words, colour_matching);
    return text;
}

}  // namespace dialogs
