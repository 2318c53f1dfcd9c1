// CColorMatch's one-pixel transform for the information window's readouts.
// The colour-profile module lists profiles but builds no transform, so the
// pixel goes the way the image library matches the preview: through the
// platform's colour management, from the job's source profile to its target.
#include "source/control/color_match.h"

#include <cstring>

#include "platform/icm/icm.h"
#include "platform/win/files.h"

namespace {

constexpr DWORD kRgbSpace = 0x52474220;   // 'RGB '
constexpr DWORD kCmykSpace = 0x434D594B;  // 'CMYK'
constexpr DWORD kLabSpace = 0x4C616220;   // 'Lab '

class Profile {
public:
    explicit Profile(const char* path) {
        if (path == nullptr || *path == '\0')
            return;
        PROFILE profile{PROFILE_FILENAME, const_cast<char*>(path), static_cast<DWORD>(strlen(path) + 1)};
        m_handle = platform::OpenColorProfileA(&profile, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING);
        BOOL valid = FALSE;
        if (m_handle != nullptr && (!platform::IsColorProfileValid(m_handle, &valid) || !valid)) {
            platform::CloseColorProfile(m_handle);
            m_handle = nullptr;
        }
    }
    ~Profile() {
        if (m_handle != nullptr)
            platform::CloseColorProfile(m_handle);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    HPROFILE get() const { return m_handle; }
    PROFILEHEADER header() const {
        PROFILEHEADER h{};
        h.phRenderingIntent = INTENT_PERCEPTUAL;
        if (m_handle != nullptr)
            platform::GetColorProfileHeader(m_handle, &h);
        return h;
    }

private:
    HPROFILE m_handle = nullptr;
};

class Transform {
public:
    explicit Transform(HTRANSFORM handle) : m_handle(handle) {}
    ~Transform() {
        if (m_handle != nullptr)
            platform::DeleteColorTransform(m_handle);
    }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    HTRANSFORM get() const { return m_handle; }

private:
    HTRANSFORM m_handle;
};

}  // namespace

BOOL CColorMatch::TransformPixel(const char* source_profile, const char* target_profile, BYTE* pixel,
                                 int target_bytes) {
    if (pixel == nullptr || (target_bytes != 3 && target_bytes != 4))
        return FALSE;
    Profile source(source_profile);
    Profile target(target_profile);
    if (source.get() == nullptr || target.get() == nullptr)
        return FALSE;
    const PROFILEHEADER source_header = source.header();
    const PROFILEHEADER target_header = target.header();
    if (source_header.phDataColorSpace != kRgbSpace)
        return FALSE;
    BMFORMAT format = BM_BGRTRIPLETS;
    if (target_bytes == 4) {
        if (target_header.phDataColorSpace != kCmykSpace)
            return FALSE;
        format = BM_KYMCQUADS;
    } else if (target_header.phDataColorSpace == kLabSpace) {
        format = BM_LabTRIPLETS;
    } else if (target_header.phDataColorSpace != kRgbSpace) {
        return FALSE;
    }
    HPROFILE chain[2] = {source.get(), target.get()};
    DWORD intents[2] = {source_header.phRenderingIntent, target_header.phRenderingIntent};
    const DWORD flags = BEST_MODE | ENABLE_GAMUT_CHECKING;
    const Transform transform(platform::CreateMultiProfileTransform(chain, 2, intents, 2, flags, INDEX_DONT_CARE));
    if (transform.get() == nullptr)
        return FALSE;
    // Into a buffer of its own first: a failed translation leaves the
    // caller's bytes as they were.
    BYTE out[4] = {};
    if (!platform::TranslateBitmapBits(transform.get(), pixel, BM_BGRTRIPLETS, 1, 1, 3, out, format,
                                       static_cast<DWORD>(target_bytes), nullptr, 0))
        return FALSE;
    // The readouts take CMYK as 255 minus each ink, as the CMYK files hold it.
    if (format == BM_KYMCQUADS)
        for (BYTE& b : out) b = static_cast<BYTE>(255 - b);
    for (int i = 0; i < target_bytes; ++i) pixel[i] = out[i];
    return TRUE;
}
