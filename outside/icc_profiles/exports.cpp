// The profile library's entries over the ICC reader.
#include "interfaces/icc_profile_library.h"

#include <cstring>

#include "outside/icc_profiles/profile_index.h"
#include "source/jobs/icc/icc_tags.h"

// C linkage keeps the plain names for lookup, and default visibility exports them even from a
// build that hides its symbols.
#define QVI_EXPORT extern "C" __attribute__((visibility("default")))

QVI_EXPORT int32_t QVIProfileSearch(uint32_t device_class, void* result) {
    // An exception must not cross the C interface, so each entry turns one into -1.
    try {
        if (!result)
            return -1;
        const int count = icc_profiles::search(device_class);
        if (count < 0)
            return -1;
        // The count is 16 bits wide: 70000 is reported as 65535, where a bare cast would give
        // 4464.
        const uint16_t reported = static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count);
        std::memcpy(result, &reported, 2);  // count
        return 0;
    } catch (...) {
        return -1;
    }
}

QVI_EXPORT int32_t QVIGetTagById(uint32_t kind, uint32_t index, uint32_t tag, char* text) {
    try {
        if (!text)
            return -1;
        // Emptied before the lookup, so the caller finds an empty string when no profile matches.
        text[0] = '\0';
        const CIccProfile* profile = icc_profiles::profile(kind, index);
        if (!profile)
            return -1;
        // No size comes with the buffer: callers pass 256 bytes.
        const std::string value = icc::tag_text(*profile, tag);
        // Leaves room for the terminator: up to kMaxText + 1 bytes are written.
        const size_t n = value.size() < icc::kMaxText ? value.size() : icc::kMaxText;
        std::memcpy(text, value.data(), n);
        text[n] = '\0';
        return 0;
    } catch (...) {
        return -1;
    }
}

QVI_EXPORT int32_t QVIGetProfileHeader(uint32_t kind, uint32_t index, uint16_t* date, uint32_t* colour_space,
                                       uint32_t* connection_space) {
    try {
        const CIccProfile* profile = icc_profiles::profile(kind, index);
        if (!profile)
            return -1;
        // Outputs the caller does not want may be null; the profile must exist all the same.
        if (date)
            profile->creation_date(date);
        if (colour_space)
            *colour_space = profile->GetColorSpace();
        if (connection_space)
            *connection_space = profile->header_u32(20);
        return 0;
    } catch (...) {
        return -1;
    }
}
