/*
 * Both finders hand a test to one directory walk, which opens the ".icm" files of the colour
 * folder, reads three texts from a valid profile and stops at the first one the test accepts. The
 * output search settles the cases with a fixed file name before any walk. Where several files
 * would match, the listing order decides.
 */
#include "source/control/profile_search.h"

#include <strings.h>

#include <functional>

#include "platform/win/files.h"
#include "platform/win/system_folder.h"
#include "source/jobs/icc/icc_profile.h"
#include "source/jobs/icc/icc_tags.h"
#include "source/jobs/job.h"

namespace profile_search {
namespace {

// The platform's listing of "*.icm" also takes ".icc"; those names are
// never candidates, only the fixed generic names end in ".icc".
bool is_icm_name(const char* name) {
    const std::string text(name);
    return text.size() >= 4 && strcasecmp(text.c_str() + text.size() - 4, ".icm") == 0;
}

// The texts the profile module reports for a profile, so that a choice read
// from the module finds the file it came from in either text type.
struct FileTexts {
    std::string manufacturer, model, description;
};
FileTexts texts_of(const CIccProfile& profile) {
    return {icc::tag_text(profile, icc::signature("dmnd")), icc::tag_text(profile, icc::signature("dmdd")),
            icc::tag_text(profile, icc::signature("desc"))};
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An empty result means either that the folder lists nothing or that no file passed; callers
// cannot tell the two apart.
std::string first_match(const std::function<bool(const CIccProfile&, const FileTexts&)>& matches) {
    const std::string folder = colour_folder();
    WIN32_FIND_DATAA data;
    HANDLE find = platform::FindFirstFileA((folder + "*.icm").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    std::string found;
    do {
        // In a do-while loop, continue still evaluates the condition, so a skipped name moves on
        // to the next file.
        if (!is_icm_name(data.cFileName))
            continue;
        const std::string path = folder + data.cFileName;
        const CIccProfile profile(path.c_str());
        // A file that is no profile is skipped, as is one that cannot be read.
        if (profile.IsValid() && matches(profile, texts_of(profile)))
            found = path;
    } while (found.empty() && platform::FindNextFileA(find, &data));
    platform::FindClose(find);
    return found;
}

}  // namespace

std::string colour_folder() {
    char system[MAX_PATH];
    const UINT length = platform::GetSystemDirectoryA(system, sizeof system);
    // On success the length leaves out the terminating null; for a buffer that is too small it is
    // the size needed, so a length of sizeof system or more means there is no usable path.
    if (length == 0 || length >= sizeof system)
        return {};
    return std::string(system, length) + "\\Color\\";
}

std::string find_scanner_profile(const CProfileInfo& chosen) {
    const std::string model = chosen.GetModel();
    const std::string description = chosen.GetDescription();
    // The file's text must lie inside the chosen one, not the reverse: a file's "AB" matches a
    // chosen "AB 12".
    return first_match([&](const CIccProfile& profile, const FileTexts& texts) {
        return profile.GetDeviceClass() == icc::signature("scnr") && contains(model, texts.model) &&
               contains(description, texts.description);
    });
}

std::string find_output_profile(const CProfileInfo& chosen, int scan_mode) {
    const bool rgb = chosen.IsRgb() != 0;
    const bool cmyk = chosen.IsCmyk() != 0;
    const std::string manufacturer = chosen.GetManufacturer();
    const std::string model = chosen.GetModel();
    const std::string description = chosen.GetDescription();
    const std::string folder = colour_folder();
    if (scan_mode == job_ids::kModeLab)
        return folder + "pslabint.icm";
    // CMYK is tested before RGB, so a choice reporting both with no model gets the CMYK name,
    // whereas the search below would take it as RGB.
    if (cmyk && model.empty())
        return folder + "Generic CMYK Profile.icc";
    if (rgb && model.empty())
        return folder + "Generic RGB Profile.icc";
    if (!rgb && !cmyk) {
        if (scan_mode == job_ids::kModeCmyk)
            return folder + "Generic CMYK Profile.icc";
        if (scan_mode == job_ids::kModeSrgb)
            return folder + "sRGB Color Space Profile.icm";
        return folder + "Generic RGB Profile.icc";
    }
    // Reached only with a model text and at least one colour space set; the comparison is exact,
    // case included.
    return first_match([&](const CIccProfile& profile, const FileTexts& texts) {
        return profile.GetDeviceClass() == icc::signature("prtr") && (rgb ? profile.IsRgb() : profile.IsCmyk()) &&
               texts.manufacturer == manufacturer && texts.model == model && texts.description == description;
    });
}

}  // namespace profile_search
