// A 600 dpi A4 RGB scan through the image library's strip pipeline with
// colour matching to sRGB and to Lab (tone tables running, no resampling,
// filter or palette), against one bare Little CMS transform with the same
// profiles, intents and flags over the same bytes; and the two palette
// mappings (fixed-palette dithering, adaptive mapping through the cache)
// against the plain byte-table loop of bench_strip_pipeline.
#include <lcms2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "imaging/lut_chain.h"
#include "imaging/raw_preview.h"
#include "imaging/strip_pipeline.h"
#include "interfaces/image_library.h"
#include "platform/win/temp_system_folder.h"

namespace {

constexpr int kWidth = 4961;   // 210 mm at 600 dpi
constexpr int kHeight = 7016;  // 297 mm
constexpr size_t kLine = size_t{kWidth / 4 * 4} * 3;

// Takes over the profile handle and closes it whether or not the file was written, so callers can
// pass a newly made profile straight in.
bool save(cmsHPROFILE p, const std::string& path, cmsProfileClassSignature device_class) {
    cmsSetProfileVersion(p, 2.1);
    cmsSetDeviceClass(p, device_class);
    const bool ok = cmsSaveProfileToFile(p, path.c_str());
    cmsCloseProfile(p);
    return ok;
}

// A scanner profile of its own (gamma 1.8, D50, primaries inside sRGB), the
// sRGB target and display profiles, and Little CMS's Lab profile.
bool write_profiles(const std::string& color) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 5000);
    const cmsCIExyYTRIPLE primaries = {{0.60, 0.33, 1.0}, {0.32, 0.56, 1.0}, {0.165, 0.09, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    // All three channels share one curve, which is why it is freed once, and only after the
    // profile has been built from it.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    bool ok = save(cmsCreateRGBProfile(&white, &primaries, curves), color + "scanner.icc", cmsSigInputClass);
    cmsFreeToneCurve(gamma);
    // Each profile is created only if the earlier ones were saved, since && skips the whole call
    // after a failure.
    ok = ok && save(cmsCreate_sRGBProfile(), color + "target.icc", cmsSigDisplayClass);
    ok = ok && save(cmsCreate_sRGBProfile(), color + "sRGB Color Space Profile.icm", cmsSigDisplayClass);
    ok = ok && save(cmsCreateLab2Profile(nullptr), color + "lab.icc", cmsSigAbstractClass);
    return ok;
}

// The job keeps a pointer to rect and no copy, so the caller's array must live as long as the job.
std::unique_ptr<ScanJob> make_job(int32_t* rect, uint32_t colour_space, const char* target, bool match) {
    auto job = std::make_unique<ScanJob>();
    std::memset(job.get(), 0, sizeof(ScanJob));
    job->ImageKind = QV_IMAGE_COLOR;
    // Runs before the settings below, so that it cannot overwrite them.
    imaging::full_reset(*job);
    job->ColorSpace = colour_space;
    job->BitsPerSample = 8;
    job->Shadow[1] = 12;
    job->Highlight[2] = 231;
    job->Gamma[0] = 120;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = kWidth;
    rect[3] = kHeight;
    job->Rect = rect;
    job->RectUnit = 600;
    // Scan and output resolution are equal, which keeps resampling out of the measurement.
    job->ScanResX = job->ScanResY = 600;
    job->OutputResX = job->OutputResY = 600;
    job->ColorMatch = match ? 1 : 0;
    std::snprintf(job->SourceProfile, sizeof job->SourceProfile, "scanner.icc");
    std::snprintf(job->TargetProfile, sizeof job->TargetProfile, "%s", target);
    return job;
}

// Sends one page through the pipeline, refilling the input from the same band for each strip. band
// must hold at least StripLines lines of kLine bytes. preview is the path of a raw preview file
// for the palette scans, and null otherwise.
bool scan(const std::vector<uint8_t>& band, uint32_t colour_space, const char* target, bool match,
          char* preview = nullptr) {
    imaging::ScanSession session;
    int32_t rect[4];
    auto job = make_job(rect, colour_space, target, match);
    job->RawFilePath = preview;
    if (imaging::BeginScan(session, *job, 3) != 0) {
        std::fprintf(stderr, "begin failed\n");
        return false;
    }
    // The buffer and the strip height are read from the job only after BeginScan, which sets them
    // up.
    uint8_t* input = job->Data;
    const int per_strip = job->StripLines;
    bool ok = true;
    for (int line = 0; line < kHeight && ok; line += per_strip) {
        const int lines = std::min(per_strip, kHeight - line);
        std::memcpy(input, band.data(), lines * kLine);
        // Data is pointed back at the saved buffer each time, so every strip starts there whatever
        // the previous call left in the field.
        job->Data = input;
        ok = imaging::ProcessStrip(session, *job) == 0;
    }
    // Also runs after a failed strip, so a session that began is always ended.
    imaging::EndScan(session);
    if (!ok)
        std::fprintf(stderr, "strip failed\n");
    return ok;
}

// The same refills, each strip through one transform made as the
// colour layer makes it.
void bare(const std::vector<uint8_t>& band, std::vector<uint8_t>& strip, int per_strip, cmsHTRANSFORM t) {
    const cmsUInt32Number width = kWidth / 4 * 4;
    for (int line = 0; line < kHeight; line += per_strip) {
        const int lines = std::min(per_strip, kHeight - line);
        std::memcpy(strip.data(), band.data(), lines * kLine);
        // Works in place, which fits both transforms: 8-bit RGB and 8-bit Lab each take three
        // bytes a pixel, so input and output share the stride kLine.
        cmsDoTransformLineStride(t, strip.data(), strip.data(), width, static_cast<cmsUInt32Number>(lines),
                                 static_cast<cmsUInt32Number>(kLine), static_cast<cmsUInt32Number>(kLine), 0, 0);
    }
}

// Returns a transform the caller must delete. out_format has to suit the target profile:
// TYPE_RGB_8 for an RGB profile, TYPE_Lab_8 for the Lab one.
cmsHTRANSFORM bare_transform(const std::string& color, const char* target, cmsUInt32Number out_format) {
    cmsHPROFILE chain[2] = {cmsOpenProfileFromFile((color + "scanner.icc").c_str(), "r"),
                            cmsOpenProfileFromFile((color + target).c_str(), "r")};
    // Each profile's own header names the intent for its step. Black point compensation is off for
    // both, and the adaptation state of 1.0 means full adaptation to the white point.
    cmsUInt32Number intents[2] = {cmsGetHeaderRenderingIntent(chain[0]), cmsGetHeaderRenderingIntent(chain[1])};
    cmsBool bpc[2] = {FALSE, FALSE};
    cmsFloat64Number adaptation[2] = {1.0, 1.0};
    cmsHTRANSFORM t = cmsCreateExtendedTransform(nullptr, 2, chain, bpc, intents, adaptation, nullptr, 0, TYPE_RGB_8,
                                                 out_format, cmsFLAGS_NOCACHE | cmsFLAGS_HIGHRESPRECALC);
    // The finished transform no longer needs the profiles, so they can be closed here.
    cmsCloseProfile(chain[0]);
    cmsCloseProfile(chain[1]);
    return t;
}

}  // namespace

