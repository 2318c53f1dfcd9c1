#include "imaging/colour_match.h"

#include <new>

#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/files.h"
#include "platform/win/system_folder.h"
#include "platform/win/system_info.h"

namespace imaging {
namespace {

constexpr DWORD kBestWithGamut = BEST_MODE | ENABLE_GAMUT_CHECKING;  // 0x10003
constexpr DWORD kFastProof = FAST_TRANSLATE | FAST_PROOF;            // 0x40001
constexpr uint32_t kCmyk = 4;
constexpr uint32_t kLab = 6;

void debug(const char* text) { platform::OutputDebugStringA(text); }

DWORD header_intent(HPROFILE profile) {
    PROFILEHEADER header{};
    if (!platform::GetColorProfileHeader(profile, &header))
        return INTENT_PERCEPTUAL;
    return header.phRenderingIntent;
}

HTRANSFORM make_transform(HPROFILE* chain, DWORD count, DWORD flags) {
    DWORD intents[3];
    for (DWORD i = 0; i < count; ++i)
        intents[i] = header_intent(chain[i]);
    return platform::CreateMultiProfileTransform(chain, count, intents, count, flags, INDEX_DONT_CARE);
}

bool swaps_axes(uint32_t orientation) {
    return orientation == 3 || orientation == 4 || orientation == 6 || orientation == 7;
}

}  // namespace

std::string profile_path(const char* name) {
    const std::string text = name ? name : "";
    if (text.find_first_of(":\\/") != std::string::npos)
        return text;
    char dir[1024];
    DWORD size = sizeof dir;
    if (!platform::GetColorDirectoryA(nullptr, dir, &size))
        return text;
    return std::string(dir) + "\\" + text;
}

std::string srgb_profile_path() {
    char dir[1024];
    const UINT n = platform::GetSystemDirectoryA(dir, sizeof dir);
    if (n == 0 || n >= sizeof dir)
        return {};
    std::string system(dir);
    if (!system.empty() && (system.back() == '/' || system.back() == '\\'))
        system.pop_back();
    return system + "\\color\\sRGB Color Space Profile.icm";
}

namespace {

HPROFILE open_path(const std::string& path) {
    PROFILE profile{PROFILE_FILENAME, const_cast<char*>(path.c_str()), static_cast<DWORD>(path.size() + 1)};
    HPROFILE handle = platform::OpenColorProfileA(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!handle) {
        debug("Error - Unable to open color profile...");
        return nullptr;
    }
    BOOL valid = FALSE;
    if (!platform::IsColorProfileValid(handle, &valid) || !valid) {
        debug("Error - Invalid Color profile...");
        platform::CloseColorProfile(handle);
        return nullptr;
    }
    return handle;
}

}  // namespace

HPROFILE OpenIcmProfile(const char* name) {
    if (!name || !*name)
        return nullptr;
    return open_path(profile_path(name));
}

ColourMatch::~ColourMatch() { release(); }

int32_t ColourMatch::create(const ScanJob& job, Use use) {
    release();
    m_source = OpenIcmProfile(job.SourceProfile);
    m_target = OpenIcmProfile(job.TargetProfile);
    // A scan only ever translates through the output transform (its
    // palette pass included), so it makes no display transform: that
    // chain of three profiles costs as much to make as a page to match.
    if (use == Use::Preview)
        m_srgb = open_path(srgb_profile_path());
    if (!m_target)
        return status::kDspColorMatch;
    if (use == Use::Preview && m_srgb) {
        HPROFILE chain[3] = {m_source, m_target, m_srgb};
        m_display = make_transform(chain, 3, kBestWithGamut);
    } else if (use == Use::Preview) {
        HPROFILE chain[2] = {m_source, m_target};
        m_display = make_transform(chain, 2, kFastProof);
    }
    HPROFILE chain[2] = {m_source, m_target};
    m_output = make_transform(chain, 2, kBestWithGamut);
    if (!m_output) {
        debug("Error - ColorTransform could not be created...");
        return status::kDspColorMatch;
    }
    return status::kOk;
}

int32_t ColourMatch::fail_translate() {
    debug("Error - Could not translate the color values...");
    return status::kDspColorMatch;
}

int32_t ColourMatch::match_preview(const ScanJob& job, uint8_t* pixels, int width, int lines) {
    if (!m_target || !m_output || !pixels || width <= 0 || lines <= 0)
        return status::kDspColorMatch;
    if (swaps_axes(job.Orientation))
        std::swap(width, lines);
    const DWORD w = static_cast<DWORD>(width);
    const DWORD stride = w * 3;
    // A CMYK or Lab job's preview goes on to sRGB, so it stays displayable.
    if (job.ColorSpace == kCmyk || job.ColorSpace == kLab) {
        if (!m_display ||
            !platform::TranslateBitmapBits(m_display, pixels, BM_BGRTRIPLETS, w, static_cast<DWORD>(lines),
                                           stride, pixels, BM_BGRTRIPLETS, stride, nullptr, 0))
            return fail_translate();
        return status::kOk;
    }
    if (!platform::TranslateBitmapBits(m_output, pixels, BM_BGRTRIPLETS, w, static_cast<DWORD>(lines),
                                       stride, pixels, BM_BGRTRIPLETS, stride, nullptr, 0))
        return fail_translate();
    return status::kOk;
}

int32_t ColourMatch::match_strip(ScanJob& job, const StripShape& shape, bool before_expansion,
                                 uint8_t* cmyk_out) {
    if (!m_target || !m_output || !job.Data)
        return status::kDspColorMatch;
    int width = shape.width;
    int lines = shape.lines;
    if (swaps_axes(job.Orientation))
        std::swap(width, lines);
    if (lines <= 0 || width <= 0)
        return status::kOk;
    uint8_t* data = job.Data;
    const int samples = shape.samples;
    if (job.BitsPerSample > 15 && (job.Flags & QV_FLAG_DEVICE_16BIT)) {
        const DWORD stride = static_cast<DWORD>(width) * 6;
        if (!platform::TranslateBitmapBits(m_output, data, BM_48bppRGB, static_cast<DWORD>(width),
                                           static_cast<DWORD>(lines), stride, data, BM_48bppRGB, stride,
                                           nullptr, 0))
            return fail_translate();
        return status::kOk;
    }
    if (before_expansion) {
        const DWORD w = static_cast<DWORD>(shape.input_width);
        if (w == 0 || shape.input_lines <= 0)
            return status::kOk;
        if (!platform::TranslateBitmapBits(m_output, data, BM_BGRTRIPLETS, w,
                                           static_cast<DWORD>(shape.input_lines), w * 3, data,
                                           BM_BGRTRIPLETS, w * static_cast<DWORD>(samples), nullptr, 0))
            return fail_translate();
        return status::kOk;
    }
    const DWORD w = static_cast<DWORD>(width);
    const bool cmyk = job.ColorSpace == kCmyk;
    if (cmyk && !cmyk_out)
        return status::kDspColorMatch;
    uint8_t* out = cmyk ? cmyk_out : data;
    const BMFORMAT format = cmyk ? BM_KYMCQUADS : (job.ColorSpace == kLab ? BM_LabTRIPLETS : BM_BGRTRIPLETS);
    if (!platform::TranslateBitmapBits(m_output, data, BM_BGRTRIPLETS, w, static_cast<DWORD>(lines), w * 3,
                                       out, format, w * static_cast<DWORD>(samples), nullptr, 0))
        return fail_translate();
    if (cmyk) {
        // The CMYK files hold 255 minus each ink amount; inverting here keeps
        // one plain CMYK format at the colour-management layer.
        const size_t bytes = static_cast<size_t>(w) * 4 * static_cast<size_t>(lines);
        for (size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(255 - out[i]);
        job.Data = out;
    }
    return status::kOk;
}

void ColourMatch::release() {
    if (m_output && !platform::DeleteColorTransform(m_output))
        debug("Error - Could not delete the color transform...");
    if (m_display && !platform::DeleteColorTransform(m_display))
        debug("Error - Could not delete the color transform...");
    if (m_target && !platform::CloseColorProfile(m_target))
        debug("Error - Color profile could not be closed...");
    if (m_srgb && !platform::CloseColorProfile(m_srgb))
        debug("Error - Color profile could not be closed...");
    if (m_source)
        platform::CloseColorProfile(m_source);
    m_output = m_display = nullptr;
    m_source = m_target = m_srgb = nullptr;
}

}  // namespace imaging

namespace imaging {

ColourMatch& preview_colour_match() {
    // Never destroyed: the colour layer's own state may be gone by the
    // time static destructors run. It lives in static storage, not on the
    // heap, so a host that unloads the library leaks nothing.
    alignas(ColourMatch) static unsigned char storage[sizeof(ColourMatch)];
    static ColourMatch* handles = new (storage) ColourMatch;
    return *handles;
}

int32_t match_preview_colours(const ScanJob& job, uint8_t* pixels, int width, int lines) {
    ColourMatch& handles = preview_colour_match();
    const int32_t created = handles.create(job, ColourMatch::Use::Preview);
    if (created != status::kOk)
        return created;
    return handles.match_preview(job, pixels, width, lines);
}

}  // namespace imaging
