/*
 * Scans the colour folder for .icm profiles of one device class and keeps the matches in a
 * process-wide table of four lists, one slot per class. search() fills a slot by class code, and
 * profile() reads the same slot by its kind number. A pointer from profile() stays valid until the
 * next search of that class, which destroys the old list.
 */
#include "outside/icc_profiles/profile_index.h"

#include <mutex>

#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "support/colorprofile/profile_folder.h"

namespace icc_profiles {
namespace {

constexpr uint32_t kClasses[4] = {0x73636E72u, 0x6D6E7472u, 0x70727472u, 0x73706163u};
// Runs parallel to kClasses, so slot 3 answers to kind 4 and a kind cannot serve as the slot
// itself.
constexpr uint32_t kKinds[4] = {0, 1, 2, 4};

struct Index {
    std::mutex mutex;
    std::vector<std::unique_ptr<CIccProfile>> lists[4];
};

Index& index() {
    static Index i;
    return i;
}

int slot_of_class(uint32_t device_class) {
    for (int i = 0; i < 4; ++i)
        if (kClasses[i] == device_class)
            return i;
    return -1;
}

}  // namespace

int search(uint32_t device_class) {
    const int slot = slot_of_class(device_class);
    if (slot < 0)
        return -1;
    const std::string folder = colorprofile::profile_folder();
    std::vector<std::unique_ptr<CIccProfile>> found;
    WIN32_FIND_DATAA data;
    HANDLE find = platform::FindFirstFileA((folder + "\\*.icm").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            auto profile = std::make_unique<CIccProfile>((folder + "\\" + data.cFileName).c_str());
            if (profile->IsValid() && profile->GetDeviceClass() == device_class)
                found.push_back(std::move(profile));
        } while (platform::FindNextFileA(find, &data));
        platform::FindClose(find);
    }
    // Taken only once the folder has been read, so lookups do not wait on file access.
    std::lock_guard<std::mutex> lock(index().mutex);
    index().lists[slot] = std::move(found);
    return static_cast<int>(index().lists[slot].size());
}

const CIccProfile* profile(uint32_t kind, uint32_t number) {
    for (int i = 0; i < 4; ++i) {
        if (kKinds[i] != kind)
            continue;
        std::lock_guard<std::mutex> lock(index().mutex);
        const auto& list = index().lists[i];
        return number < list.size() ? list[number].get() : nullptr;
    }
    return nullptr;
}

}  // namespace icc_profiles
