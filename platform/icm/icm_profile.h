// The objects behind the layer's profile and transform handles.
#pragma once

#include <lcms2.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/icm/icm.h"
#include "platform/icm/icm_hooks.h"

namespace platform::icm {

struct Profile {
    std::string name;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
    cmsHPROFILE handle = nullptr;
    bool sane = false;
};

struct Transform {
    std::vector<std::shared_ptr<const std::vector<uint8_t>>> profiles;
    std::vector<cmsUInt32Number> intents;
    cmsUInt32Number lcms_flags = 0;
    IcmEngine engine = IcmEngine::LittleCms;
    std::mutex mutex;
    std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> built;
};

// 'acsp', and a tag table whose entries lie inside the file.
bool sane_profile_bytes(const std::vector<uint8_t>& bytes);
Profile* profile_of(HPROFILE handle);

}  // namespace platform::icm
