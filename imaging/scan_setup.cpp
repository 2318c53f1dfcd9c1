// ScanPipeline::begin and its steps: a frame's record checks and colour
// set-up, the geometry of its input and output, the resampling between
// them and every buffer the strips need. strip_pipeline.cpp runs the strips.
#include "imaging/scan_pipeline.h"

#include <algorithm>
#include <vector>

#include "imaging/job_fields.h"
#include "imaging/lut_chain.h"
#include "imaging/orientation.h"
#include "imaging/palette.h"
#include "imaging/raw_preview.h"
#include "imaging/stage_status.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

int direction(int output, int scan) { return output < scan ? 1 : (output > scan ? -1 : 0); }

}  // namespace

int32_t ScanPipeline::begin(ScanJob& job, int model_id) {
    m_model_id = model_id;
    const int32_t accepted = accept_job(job);
    if (accepted != status::kOk)
        return accepted;
    FrameSpan span;
    span.unit = job.RectUnit;
    const int32_t* r = job.Rect;
    span.x = static_cast<int64_t>(r[2]) * 1200 / span.unit - static_cast<int64_t>(r[0]) * 1200 / span.unit;
    span.y = static_cast<int64_t>(r[3]) - r[1];
    // A frame with no extent, or one so large that its lines overflow the
    // record's 32-bit fields, has nothing we can scan.
    if (span.x <= 0 || span.y <= 0 || span.x > 1200LL * 1000 || span.y > span.unit * 1000)
        return status::kError;
    const int32_t input = set_input_geometry(job, span);
    if (input != status::kOk)
        return input;
    const int32_t output = set_output_geometry(job, span);
    if (output != status::kOk)
        return output;
    set_up_resampling(job);
    if (job.ScreenRuling != 0 && !line_art()) {
        const int32_t descreen = set_up_descreen(job);
        if (descreen != status::kOk)
            return descreen;
        job.StripLines = m_lines_per_strip;
    }
    size_buffers(job);
    return status::kOk;
}

int32_t ScanPipeline::accept_job(ScanJob& job) {
    if (!job.Rect)
        return status::kError;
    if (job.ImageKind < QV_IMAGE_COLOR || job.ImageKind > QV_IMAGE_LINE_ART)
        return status::kBadArgument;
    if (job.RectUnit == 0 || job.ScanResX == 0 || job.ScanResY == 0 || job.OutputResX == 0 ||
        job.OutputResY == 0)
        return status::kError;
    const int32_t refused = refused_stage(job);
    if (refused != status::kOk)
        return refused;
    m_match = job.ImageKind == QV_IMAGE_COLOR && job.ColorMatch;
    m_palette = job.ImageKind == QV_IMAGE_COLOR && (job.ColorSpace == 2u || job.ColorSpace == 3u);
    // The scan's transforms come first, so the palette is built from
    // preview pixels matched exactly as the strips will be.
    if (m_match) {
        const int32_t created = m_colour.create(job, ColourMatch::Use::Scan);
        if (created != status::kOk)
            return created;
    }
    if (m_palette) {
        const int32_t built = build_palette(job);
        if (built != status::kOk)
            return built;
        // Palette indices are made from 8-bit samples.
        job.BitsPerSample = 8;
    }

    m_kind = job.ImageKind;
    m_flags = job.Flags;
    m_grey_byte = grey_byte(job);
    if (job.BitsPerSample > 8)
        job.BitsPerSample = 16;
    if (line_art())
        job.BitsPerSample = 1;
    else if (job.BitsPerSample < 8)
        job.BitsPerSample = 8;
    return status::kOk;
}

int32_t ScanPipeline::set_input_geometry(const ScanJob& job, const FrameSpan& span) {
    const int bits = job.BitsPerSample;
    m_in_samples = device_layout() && !colour() ? 1 : 3;
    int64_t in_width = span.x * job.ScanResX / 1200;
    in_width = line_art() ? (in_width + 7) / 8 * 8 : in_width / 4 * 4;
    m_raw_bits = 8;
    m_bits = bits == 16 ? 16 : 8;
    if (device_layout()) {
        m_raw_bits = bits == 16 && !(m_flags & QV_FLAG_DEVICE_16BIT) ? 8 : bits;
        if (line_art())
            m_bits = 1;
    }
    m_expand = bits == 16 && !(m_flags & QV_FLAG_DEVICE_16BIT);
    if (line_art()) {
        if (device_layout()) {
            int64_t bytes = in_width / 8;
            if (bytes / 4 * 4 > 0)
                bytes = bytes / 4 * 4;
            in_width = bytes * 8;
        } else {
            int64_t bytes = in_width / 8 / 4 * 4;
            if (bytes > 0)
                in_width = bytes * 8;
        }
    }
    m_in_width = static_cast<int>(in_width);
    m_raw_line = static_cast<size_t>(m_in_samples) * in_width * m_raw_bits / 8;
    m_in_lines = static_cast<int>(span.y * job.ScanResY / span.unit);
    if (m_in_width <= 0 || m_in_lines <= 0 || m_raw_line == 0)
        return status::kError;
    // A line longer than the budget still makes a strip of one line.
    const size_t budget = strip_budget();
    m_lines_per_strip = static_cast<int>(std::max<size_t>(1, budget / m_raw_line));
    return status::kOk;
}

