// Transforms: Little CMS fixes pixel formats when a transform is made, the
// callers only when they translate, so each (input, output) pair is built on
// its first use and kept until the transform is deleted.
#include "platform/icm/icm.h"

#include "platform/icm/icm_profile.h"

#include <cstring>

#include "platform/icm/icm_state.h"

namespace platform::icm {
namespace {

cmsUInt32Number lcms_format(BMFORMAT format) {
    switch (format) {
    case BM_BGRTRIPLETS:
        return TYPE_RGB_8;
    case BM_48bppRGB:
        return TYPE_RGB_16;
    case BM_KYMCQUADS:
        return TYPE_CMYK_8;
    case BM_LabTRIPLETS:
        return TYPE_Lab_8;
    }
    return 0;
}

size_t pixel_bytes(BMFORMAT format) {
    switch (format) {
    case BM_BGRTRIPLETS:
    case BM_LabTRIPLETS:
        return 3;
    case BM_48bppRGB:
        return 6;
    case BM_KYMCQUADS:
        return 4;
    }
    return 0;
}

// Preview and scan threads may translate through one transform at once;
// Little CMS's one-pixel cache is not safe for that, so it is always off.
cmsUInt32Number lcms_flags(DWORD flags) {
    cmsUInt32Number out = cmsFLAGS_NOCACHE;
    const DWORD quality = flags & 0xFFFFu;
    if (quality == BEST_MODE)
        out |= cmsFLAGS_HIGHRESPRECALC;
    else if (quality == FAST_TRANSLATE)
        out |= cmsFLAGS_LOWRESPRECALC;
    return out;
}

bool is_pcs(cmsColorSpaceSignature space) { return space == cmsSigXYZData || space == cmsSigLabData; }

cmsHTRANSFORM build(const Transform& t, cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number flags) {
    std::vector<cmsHPROFILE> handles;
    std::vector<cmsUInt32Number> intents;
    bool opened = true;
    for (size_t i = 0; i < t.profiles.size(); ++i) {
        const auto& bytes = t.profiles[i];
        cmsHPROFILE h = cmsOpenProfileFromMemTHR(context(), bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
        opened = opened && h != nullptr;
        handles.push_back(h);
        intents.push_back(t.intents[i]);
        // A device profile inside a chain is passed through: into its
        // space and out again, as a proof runs. Little CMS alternates
        // directions, so such a profile is named twice.
        const bool middle = i > 0 && i + 1 < t.profiles.size();
        if (h && middle && cmsGetDeviceClass(h) != cmsSigAbstractClass && cmsGetDeviceClass(h) != cmsSigLinkClass &&
            !is_pcs(cmsGetColorSpace(h))) {
            handles.push_back(cmsOpenProfileFromMemTHR(context(), bytes->data(),
                                                       static_cast<cmsUInt32Number>(bytes->size())));
            opened = opened && handles.back() != nullptr;
            intents.push_back(t.intents[i]);
        }
    }
    cmsHTRANSFORM made = nullptr;
    if (opened) {
        std::vector<cmsBool> bpc(handles.size(), FALSE);
        std::vector<cmsFloat64Number> adaptation(handles.size(), 1.0);
        made = cmsCreateExtendedTransform(context(), static_cast<cmsUInt32Number>(handles.size()),
                                          handles.data(), bpc.data(), intents.data(), adaptation.data(),
                                          nullptr, 0, in, out, flags);
    }
    for (cmsHPROFILE h : handles)
        if (h)
            cmsCloseProfile(h);
    return made;
}

// The formats of a probe: the first profile's space in, the last's out.
bool probe_formats(const Transform& t, cmsUInt32Number* in, cmsUInt32Number* out) {
    cmsHPROFILE first = cmsOpenProfileFromMemTHR(context(), t.profiles.front()->data(),
                                                 static_cast<cmsUInt32Number>(t.profiles.front()->size()));
    cmsHPROFILE last = cmsOpenProfileFromMemTHR(context(), t.profiles.back()->data(),
                                                static_cast<cmsUInt32Number>(t.profiles.back()->size()));
    bool ok = first && last;
    if (ok) {
        *in = cmsFormatterForColorspaceOfProfile(first, 1, FALSE);
        // A device link or abstract end still gives its output space.
        const cmsColorSpaceSignature space =
            cmsGetDeviceClass(last) == cmsSigLinkClass ? cmsGetPCS(last) : cmsGetColorSpace(last);
        *out = (COLORSPACE_SH(_cmsLCMScolorSpace(space)) | CHANNELS_SH(cmsChannelsOf(space)) | BYTES_SH(1));
        ok = *in != 0;
    }
    if (first)
        cmsCloseProfile(first);
    if (last)
        cmsCloseProfile(last);
    return ok;
}

// What the fake engines write: the input samples, or with red and blue
// exchanged; a fourth output sample is 0.
void fake_translate(IcmEngine engine, const uint8_t* in, size_t in_bytes, uint8_t* out,
                    size_t out_bytes, DWORD width) {
    const size_t sample = in_bytes == 6 ? 2 : 1;
    for (DWORD x = 0; x < width; ++x) {
        uint8_t pixel[8] = {};
        std::memcpy(pixel, in + x * in_bytes, in_bytes);
        if (engine == IcmEngine::SwapChannels)
            for (size_t b = 0; b < sample; ++b)
                std::swap(pixel[b], pixel[2 * sample + b]);
        std::memcpy(out + x * out_bytes, pixel, out_bytes);
    }
}

}  // namespace
}  // namespace platform::icm

namespace platform {

HTRANSFORM CreateMultiProfileTransform(HPROFILE* profiles, DWORD count, DWORD* intents,
                                       DWORD intent_count, DWORD flags, DWORD) {
    if (!profiles || count == 0 || !intents || intent_count == 0)
        return nullptr;
    auto t = std::make_unique<icm::Transform>();
    IcmChain chain;
    for (DWORD i = 0; i < count; ++i) {
        icm::Profile* p = icm::profile_of(profiles[i]);
        if (!p || !p->handle)
            return nullptr;
        t->profiles.push_back(p->bytes);
        // One intent per profile; a shorter list repeats its last intent.
        const DWORD intent = intents[i < intent_count ? i : intent_count - 1];
        t->intents.push_back(intent);
        chain.profiles.push_back(p->name);
        chain.intents.push_back(intent);
    }
    chain.flags = flags;
    t->lcms_flags = icm::lcms_flags(flags);
    {
        std::lock_guard<std::mutex> lock(icm::state().mutex);
        icm::state().chains.push_back(chain);
        if (icm::state().faults.create)
            return nullptr;
        t->engine = icm::state().engine;
    }
    if (t->engine == IcmEngine::LittleCms) {
        cmsUInt32Number in = 0, out = 0;
        if (!icm::probe_formats(*t, &in, &out))
            return nullptr;
        // The probe proves the chain here, and serves its own format pair
        // (the one most callers translate) later.
        cmsHTRANSFORM probe = icm::build(*t, in, out, t->lcms_flags);
        if (!probe)
            return nullptr;
        t->built[{in, out}] = probe;
    }
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    ++icm::state().transforms;
    return t.release();
}

BOOL TranslateBitmapBits(HTRANSFORM handle, void* source, BMFORMAT source_format, DWORD width,
                         DWORD height, DWORD source_stride, void* target, BMFORMAT target_format,
                         DWORD target_stride, PBMCALLBACKFN, LPARAM) {
    auto* t = static_cast<icm::Transform*>(handle);
    const cmsUInt32Number in = icm::lcms_format(source_format);
    const cmsUInt32Number out = icm::lcms_format(target_format);
    if (!t || !source || !target || in == 0 || out == 0)
        return FALSE;
    const size_t in_bytes = icm::pixel_bytes(source_format);
    const size_t out_bytes = icm::pixel_bytes(target_format);
    if (source_stride == 0)
        source_stride = static_cast<DWORD>(width * in_bytes);
    if (target_stride == 0)
        target_stride = static_cast<DWORD>(width * out_bytes);
    if (source_stride < width * in_bytes || target_stride < width * out_bytes)
        return FALSE;
    {
        std::lock_guard<std::mutex> lock(icm::state().mutex);
        if (icm::state().faults.translate)
            return FALSE;
    }
    if (width == 0 || height == 0)
        return TRUE;
    if (t->engine == IcmEngine::Failing)
        return FALSE;
    if (t->engine != IcmEngine::LittleCms) {
        for (DWORD y = 0; y < height; ++y)
            icm::fake_translate(t->engine, static_cast<const uint8_t*>(source) + size_t{y} * source_stride,
                                in_bytes, static_cast<uint8_t*>(target) + size_t{y} * target_stride,
                                out_bytes, width);
        return TRUE;
    }
    cmsHTRANSFORM made = nullptr;
    {
        std::lock_guard<std::mutex> lock(t->mutex);
        auto found = t->built.find({in, out});
        if (found == t->built.end()) {
            made = icm::build(*t, in, out, t->lcms_flags);
            if (!made)
                return FALSE;
            t->built[{in, out}] = made;
        } else {
            made = found->second;
        }
    }
    {
        std::lock_guard<std::mutex> lock(icm::state().mutex);
        icm::state().last_flags = t->lcms_flags;
    }
    cmsDoTransformLineStride(made, source, target, width, height, source_stride, target_stride, 0, 0);
    return TRUE;
}

BOOL DeleteColorTransform(HTRANSFORM handle) {
    std::unique_ptr<icm::Transform> t(static_cast<icm::Transform*>(handle));
    if (!t)
        return FALSE;
    for (auto& [formats, made] : t->built)
        cmsDeleteTransform(made);
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    --icm::state().transforms;
    return icm::state().faults.delete_transform ? FALSE : TRUE;
}

}  // namespace platform
