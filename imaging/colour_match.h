// Colour matching through ICC profiles: one set of colour handles (source,
// target and sRGB profiles, the output and the display transform) and the
// translation of the preview or of a scan strip with it. The preview and the
// scan each own a set, so a preview refresh on the host's thread never
// touches a transform the engine's thread is using.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "interfaces/scan_job.h"
#include "platform/icm/icm.h"

namespace imaging {

// A profile name holding ':', '\' or '/' is a path; any other name is a
// file in the colour directory.
std::string profile_path(const char* name);
// The sRGB display profile of the system folder.
std::string srgb_profile_path();

// Null when the name is empty, the file does not open, or it is not a
// valid profile; the last two are written to the debug output.
HPROFILE OpenIcmProfile(const char* name);

// The layout of the strip in hand, for the scan's translations.
struct StripShape {
    int width = 0;         // output pixels per line
    int lines = 0;         // lines of the strip
    int input_width = 0;   // the scan's input pixels per line
    int input_lines = 0;   // input lines in the strip before expansion
    int samples = 3;       // samples per pixel of the output
};

class ColourMatch {
public:
    ColourMatch() = default;
    ~ColourMatch();
    ColourMatch(const ColourMatch&) = delete;
    ColourMatch& operator=(const ColourMatch&) = delete;

    // Opens the profiles and makes the output transform and, for a
    // preview, the display transform. Handles of an earlier set-up are
    // released first. 0 or kDspColorMatch.
    enum class Use { Preview, Scan };
    [[nodiscard]] int32_t create(const ScanJob& job, Use use);
    // The preview (or the palette's preview pixels), width x lines RGB
    // pixels in place. 0 or kDspColorMatch.
    [[nodiscard]] int32_t match_preview(const ScanJob& job, uint8_t* pixels, int width, int lines);
    // One scan strip at its current stage. With CMYK output the result goes
    // to cmyk_out (inverted to C, M, Y, K) and job.Data points there.
    [[nodiscard]] int32_t match_strip(ScanJob& job, const StripShape& shape, bool before_expansion,
                                      uint8_t* cmyk_out);
    void release();
    bool ready() const { return m_target && m_output; }

private:
    [[nodiscard]] int32_t fail_translate();

    HPROFILE m_source = nullptr;
    HPROFILE m_target = nullptr;
    HPROFILE m_srgb = nullptr;
    HTRANSFORM m_output = nullptr;
    HTRANSFORM m_display = nullptr;
};

// The preview's own handles, made afresh by every matched refresh and
// released when the preview closes.
ColourMatch& preview_colour_match();
// Sets up the preview's handles for the job and matches its pixels.
[[nodiscard]] int32_t match_preview_colours(const ScanJob& job, uint8_t* pixels, int width, int lines);

// The size of the CMYK buffer for a strip buffer of n bytes.
inline size_t cmyk_buffer_size(size_t n) { return n + (n + 2) / 3 + 1024; }

}  // namespace imaging
