// Shared by the colour tests of the image library: a system folder with a
// colour directory of Little CMS profiles, raw preview files, a scan driven
// strip by strip, and Little CMS float transforms as the oracle.
#pragma once

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imaging/process_image.h"
#include "imaging/raw_preview.h"
#include "imaging/strip_pipeline.h"
#include "imaging_fixture.h"
#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "platform/win/system_info.h"
#include "platform/win/temp_system_folder.h"
#include "tests/imaging/raw_files.h"
#include "tests/platform/icm/profile_fixtures.h"

namespace colour_test {

enum class Space { Rgb, Cmyk, Lab };

// Little CMS float transform through the same files and intents.
class Oracle {
public:
    Oracle(const std::vector<std::string>& paths, Space out);
    ~Oracle();
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;
    // 8-bit RGB in; out as the matched bytes should be: RGB, CMYK inverted
    // (255 - ink), Lab with a and b around 128.
    std::vector<uint8_t> run8(const uint8_t* rgb, size_t pixels) const;
    std::vector<uint16_t> run16(const uint16_t* rgb, size_t pixels) const;

private:
    void* m_transform = nullptr;
    Space m_out;
};

class ColourFolder {
public:
    ColourFolder();
    std::string color_dir() const { return m_folder.path() + "color/"; }
    std::string path(const std::string& name) const { return color_dir() + name; }
    bool remove_srgb();
    // Puts the bytes of a profile written elsewhere in as color/name.
    bool install_profile(const std::string& written, const std::string& name);
    std::string system() const { return m_folder.path(); }
    std::string scratch(const std::string& name) const { return m_folder.scratch_path() + name; }

private:
    platform::TempSystemFolder m_folder;
};

// The standard files of a ColourFolder.
inline constexpr const char* kScanner = "scanner.icc";
inline constexpr const char* kTarget = "target srgb.icc";
inline constexpr const char* kCmyk = "printer cmyk.icc";
inline constexpr const char* kLab = "lab.icc";
inline constexpr const char* kSrgb = "sRGB Color Space Profile.icm";



struct ScanRun {
    int32_t begin = 0;
    std::vector<int32_t> results;
    std::vector<uint8_t> bytes;   // every strip's output, in order
    std::vector<int> strip_lines;
    int width = 0, lines = 0, bytes_per_line = 0, samples = 0, bits = 0;
    uint8_t palette[768] = {};
    int32_t end = 0;
};

// A colour frame of width x lines at 600 dpi, fed in strips of
// lines_per_strip raw lines of raw_line bytes through commands 8 to 10.






namespace detail {

inline uint8_t to8(double v) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

inline cmsUInt32Number out_format(Space s) {
    return s == Space::Rgb ? TYPE_RGB_DBL : (s == Space::Cmyk ? TYPE_CMYK_DBL : TYPE_Lab_DBL);
}

}  // namespace detail

inline Oracle::Oracle(const std::vector<std::string>& paths, Space out) : m_out(out) {
    std::vector<cmsHPROFILE> profiles;
    std::vector<cmsUInt32Number> intents;
    for (size_t i = 0; i < paths.size(); ++i) {
        cmsHPROFILE p = cmsOpenProfileFromFile(paths[i].c_str(), "r");
        profiles.push_back(p);
        intents.push_back(p ? cmsGetHeaderRenderingIntent(p) : 0);
        // A device profile in the middle is passed through, into its space
        // and out again.
        const bool middle = i > 0 && i + 1 < paths.size();
        if (p && middle && cmsGetDeviceClass(p) != cmsSigAbstractClass) {
            profiles.push_back(cmsOpenProfileFromFile(paths[i].c_str(), "r"));
            intents.push_back(intents.back());
        }
    }
    std::vector<cmsBool> bpc(profiles.size(), FALSE);
    std::vector<cmsFloat64Number> adaptation(profiles.size(), 1.0);
    m_transform = cmsCreateExtendedTransform(nullptr, static_cast<cmsUInt32Number>(profiles.size()),
                                             profiles.data(), bpc.data(), intents.data(), adaptation.data(),
                                             nullptr, 0, TYPE_RGB_DBL, detail::out_format(out), cmsFLAGS_NOCACHE);
    for (cmsHPROFILE p : profiles)
        if (p)
            cmsCloseProfile(p);
    EXPECT_NE(m_transform, nullptr);
}

inline Oracle::~Oracle() {
    if (m_transform)
        cmsDeleteTransform(m_transform);
}

inline std::vector<uint8_t> Oracle::run8(const uint8_t* rgb, size_t pixels) const {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < pixels; ++i) {
        const double in[3] = {rgb[3 * i] / 255.0, rgb[3 * i + 1] / 255.0, rgb[3 * i + 2] / 255.0};
        double o[4] = {};
        cmsDoTransform(m_transform, in, o, 1);
        if (m_out == Space::Rgb)
            for (int c = 0; c < 3; ++c)
                out.push_back(detail::to8(o[c] * 255.0));
        else if (m_out == Space::Cmyk)
            for (int c = 0; c < 4; ++c)
                out.push_back(detail::to8(255.0 - o[c] / 100.0 * 255.0));
        else {
            out.push_back(detail::to8(o[0] * 255.0 / 100.0));
            out.push_back(detail::to8(o[1] + 128.0));
            out.push_back(detail::to8(o[2] + 128.0));
        }
    }
    return out;
}

