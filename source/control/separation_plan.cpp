// What one job's separation hand-off is made of, fixed on the host's thread
// when the batch is built: the files and folders, the shape of the lines,
// the writer's record and the option blocks the program reads back.
#include "source/control/separation_output.h"

#include <algorithm>
#include <cstring>

#include "source/control/binu_blocks.h"
#include "source/control/handoff_orientation.h"
#include "source/control/handoff_scale.h"
#include "source/control/ipm_link.h"
#include "source/control/ipm_scanner_description.h"
#include "source/jobs/job.h"
#include "source/jobs/scan_queue.h"
#include "source/jobs/scanner_model.h"

namespace control {
namespace {

// Both slash forms count, so a job path ending in either gets no second separator before the job
// name. An empty path counts as having none.
bool ends_in_separator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// The hand-off takes colour, CMYK and colour-to-grey jobs as three samples
// a pixel; the others as one (line art: eight pixels a byte).
bool three_samples(const CJob& job) {
    // band_shape, fill_record and tone_tables all size their data by this one test, so a change
    // here moves the line length, the bits per pixel and the number of tone tables together.
    return job.IsColorModeConst() || job.GetScanMode() == job_ids::kModeColorToGrey;
}

// The lines the engine delivers for job, turned or not.
IpmBandBlock band_shape(CJob& job, int preview_dpi) {
    // Every conversion below divides by this value, so a missing or negative preview resolution
    // falls back to 100.
    const long long dpi = preview_dpi > 0 ? preview_dpi : 100;
    const RECT shown = job.GetScanRectInPreviewPixels(TRUE);
    // Edges are turned into 1200ths of an inch and cut to whole units one by one before they are
    // subtracted. At 96 dpi the edges 1 and 4 become 12 and 50, a width of 38, where converting
    // the difference of 3 would give 37. Reversed edges give 0.
    const long long width = std::max<long long>(0, shown.right * 1200LL / dpi - shown.left * 1200LL / dpi);
    const long long height = std::max<long long>(0, shown.bottom * 1200LL / dpi - shown.top * 1200LL / dpi);
    long long x_dpi = job.GetOutputXDpi();
    long long y_dpi = job.GetOutputYDpi();
    // A turned job with unequal resolutions is measured at the larger one in both directions: 300
    // by 600 counts as 600 by 600.
    const bool turned_unequal = x_dpi != y_dpi && job.GetRotation() != 0.0f;
    if (turned_unequal)
        x_dpi = y_dpi = std::max(x_dpi, y_dpi);
    long long pixels = width * x_dpi / 1200;
    // The height goes back to whole preview pixels before it is scaled, so fractions drop twice.
    // At 96 dpi a height of 38 units is 3 preview pixels, and at 300 dpi output that makes 9
    // lines.
    const long long lines = (height * dpi / 1200) * y_dpi / dpi;
    long long bytes = 0;
    if (job.IsLineArtMode()) {
        // Pixels are rounded up to whole bytes, then the bytes down to a multiple of 4: 2550
        // pixels make 319 bytes, kept as 316.
        bytes = (pixels + 7) / 8 * 8 / 8 / 4 * 4;
    } else {
        // Wider lines lose up to 3 pixels to reach a multiple of 4, so 2550 becomes 2548, or 7644
        // bytes with three samples. Lines of 4 pixels or fewer keep their width instead of falling
        // to 0.
        if (pixels > 4)
            pixels = pixels / 4 * 4;
        bytes = three_samples(job) ? pixels * 3 : pixels;
    }
    IpmBandBlock band;
    // The pixel count is taken back from the rounded bytes so that the two agree: 316 bytes of
    // line art are 2528 pixels, not the 2550 asked for.
    band.pixels_per_line = static_cast<uint32_t>(job.IsLineArtMode() ? bytes * 8 : three_samples(job) ? bytes / 3 : bytes);
    band.lines = static_cast<uint32_t>(lines);
    band.bytes_per_line = static_cast<uint32_t>(bytes);
    band.total_bytes = band.bytes_per_line * band.lines;
    // Only turned jobs come here, and output_size takes their written size from the frame, so
    // these values shape the band block but not the record's width and height.
    if (turned_unequal) {
        band.lines = band.pixels_per_line;
        band.bytes_per_line = three_samples(job) ? band.pixels_per_line * 3 : band.pixels_per_line;
    }
    return band;
}

// The writer's colour mode, bits and palette by scan mode; false for a
// mode the hand-off has no form for.
bool fill_record(CJob& job, FileFormatRecord& r, HandoffPalette& palette) {
    const int mode = job.GetScanMode();
    switch (mode) {
    case job_ids::kModeRgb:
    case job_ids::kModeColorToGrey:
    case job_ids::kModeColorToCmykBw: r.color_mode = FILEFORMAT_RGB; break;
    case job_ids::kModeCmyk: r.color_mode = FILEFORMAT_CMYK; break;
    case job_ids::kModeGrey:
    case job_ids::kModeGreyToCmykBw: r.color_mode = FILEFORMAT_GREY; break;
    case job_ids::kModeLineArt: r.color_mode = FILEFORMAT_LINE_ART; break;
    // The record keeps its zero fields and the palette stays None. The false becomes
    // plan.supported, on which OpenJobOutput stops before the writer's begin.
    default: return false;
    }
    const int sample_bits = job.IsLineArtMode() ? 1 : job.IsMoreBits() ? 16 : 8;
    const bool three = three_samples(job) || job.IsCmykMode();
    r.bits_per_sample = static_cast<uint16_t>(sample_bits);
    // The 256-colour test comes first, so such a job has 8 bits a pixel whatever its sample count.
    // Otherwise three samples of 16 bits give 48, and line art gives 1.
    r.bits_per_pixel = static_cast<uint16_t>(job.Is256ColorMode() ? 8 : three ? sample_bits * 3 : sample_bits);
    r.x_resolution = r.y_resolution = static_cast<uint32_t>(job.GetResolutionDpi());
    r.jpeg_quality = static_cast<uint16_t>(job.GetFileFormat() == FILEFORMAT_JPEG ? job.GetJpegOption() : 0);
    palette = HandoffPalette::None;
    // Colour-to-grey is kept out of the grey palette because its record is written as RGB, which
    // carries none.
    if (job.Is256ColorMode())
        palette = HandoffPalette::Rgb332;
    else if (job.IsGrayMode() && mode != job_ids::kModeColorToGrey)
        palette = HandoffPalette::Grey;
    else if (job.IsLineArtMode())
        palette = HandoffPalette::BlackWhite;
    // These counts must match the blocks MakeHandoffPalette allocates, 2 entries or 256.
    r.palette_entries = palette == HandoffPalette::None ? 0 : palette == HandoffPalette::BlackWhite ? 2 : 256;
    return true;
}

// The output size: the band's for an unturned job, else the frame's at the
// output resolutions, on its side for a quarter turn.
void output_size(CJob& job, const IpmBandBlock& band, bool quarter, uint32_t& width, uint32_t& height) {
    if (job.GetRotation() == 0.0f) {
        width = band.pixels_per_line;
        height = band.lines;
        return;
    }
    const RECT frame = job.GetScanRect();
    const long long x_dpi = job.GetOutputXDpi();
    const long long y_dpi = job.GetOutputYDpi();
    const long long frame_width = frame.right - frame.left;
    const long long frame_height = frame.bottom - frame.top;
    // A quarter turn swaps the sides, each keeping its own resolution. A frame of 10200 by 13200
    // at 300 dpi gives 3300 by 2550 turned, and 2548 by 3300 unturned once the width is cut to a
    // multiple of 4.
    const long long across = quarter ? frame_height * y_dpi / 1200 : frame_width * x_dpi / 1200;
    const long long down = quarter ? frame_width * x_dpi / 1200 : frame_height * y_dpi / 1200;
    width = static_cast<uint32_t>(std::max<long long>(0, across) / 4 * 4);
    height = static_cast<uint32_t>(std::max<long long>(0, down));
}

// Tables follow one another without a header, 256 bytes each: 768 bytes for three samples, 256
// otherwise. Values outside a byte are clamped, not wrapped.
std::vector<uint8_t> tone_tables(CJob& job) {
    std::vector<uint8_t> bytes;
    const bool three = three_samples(job);
    const int channels[] = {0, 1, 2};
    const int grey[] = {4};
    const int* list = three ? channels : grey;
    const int count = three ? 3 : 1;
    for (int i = 0; i < count; ++i) {
        CLkTable table(256);
        job.BuildChannelLut(list[i], table, FALSE);
        for (int v = 0; v < 256; ++v)
            bytes.push_back(static_cast<uint8_t>(std::clamp(*table.At(v), 0, 255)));
    }
    return bytes;
}

// Fills exactly the 48 bytes of the plan's description; give_options copies them into a longer
// buffer to add the terminating zero.
void describe(CJob& job, char out[48]) {
    const CScannerModel model;
    IpmDescriptionInputs inputs;
    inputs.model_text = model.GetIpmText();
    inputs.revision = model.GetRevision();
    inputs.scan_mode = job.GetScanMode();
    inputs.original = job.GetOriginal();
    inputs.output_dpi = std::max(job.GetOutputXDpi(), job.GetOutputYDpi());
    inputs.optical_dpi = model.GetOpticalResolution(job.IsLensForced());
    ipm_description::build(inputs, out);
}

SeparationPlan plan_job(CJob& job, int preview_dpi, bool dururazi_host, const HandoffScale& scale) {
    SeparationPlan plan;
    plan.scan_to_file = job.IsScanToFile() != 0;
    const std::string inbox = CIpmLink::GetTempFolder();
    // A scan-to-file job leaves result_path and check_path empty, as CloseJobOutput returns before
    // any wait for it.
    if (plan.scan_to_file) {
        plan.handoff_path = inbox + job.GetJobName(TRUE);
        plan.destination_path = job.GetJobPath();
        if (!ends_in_separator(plan.destination_path))
            plan.destination_path += '\\';
        plan.destination_path += job.GetJobName(TRUE);
    } else {
        // The name is the same for each job bound for the host, so OpenJobOutput deletes the
        // previous hand-off, result and set-aside image before it writes.
        plan.handoff_path = inbox + "QIPM.TIF";
        plan.destination_path = GetQipmTifPath();
        plan.result_path = GetQipmTifPath();
        plan.check_path = CIpmLink::GetCheckFilePath();
    }
    plan.band = band_shape(job, preview_dpi);

    FileFormatRecord& r = plan.record;
    r.format = static_cast<uint16_t>(job.GetFileFormat());
    plan.supported = fill_record(job, r, plan.palette);
    const HandoffOrientation orientation = handoff_orientation(job.GetFlipRotateId());
    const int angle_milli = handoff_angle_milli(job.GetRotation(), job.GetFlipRotateId());
    // Needs the band shape from above, and must run before the crop, which is worked out within
    // this width and height.
    output_size(job, plan.band, orientation.quarter_turn, r.width, r.height);
    const RECT crop = scale.scaled_crop
                          ? handoff_scaled_crop(job.GetScanRect(), job.GetRotation(), job.GetFlipRotateId(),
                                                static_cast<int>(r.width), static_cast<int>(r.height), scale,
                                                job.GetResolutionDpi())
                          : handoff_crop(job.GetScanRect(), job.GetRotation(), job.GetFlipRotateId(),
                                         static_cast<int>(r.width), static_cast<int>(r.height),
                                         job.GetOutputXDpi(), job.GetOutputYDpi());
    plan.tiff = r.format == FILEFORMAT_TIFF;
    // Description and blocks reach the writer only through give_options, which is called for TIFF
    // alone, so other formats leave them empty.
    if (!plan.supported || !plan.tiff)
        return plan;

    SeparationJobRecord options;
    const int mode = job.GetScanMode();
    // The kind is 3 for exactly the modes fill_record writes as RGB or CMYK.
    options.channel_kind = mode == job_ids::kModeRgb || mode == job_ids::kModeCmyk ||
                                   mode == job_ids::kModeColorToGrey || mode == job_ids::kModeColorToCmykBw
                               ? 3
                               : 1;
    options.output_folder = plan.destination_path;
    options.mode_number = binu::mode_number(mode);
    binu::tone_parameters(dururazi_host, mode, CIpmLink::IsVersionAtLeast(4, 2), options.tone);
    options.mirror_horizontal = orientation.mirror_horizontal ? 1 : 0;
    options.mirror_vertical = orientation.mirror_vertical ? 1 : 0;
    options.scale_x_percent = scale.record_x;
    options.scale_y_percent = scale.record_y;
    options.angle_milli = angle_milli;
    options.crop = crop;
    options.resolution = job.GetResolutionDpi();
    options.tables = tone_tables(job);
    // Must come before the second block, which is built from this text.
    describe(job, plan.description);
    plan.blocks[0] = binu::block1(options, dururazi_host);
    plan.blocks[1] = binu::block2(options, plan.description);
    plan.blocks[2] = binu::block3(options);
    return plan;
}

}  // namespace

// May change the job as well as read it: when the scale calls for percent, the job's own scale is
// replaced at the end, and later readers of the job see the new one.
SeparationPlan PlanSeparationJob(CJob& job, int preview_dpi, bool dururazi_host) {
    const HandoffScale scale =
        handoff_scale(job.GetScaleInfo(), job.GetScanRect(), job.GetRotation(), job.GetResolutionDpi());
    SeparationPlan plan = plan_job(job, preview_dpi, dururazi_host, scale);
    // Only now, so that every size of the plan was read from the settings
    // as the user left them.
    if (scale.to_percent)
        job.SetScale(handoff_scale_in_percent(job.GetScaleInfo(), scale));
    return plan;
}

}  // namespace control