int32_t ScanPipeline::set_output_geometry(ScanJob& job, const FrameSpan& span) {
    const int bits = job.BitsPerSample;
    job.SamplesPerPixel = static_cast<int16_t>(colour() ? 3 : 1);
    int64_t width = span.x * job.OutputResX / 1200;
    width = line_art() ? (width + 7) / 8 * 8 : width / 4 * 4;
    int64_t out_line = static_cast<int64_t>(job.SamplesPerPixel) * width * bits / 8;
    if (line_art()) {
        out_line = out_line / 4 * 4;
        width = out_line * 8;
    }
    m_real_lines = static_cast<int>(span.y * job.OutputResY / span.unit);
    if (width <= 0 || m_real_lines <= 0 || out_line <= 0)
        return status::kError;
    m_width = static_cast<int>(width);
    m_out_line = static_cast<size_t>(out_line);
    m_orientation = job.Orientation;
    m_bit_turn = line_art() && orientation_swaps_axes(m_orientation);
    job.Width = static_cast<uint32_t>(m_width);
    job.BytesPerLine = static_cast<int32_t>(m_out_line);
    // Turned line art leaves in whole bytes of 8 lines: the height is padded
    // to a multiple of 8 so that no line of the frame is dropped.
    job.Lines = m_bit_turn ? (m_real_lines + 7) / 8 * 8 : m_real_lines;
    job.StripLines = m_lines_per_strip;
    job.LinesDone = 0;
    return status::kOk;
}

void ScanPipeline::set_up_resampling(const ScanJob& job) {
    m_scan_x = job.ScanResX;
    m_scan_y = job.ScanResY;
    m_out_x = job.OutputResX;
    m_out_y = job.OutputResY;
    m_h_dir = direction(m_out_x, m_scan_x);
    m_v_dir = direction(m_out_y, m_scan_y);
    m_resample_line = static_cast<size_t>(m_in_samples) * m_width * m_bits / 8;
    if (m_bits == 1)
        m_resample_line = static_cast<size_t>(m_width) / 8;
    m_max_out_lines = m_lines_per_strip;
    if (m_h_dir != 0 || m_v_dir != 0) {
        const double ratio = static_cast<double>(m_out_y) / m_scan_y;
        // Room for the strip's own output and the few lines the last strip
        // adds to fill the frame to its full height.
        m_max_out_lines =
            std::max(m_lines_per_strip, static_cast<int>(m_lines_per_strip * (ratio + 0.6))) + 4;
        m_sums.assign(m_resample_line, 0);
        m_pair.assign(2 * m_resample_line, 0);
        m_last_line.assign(m_resample_line, 0);
        m_area = AreaYState{};
        m_area.phase = 0;
        m_area.sums = m_sums.data();
        m_area.last_line = m_last_line.data();
        m_linear = LinearYState{};
        m_linear.phase = m_scan_y / 2;
        m_linear.previous = m_pair.data();
        m_linear.current = m_pair.data() + m_resample_line;
        if (m_bits == 1)
            m_bit_scratch.assign(static_cast<size_t>(m_in_width) + m_width, 0);
    }
    m_resampled = 0;
    m_consumed = 0;
}