inline std::vector<uint16_t> Oracle::run16(const uint16_t* rgb, size_t pixels) const {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < pixels; ++i) {
        const double in[3] = {rgb[3 * i] / 65535.0, rgb[3 * i + 1] / 65535.0, rgb[3 * i + 2] / 65535.0};
        double o[4] = {};
        cmsDoTransform(m_transform, in, o, 1);
        for (int c = 0; c < 3; ++c)
            out.push_back(static_cast<uint16_t>(std::lround(std::fmin(65535.0, std::fmax(0.0, o[c] * 65535.0)))));
    }
    return out;
}

inline ColourFolder::ColourFolder() {
    using namespace icc_fixtures;
    EXPECT_TRUE(m_folder.write_file("color/.keep", ""));
    EXPECT_TRUE(write_scanner_rgb(path(kScanner)));
    ProfileTexts target;
    target.description = "Target sRGB";
    EXPECT_TRUE(write_srgb(path(kTarget), target));
    EXPECT_TRUE(write_cmyk_printer(path(kCmyk)));
    EXPECT_TRUE(write_lab(path(kLab)));
    ProfileTexts display;
    display.description = "sRGB Color Space Profile";
    EXPECT_TRUE(write_srgb(path(kSrgb), display));
    m_folder.seal();
}

inline bool ColourFolder::remove_srgb() {
    m_folder.allow_shipped_changes("a test takes the display profile away from the installation");
    return m_folder.remove_file(std::string("color/") + kSrgb);
}

inline bool ColourFolder::install_profile(const std::string& written, const std::string& name) {
    m_folder.allow_shipped_changes("a test adds a damaged profile to the installation");
    return m_folder.copy_in(written, "color/" + name);
}

inline void write_raw_preview(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
    RawImageHeader header{};
    header.width = width;
    header.height = height;
    header.resolution = 100;
    header.bits_per_pixel = 24;
    header.samples = 3;
    header.bits_per_sample = 8;
    std::vector<uint8_t> bytes(QV_RAW_HEADER_SIZE);
    imaging::write_raw_header(header, bytes.data());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    imaging_test::write_file(path, bytes);
}

inline std::unique_ptr<ScanJob> colour_job(int width, int lines, int32_t* rect) {
    auto job = imaging_test::reset_job();
    job->BitsPerSample = 8;
    job->RectUnit = 600;
    job->ScanResX = job->ScanResY = 600;
    job->OutputResX = job->OutputResY = 600;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = width;
    rect[3] = lines;
    job->Rect = rect;
    job->Flags = QV_FLAG_ALL_TABLES;
    return job;
}

inline ScanRun run_scan(ScanJob job, int width, int lines, const std::vector<uint8_t>& raw, size_t raw_line,
                 int lines_per_strip) {
    imaging_test::ScopedStripBudget budget(raw_line * static_cast<size_t>(lines_per_strip));
    ScanRun run;
    int32_t rect[4] = {0, 0, width, lines};
    job.Rect = rect;
    run.begin = imaging::process_image(QV_CMD_BEGIN_SCAN, &job);
    if (run.begin != 0)
        return run;
    run.width = static_cast<int>(job.Width);
    run.lines = job.Lines;
    run.bytes_per_line = job.BytesPerLine;
    run.samples = job.SamplesPerPixel;
    run.bits = job.BitsPerSample;
    std::memcpy(run.palette, job.Palette, sizeof run.palette);
    uint8_t* input = job.Data;
    const int per_strip = job.StripLines;
    size_t fed = 0;
    while (job.LinesDone < job.Lines && fed < raw.size()) {
        const size_t bytes = std::min(raw.size() - fed, raw_line * static_cast<size_t>(per_strip));
        job.Data = input;
        std::memcpy(input, raw.data() + fed, bytes);
        fed += bytes;
        const int32_t result = imaging::process_image(QV_CMD_PROCESS_STRIP, &job);
        run.results.push_back(result);
        if (result != 0)
            break;
        run.strip_lines.push_back(job.StripLines);
        const size_t out = static_cast<size_t>(job.StripLines) * static_cast<size_t>(run.bytes_per_line);
        run.bytes.insert(run.bytes.end(), job.Data, job.Data + out);
    }
    run.end = imaging::process_image(QV_CMD_END_SCAN, &job);
    return run;
}

inline bool any_debug_line(const std::string& text) {
    for (const std::string& line : platform::debug_output())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace colour_test
