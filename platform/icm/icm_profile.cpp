// Profiles: the file's bytes are kept, so that every transform made later
// can open its own copy whatever the caller has closed meanwhile.
#include "platform/icm/icm_profile.h"

#include <cstdio>
#include <cstring>

#include "platform/icm/icm.h"
#include "platform/icm/icm_state.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"

namespace platform::icm {
namespace {

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

bool read_all(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = fopen_path(path, "rb");
    if (!f)
        return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size > 0 && size < (1L << 30) && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        ok = std::fread(out.data(), 1, out.size(), f) == out.size();
    }
    std::fclose(f);
    return ok;
}

}  // namespace

bool sane_profile_bytes(const std::vector<uint8_t>& b) {
    if (b.size() < 132 || be32(b.data() + 36) != 0x61637370u)  // 'acsp'
        return false;
    const uint64_t size = b.size();
    const uint64_t count = be32(b.data() + 128);
    if (count * 12 > size - 132)
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = b.data() + 132 + 12 * i;
        if (static_cast<uint64_t>(be32(entry + 4)) + be32(entry + 8) > size)
            return false;
    }
    return true;
}

Profile* profile_of(HPROFILE handle) { return static_cast<Profile*>(handle); }

}  // namespace platform::icm

namespace platform {

BOOL GetColorDirectoryA(LPCSTR, LPSTR buffer, DWORD* size) {
    if (!size)
        return FALSE;
    std::string dir = GetColorDirectory();
    if (!dir.empty() && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    if (!buffer || *size < dir.size() + 1) {
        *size = static_cast<DWORD>(dir.size() + 1);
        return FALSE;
    }
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    *size = static_cast<DWORD>(dir.size() + 1);
    return TRUE;
}

HPROFILE OpenColorProfileA(const PROFILE* profile, DWORD access, DWORD share, DWORD creation) {
    if (!profile || profile->dwType != PROFILE_FILENAME || !profile->pProfileData)
        return nullptr;
    if (!(access & PROFILE_READ) || creation != OPEN_EXISTING)
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(icm::state().mutex);
        if (icm::state().faults.open)
            return nullptr;
    }
    const std::string path = resolve_path(static_cast<const char*>(profile->pProfileData));
    auto opened = std::make_unique<icm::Profile>();
    opened->name = file_name_of(path);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!icm::read_all(path, *bytes))
        return nullptr;
    opened->handle = cmsOpenProfileFromMemTHR(icm::context(), bytes->data(),
                                              static_cast<cmsUInt32Number>(bytes->size()));
    opened->sane = icm::sane_profile_bytes(*bytes);
    opened->bytes = std::move(bytes);
    if (!opened->handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    ++icm::state().profiles;
    return opened.release();
}

BOOL IsColorProfileValid(HPROFILE handle, BOOL* valid) {
    icm::Profile* p = icm::profile_of(handle);
    if (!p || !valid)
        return FALSE;
    *valid = p->handle && p->sane ? TRUE : FALSE;
    return TRUE;
}

BOOL GetColorProfileHeader(HPROFILE handle, PROFILEHEADER* header) {
    icm::Profile* p = icm::profile_of(handle);
    if (!p || !p->handle || !header)
        return FALSE;
    *header = PROFILEHEADER{};
    header->phSize = static_cast<DWORD>(p->bytes->size());
    header->phVersion = cmsGetEncodedICCversion(p->handle);
    header->phClass = static_cast<DWORD>(cmsGetDeviceClass(p->handle));
    header->phDataColorSpace = static_cast<DWORD>(cmsGetColorSpace(p->handle));
    header->phConnectionSpace = static_cast<DWORD>(cmsGetPCS(p->handle));
    header->phSignature = 0x61637370u;
    header->phRenderingIntent = cmsGetHeaderRenderingIntent(p->handle);
    return TRUE;
}

BOOL CloseColorProfile(HPROFILE handle) {
    std::unique_ptr<icm::Profile> p(icm::profile_of(handle));
    if (!p)
        return FALSE;
    cmsCloseProfile(p->handle);
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    --icm::state().profiles;
    return icm::state().faults.close_profile ? FALSE : TRUE;
}

}  // namespace platform