int main() {
    platform::TempSystemFolder system_folder;
    const std::string color = system_folder.path() + "color/";
    // The .keep file is written first so that the color folder exists when the profiles are saved
    // into it.
    if (!system_folder.write_file("color/.keep", "") || !write_profiles(color)) {
        std::fprintf(stderr, "profiles could not be written\n");
        return 1;
    }
    // The whole lines that fit the strip budget, rounded down. The bare loops then work on strips
    // of this size, and band is as large as one of them.
    const int per_strip = static_cast<int>(imaging::kStripBudget / kLine);
    std::vector<uint8_t> band(static_cast<size_t>(per_strip) * kLine);
    // Bytes climb by 31 and wrap at 256, so index 9 gives 279 - 256 = 23; the second term moves
    // the pattern on by one each line.
    for (size_t i = 0; i < band.size(); ++i)
        band[i] = static_cast<uint8_t>(i * 31 + i / kLine);
    std::vector<uint8_t> strip(band.size());
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint8_t>(255 - i);

    // A preview of the frame for the palette scans, the band's colours.
    const int preview_width = 496, preview_height = 701;
    // The preview is a tenth of the page each way, 4961 to 496 and 7016 to 701, so its pixels take
    // 496 * 701 * 3 = 1043088 bytes after the header.
    std::vector<uint8_t> preview(QV_RAW_HEADER_SIZE + size_t{preview_width} * preview_height * 3);
    RawImageHeader header{preview_width, preview_height, 60, 24, 3, 8, 0, 0};
    imaging::write_raw_header(header, preview.data());
    // Steps through the band 97 bytes at a time and wraps at its end, so the preview's values are
    // the scanned ones.
    for (size_t i = QV_RAW_HEADER_SIZE; i < preview.size(); ++i)
        preview[i] = band[(i * 97) % band.size()];
    // Not const, because scan hands the job a writable char pointer to this text.
    std::string preview_path = system_folder.path() + "preview.raw";
    std::FILE* f = std::fopen(preview_path.c_str(), "wb");
    std::fwrite(preview.data(), 1, preview.size(), f);
    std::fclose(f);

    // Both transforms are made once, outside the timed runs, while each timed scan includes its
    // own BeginScan and EndScan.
    cmsHTRANSFORM to_srgb = bare_transform(color, "target.icc", TYPE_RGB_8);
    cmsHTRANSFORM to_lab = bare_transform(color, "lab.icc", TYPE_Lab_8);
    const double table_s =
        bench::best_seconds(5, [&] { bench::copy_and_table(band, strip, per_strip, lut, kHeight, kLine); });
    // The same scan with matching off. Set beside the sRGB run below, it shows what the matching
    // adds.
    const double tones_s = bench::best_seconds(5, [&] { scan(band, 1, "target.icc", false); });
    const double srgb_s = bench::best_seconds(5, [&] { scan(band, 1, "target.icc", true); });
    const double bare_srgb_s = bench::best_seconds(5, [&] { bare(band, strip, per_strip, to_srgb); });
    const double lab_s = bench::best_seconds(5, [&] { scan(band, 6, "lab.icc", true); });
    const double bare_lab_s = bench::best_seconds(5, [&] { bare(band, strip, per_strip, to_lab); });
    // The palette scans leave matching off and pass the preview. As the printed lines show, colour
    // space 3 is the fixed palette with dithering and 2 the adaptive one.
    const double dither_s = bench::best_seconds(5, [&] { scan(band, 3, "target.icc", false, preview_path.data()); });
    const double adaptive_s = bench::best_seconds(5, [&] { scan(band, 2, "target.icc", false, preview_path.data()); });
    cmsDeleteTransform(to_srgb);
    cmsDeleteTransform(to_lab);

    // Input bytes only, 14880 * 7016 or about 104.4 MB, used for every rate so that the rows can
    // be compared.
    const double mb = double(kLine) * kHeight / 1e6;
    std::printf("bench_color_match: A4 at 600 dpi RGB, %d x %d, %.1f MB of input in %d-line strips; best of 5\n",
                kWidth / 4 * 4, kHeight, mb, per_strip);
    std::printf("  tone tables alone          %8.1f MB/s\n", mb / tones_s);
    // The ratio is the pipeline's speed as a share of the bare transform's: 0.4 s bare against 0.5
    // s through the pipeline prints 0.80.
    std::printf("  matched to sRGB            %8.1f MB/s   bare Little CMS %8.1f MB/s   ratio %.2f\n", mb / srgb_s,
                mb / bare_srgb_s, bare_srgb_s / srgb_s);
    std::printf("  matched to Lab             %8.1f MB/s   bare Little CMS %8.1f MB/s   ratio %.2f\n", mb / lab_s,
                mb / bare_lab_s, bare_lab_s / lab_s);
    std::printf("  plain table loop           %8.1f MB/s\n", mb / table_s);
    std::printf("  fixed palette, dithered    %8.1f MB/s   %.2f of the table loop\n", mb / dither_s, table_s / dither_s);
    std::printf("  adaptive palette, mapped   %8.1f MB/s   %.2f of the table loop\n", mb / adaptive_s,
                table_s / adaptive_s);
    return 0;
}
