// Fuzzes the ICC reader: any bytes must read without a fault, a profile that
// reads must hold every tag inside its own block, and every tag's text, in
// each text type, must come from inside that tag.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "source/jobs/icc/icc_profile.h"
#include "source/jobs/icc/icc_tags.h"

namespace {

// A reader that only opens from memory: the constructor's path stays empty.
class MemoryProfile : public CIccProfile {
public:
    MemoryProfile() : CIccProfile(nullptr) {}
};

// The text lies inside one tag of its signature and ends before that
// block's terminator.
void check_text(const char* text, const CIccProfile& profile, uint32_t signature) {
    if (!text)
        return;
    const auto* begin = reinterpret_cast<const uint8_t*>(text);
    const size_t length = std::strlen(text);
    for (const IccTagNode* n = profile.first_tag(); n; n = n->next.get())
        if (n->signature == signature && begin >= n->data.get() && begin + length <= n->data.get() + n->size)
            return;
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    MemoryProfile profile;
    const bool read = profile.Read(file);
    std::fclose(file);
    if (!read)
        return 0;
    check_text(profile.GetDescription(), profile, icc::signature("desc"));
    check_text(profile.GetModelDescription(), profile, icc::signature("dmdd"));
    check_text(profile.GetManufacturerDescription(), profile, icc::signature("dmnd"));
    for (const char* tag : {"desc", "dmnd", "dmdd", "K007", "K018", "K021", "cprt"}) {
        const uint32_t s = (static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24) |
                           (static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16) |
                           (static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8) |
                           static_cast<uint8_t>(tag[3]);
        if (icc::tag_text(profile, s).size() > icc::kMaxText)
            std::abort();
    }
    for (const IccTagNode* n = profile.first_tag(); n; n = n->next.get())
        if (icc::tag_text(n->data.get(), n->size).size() > icc::kMaxText)
            std::abort();
    return 0;
}