void ScanPipeline::size_buffers(ScanJob& job) {
    const int bits = job.BitsPerSample;
    // Every form a line takes on its way through the chain fits one slot.
    const size_t in_stage_line = static_cast<size_t>(m_in_samples) * m_in_width * std::max(m_bits, 8) / 8;
    const size_t out_stage_line = static_cast<size_t>(m_in_samples) * m_width * std::max(m_bits, 8) / 8;
    m_line_capacity = std::max({m_raw_line, in_stage_line, out_stage_line, m_out_line});
    m_line_slots = std::max(m_lines_per_strip, m_max_out_lines) + 8;
    const size_t strip_bytes = m_line_capacity * static_cast<size_t>(m_line_slots);

    m_sharpen.kind = line_art() ? 0 : (job.SharpenKind & 0xFFFF);
    m_sharpen_stride = static_cast<size_t>(colour() ? 3 : 1) * m_width * m_bits / 8;
    m_context_bytes = m_sharpen.kind ? 2 * m_sharpen_stride : 0;
    m_strip.assign(m_context_bytes + strip_bytes, 0);
    m_work.assign(strip_bytes, 0);
    if (m_sharpen.kind) {
        m_filtered.assign(strip_bytes, 0);
        m_saved.assign(2 * m_sharpen_stride, 0);
    }
    m_carried = 0;
    if (m_bit_turn)
        m_assembly.assign(m_out_line * static_cast<size_t>(m_line_slots + 8), 0xFF);

    // The channel tables are built here, outside the strip loop; a strip
    // rebuilds them only if the caller changed the tone fields meanwhile.
    m_tone_cache.assign(tone_bytes(job), tone_bytes(job) + kToneBytes);
    m_tables.build(job, m_model_id);
    m_tables_built = true;
    m_film_block.assign(QV_LUT_BLOCK_SIZE, 0);
    init_lut_block(m_film_block.data());

    job.Data = data();
    job.DataSize = static_cast<int32_t>(static_cast<size_t>(m_lines_per_strip) * m_raw_line);
    if (m_palette) {
        job.SamplesPerPixel = 1;
        job.BytesPerLine = m_width;
    } else if (colour() && job.ColorSpace == 4u) {
        job.SamplesPerPixel = 4;
        job.BytesPerLine = 4 * m_width * bits / 8;
        m_cmyk.assign(cmyk_buffer_size(strip_bytes), 0);
    }
}

// The raw preview, read with its header checked against the file's size,
// matched like the strips, then reduced to the frame's palette.
int32_t ScanPipeline::build_palette(ScanJob& job) {
    job.ResetParameters = 0;
    if (!job.RawFilePath)
        return status::kError;
    RawPreview preview;
    std::vector<uint8_t> pixels;
    const int32_t read = read_raw_preview(job.RawFilePath, preview, pixels);
    if (read != status::kOk)
        return read;
    const int width = preview.header.width;
    const int lines = preview.header.height;
    job.Width = static_cast<uint32_t>(width);
    job.Lines = lines;
    job.BytesPerLine = width * 3;
    job.DataSize = static_cast<int32_t>(preview.data_size);
    if (m_match)
        static_cast<void>(m_colour.match_preview(job, pixels.data(), width, lines));
    job.Flags |= QV_FLAG_ALL_TABLES;
    uint16_t count = 0;
    const int32_t built = BuildScanPalette(job, pixels.data(), lines, &count);
    if (built != status::kOk)
        return built;
    m_reduction.begin(job.ColorSpace == 3u, count);
    return status::kOk;
}

// Descreening takes the place of the resampling: it brings the strips from
// the scan's resolution to the output's itself, with its own strip size.
int32_t ScanPipeline::set_up_descreen(const ScanJob& job) {
    const int64_t unit = job.RectUnit;
    const int32_t* r = job.Rect;
    DescreenSetup setup;
    setup.ruling = job.ScreenRuling;
    setup.scan_x = m_scan_x;
    setup.scan_y = m_scan_y;
    setup.output_x = m_out_x;
    setup.output_y = m_out_y;
    setup.samples = m_kind == QV_IMAGE_COLOR ? 3 : 1;
    setup.bits = m_bits;
    setup.scan_width = m_in_width;
    setup.scan_lines = m_in_lines;
    setup.mid_width = static_cast<int>((static_cast<int64_t>(r[2]) - r[0]) * kDescreenResolution / unit / 4 * 4);
    setup.mid_lines = static_cast<int>((static_cast<int64_t>(r[3]) - r[1]) * kDescreenResolution / unit);
    setup.output_width = m_width;
    setup.output_lines = m_real_lines;
    setup.strip_budget = strip_budget();
    auto descreen = std::make_unique<Descreen>();
    const int32_t result = descreen->set_up(setup);
    if (result != status::kOk)
        return result;
    m_lines_per_strip = descreen->lines_per_strip();
    m_max_out_lines = std::max(m_lines_per_strip, descreen->max_output_lines());
    m_h_dir = 0;
    m_v_dir = 0;
    m_descreen = std::move(descreen);
    return status::kOk;
}

}  // namespace imaging
