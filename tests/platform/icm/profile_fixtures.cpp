#include "tests/platform/icm/profile_fixtures.h"

#include <lcms2.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

namespace icc_fixtures {
namespace {

cmsTagSignature tag_of(const std::string& s) {
    return static_cast<cmsTagSignature>(static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
                                        static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
                                        static_cast<uint8_t>(s[3]));
}

bool set_text(cmsHPROFILE p, cmsTagSignature sig, const std::string& text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text.c_str());
    const bool ok = cmsWriteTag(p, sig, mlu);
    cmsMLUfree(mlu);
    return ok;
}

bool finish(cmsHPROFILE p, const ProfileTexts& t, const std::string& path) {
    cmsSetProfileVersion(p, t.version);
    bool ok = set_text(p, cmsSigProfileDescriptionTag, t.description);
    if (!t.manufacturer.empty())
        ok = ok && set_text(p, cmsSigDeviceMfgDescTag, t.manufacturer);
    if (!t.model.empty())
        ok = ok && set_text(p, cmsSigDeviceModelDescTag, t.model);
    for (const auto& [sig, bytes] : t.raw_tags)
        ok = ok && cmsWriteRawTag(p, tag_of(sig), bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    if (t.device_class)
        cmsSetDeviceClass(p, static_cast<cmsProfileClassSignature>(t.device_class));
    ok = ok && cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    return ok;
}

// Lab (0..100, -128..127) to device CMYK through sRGB: C, M, Y = 1 - R, G, B
// and no black, a smooth table that interpolates well.
struct Route {
    cmsHTRANSFORM lab_to_rgb;
    cmsHTRANSFORM rgb_to_lab;
};

int lab_to_cmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* route = static_cast<Route*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    float rgb[3];
    cmsDoTransform(route->lab_to_rgb, &lab, rgb, 1);
    float cmy[3];
    for (int i = 0; i < 3; ++i)
        cmy[i] = 1.0f - std::fmin(1.0f, std::fmax(0.0f, rgb[i]));
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<cmsUInt16Number>(std::lround(cmy[i] * 65535.0f));
    out[3] = 0;
    return 1;
}

int cmyk_to_lab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* route = static_cast<Route*>(cargo);
    const float k = in[3] / 65535.0f;
    float rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = 1.0f - std::fmin(1.0f, (in[i] / 65535.0f) * (1.0f - k) + k);
    cmsCIELab lab;
    cmsDoTransform(route->rgb_to_lab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

cmsPipeline* sampled(int in, int out, cmsSAMPLER16 sampler, Route* route) {
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, static_cast<cmsUInt32Number>(in),
                                         static_cast<cmsUInt32Number>(out));
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, in == 3 ? 33 : 9, static_cast<cmsUInt32Number>(in),
                                            static_cast<cmsUInt32Number>(out), nullptr);
    cmsStageSampleCLut16bit(clut, sampler, route, 0);
    cmsPipelineInsertStage(pipe, cmsAT_END, clut);
    return pipe;
}

}  // namespace

std::string text_tag(const std::string& s) {
    std::string bytes("text\0\0\0\0", 8);
    bytes += s;
    bytes.push_back('\0');
    return bytes;
}

bool write_srgb(const std::string& path, const ProfileTexts& texts) {
    return finish(cmsCreate_sRGBProfile(), texts, path);
}

bool write_scanner_rgb(const std::string& path, const std::string& description) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 5000);
    // Inside sRGB's gamut, so no colour of it is clipped on the way out.
    const cmsCIExyYTRIPLE primaries = {{0.60, 0.33, 1.0}, {0.32, 0.56, 1.0}, {0.165, 0.09, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    ProfileTexts texts;
    texts.description = description;
    texts.device_class = cmsSigInputClass;
    return finish(p, texts, path);
}

bool write_lab(const std::string& path) {
    cmsHPROFILE p = cmsCreateLab2Profile(nullptr);
    const bool ok = cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    return ok;
}

bool write_cmyk_printer(const std::string& path, const std::string& description) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    Route route;
    route.lab_to_rgb = cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    route.rgb_to_lab = cmsCreateTransform(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0);
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsPipeline* b2a = sampled(3, 4, lab_to_cmyk, &route);
    cmsPipeline* a2b = sampled(4, 3, cmyk_to_lab, &route);
    bool ok = cmsWriteTag(p, cmsSigBToA0Tag, b2a) && cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    cmsPipelineFree(b2a);
    cmsPipelineFree(a2b);
    cmsDeleteTransform(route.lab_to_rgb);
    cmsDeleteTransform(route.rgb_to_lab);
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    ProfileTexts texts;
    texts.description = description;
    return ok && finish(p, texts, path);
}

std::string system_profile(const std::string& name) {
    const std::string path = "/usr/share/color/icc/" + name;
    return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

}  // namespace icc_fixtures
