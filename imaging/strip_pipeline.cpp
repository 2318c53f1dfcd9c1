#include "imaging/strip_pipeline.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/channel_tables.h"
#include "imaging/colour_match.h"
#include "imaging/colour_reduction.h"
#include "imaging/descreen.h"
#include "imaging/memory_utilities.h"
#include "imaging/job_fields.h"
#include "imaging/lut_chain.h"
#include "imaging/negative_film.h"
#include "imaging/orientation.h"
#include "imaging/palette.h"
#include "imaging/raw_preview.h"
#include "imaging/resample.h"
#include "imaging/sharpen.h"
#include "imaging/stage_status.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

std::atomic<size_t> g_strip_budget{kStripBudget};

int direction(int output, int scan) { return output < scan ? 1 : (output > scan ? -1 : 0); }

// The tone fields a strip's channel tables depend on: from Invert to the
// end of the curve point counts.
const uint8_t* tone_bytes(const ScanJob& job) { return &job.Invert; }
constexpr size_t kToneBytes = offsetof(ScanJob, RotationAngle) - offsetof(ScanJob, Invert);

}  // namespace

void set_strip_budget_for_tests(size_t bytes) { g_strip_budget = bytes == 0 ? kStripBudget : bytes; }
size_t strip_budget() { return g_strip_budget.load(); }

class ScanPipeline {
public:
    int32_t begin(ScanJob& job, int model_id);
    int32_t process(ScanJob& job);
    ScanInput input() const {
        return ScanInput{m_in_samples, m_raw_bits, m_in_width, m_in_lines, m_raw_line};
    }

private:
    void expand_to_16(int lines);
    int resample(int lines);
    void extract_grey(int lines);
    // film, when given, is a LutBlock whose film tables go over the strip
    // in the same pass, composed into the tone tables.
    void apply_tones(ScanJob& job, int lines, const uint8_t* film = nullptr);
    [[nodiscard]] int32_t film(ScanJob& job, int lines);
    [[nodiscard]] int32_t set_up_descreen(const ScanJob& job);
    void pack_line_art(int lines);
    int sharpen(int lines, int lines_done);
    int orient(uint32_t code, int lines, int lines_done);
    [[nodiscard]] int32_t build_palette(ScanJob& job);
    [[nodiscard]] int32_t match(ScanJob& job, int lines, bool before_expansion, int in_lines);
    uint8_t* data() { return m_strip.data() + m_context_bytes; }

    int m_model_id = 3;
    uint32_t m_kind = QV_IMAGE_COLOR;
    uint32_t m_flags = 0;
    int m_grey_byte = 1;
    // Input as the device delivers it.
    int m_in_samples = 3;
    int m_raw_bits = 8;
    int m_in_width = 0;
    int m_in_lines = 0;
    size_t m_raw_line = 0;
    int m_lines_per_strip = 0;
    int m_consumed = 0;
    bool m_expand = false;
    // Samples between the stages: 8 or 16 bits, or 1 for packed line art
    // from a device that delivers the final layout.
    int m_bits = 8;
    int m_width = 0;
    int m_real_lines = 0;
    size_t m_out_line = 0;  // BytesPerLine of the record
    // Resampling.
    int m_h_dir = 0, m_v_dir = 0;
    int m_scan_x = 0, m_scan_y = 0, m_out_x = 0, m_out_y = 0;
    size_t m_resample_line = 0;
    int m_resampled = 0;
    int m_max_out_lines = 0;
    AreaYState m_area;
    LinearYState m_linear;
    std::vector<int32_t> m_sums;
    std::vector<uint8_t> m_pair;
    std::vector<uint8_t> m_last_line;
    std::vector<uint8_t> m_bit_scratch;
    // Buffers, all sized at begin: the strip (two context lines in front of
    // the data), the work area, the filter output and the line-art carry.
    size_t m_line_capacity = 0;
    int m_line_slots = 0;
    size_t m_context_bytes = 0;
    std::vector<uint8_t> m_strip;
    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_filtered;
    std::vector<uint8_t> m_saved;
    SharpenParams m_sharpen;
    size_t m_sharpen_stride = 0;
    uint32_t m_orientation = 0;
    bool m_bit_turn = false;
    std::vector<uint8_t> m_assembly;
    int m_carried = 0;
    ChannelTables m_tables;
    std::vector<uint8_t> m_tone_cache;
    bool m_tables_built = false;
    int32_t m_rect[4] = {0, 0, 0, 0};
    // Pixels per line of the strip in hand: the scan's before descreening,
    // the output's after it.
    int m_stage_width = 0;
    std::unique_ptr<Descreen> m_descreen;
    // The film tables are made here rather than in the caller's LutBlock,
    // which belongs to the preview on another thread.
    std::vector<uint8_t> m_film_block;
    // Colour matching and colour reduction, with the scan's own colour
    // handles: a preview refresh never replaces them mid-scan.
    bool m_match = false;
    bool m_palette = false;
    ColourMatch m_colour;
    ColourReduction m_reduction;
    std::vector<uint8_t> m_cmyk;
};

ScanSession::ScanSession() = default;
ScanSession::~ScanSession() = default;

int32_t ScanPipeline::begin(ScanJob& job, int model_id) {
    m_model_id = model_id;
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
    const bool colour = m_kind == QV_IMAGE_COLOR;
    const bool line_art = m_kind == QV_IMAGE_LINE_ART;
    const bool device_layout = (m_flags & QV_FLAG_DEVICE_LAYOUT) != 0;
    if (job.BitsPerSample > 8)
        job.BitsPerSample = 16;
    if (line_art)
        job.BitsPerSample = 1;
    else if (job.BitsPerSample < 8)
        job.BitsPerSample = 8;
    const int bits = job.BitsPerSample;

    const int64_t unit = job.RectUnit;
    const int32_t* r = job.Rect;
    const int64_t span_x = static_cast<int64_t>(r[2]) * 1200 / unit - static_cast<int64_t>(r[0]) * 1200 / unit;
    const int64_t span_y = static_cast<int64_t>(r[3]) - r[1];
    // A frame with no extent, or one so large that its lines overflow the
    // record's 32-bit fields, has nothing we can scan.
    if (span_x <= 0 || span_y <= 0 || span_x > 1200LL * 1000 || span_y > unit * 1000)
        return status::kError;

    // Input geometry.
    m_in_samples = device_layout && !colour ? 1 : 3;
    int64_t in_width = span_x * job.ScanResX / 1200;
    in_width = line_art ? (in_width + 7) / 8 * 8 : in_width / 4 * 4;
    m_raw_bits = 8;
    m_bits = bits == 16 ? 16 : 8;
    if (device_layout) {
        m_raw_bits = bits == 16 && !(m_flags & QV_FLAG_DEVICE_16BIT) ? 8 : bits;
        if (line_art)
            m_bits = 1;
    }
    m_expand = bits == 16 && !(m_flags & QV_FLAG_DEVICE_16BIT);
    if (line_art) {
        if (device_layout) {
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
    m_in_lines = static_cast<int>(span_y * job.ScanResY / unit);
    if (m_in_width <= 0 || m_in_lines <= 0 || m_raw_line == 0)
        return status::kError;
    // A line longer than the budget still makes a strip of one line.
    const size_t budget = strip_budget();
    m_lines_per_strip = static_cast<int>(std::max<size_t>(1, budget / m_raw_line));

    // Output geometry.
    job.SamplesPerPixel = static_cast<int16_t>(colour ? 3 : 1);
    int64_t width = span_x * job.OutputResX / 1200;
    width = line_art ? (width + 7) / 8 * 8 : width / 4 * 4;
    int64_t out_line = static_cast<int64_t>(job.SamplesPerPixel) * width * bits / 8;
    if (line_art) {
        out_line = out_line / 4 * 4;
        width = out_line * 8;
    }
    m_real_lines = static_cast<int>(span_y * job.OutputResY / unit);
    if (width <= 0 || m_real_lines <= 0 || out_line <= 0)
        return status::kError;
    m_width = static_cast<int>(width);
    m_out_line = static_cast<size_t>(out_line);
    m_orientation = job.Orientation;
    m_bit_turn = line_art && orientation_swaps_axes(m_orientation);
    job.Width = static_cast<uint32_t>(m_width);
    job.BytesPerLine = static_cast<int32_t>(m_out_line);
    // Turned line art leaves in whole bytes of 8 lines: the height is padded
    // to a multiple of 8 so that no line of the frame is dropped.
    job.Lines = m_bit_turn ? (m_real_lines + 7) / 8 * 8 : m_real_lines;
    job.StripLines = m_lines_per_strip;
    job.LinesDone = 0;

    // Resampling.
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

    if (job.ScreenRuling != 0 && !line_art) {
        const int32_t descreen = set_up_descreen(job);
        if (descreen != status::kOk)
            return descreen;
        job.StripLines = m_lines_per_strip;
    }

    // Every form a line takes on its way through the chain fits one slot.
    const size_t in_stage_line = static_cast<size_t>(m_in_samples) * m_in_width * std::max(m_bits, 8) / 8;
    const size_t out_stage_line = static_cast<size_t>(m_in_samples) * m_width * std::max(m_bits, 8) / 8;
    m_line_capacity = std::max({m_raw_line, in_stage_line, out_stage_line, m_out_line});
    m_line_slots = std::max(m_lines_per_strip, m_max_out_lines) + 8;
    const size_t strip_bytes = m_line_capacity * static_cast<size_t>(m_line_slots);

    m_sharpen.kind = line_art ? 0 : (job.SharpenKind & 0xFFFF);
    m_sharpen_stride = static_cast<size_t>(colour ? 3 : 1) * m_width * m_bits / 8;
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
    } else if (colour && job.ColorSpace == 4u) {
        job.SamplesPerPixel = 4;
        job.BytesPerLine = 4 * m_width * bits / 8;
        m_cmyk.assign(cmyk_buffer_size(strip_bytes), 0);
    }
    return status::kOk;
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

// A strip whose colours cannot be matched fails its command: delivering it
// unmatched would pass it off as matched.
int32_t ScanPipeline::match(ScanJob& job, int lines, bool before_expansion, int in_lines) {
    StripShape shape;
    shape.width = m_width;
    shape.lines = lines;
    shape.input_width = m_in_width;
    shape.input_lines = in_lines;
    shape.samples = m_palette ? 3 : job.SamplesPerPixel;
    return m_colour.match_strip(job, shape, before_expansion, m_cmyk.empty() ? nullptr : m_cmyk.data());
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

int32_t ScanPipeline::film(ScanJob& job, int lines) {
    uint8_t* block = m_film_block.data();
    const int32_t result = ApplyFilmSettings(job, block, m_model_id);
    if (result != status::kOk)
        return result;
    ApplyFilmTables(data(), static_cast<size_t>(m_stage_width) * (m_bits / 8) * lines, block);
    return status::kOk;
}

void ScanPipeline::expand_to_16(int lines) {
    // Backwards, so each byte is read before its two-byte sample covers it.
    uint8_t* d = data();
    const size_t count = static_cast<size_t>(m_in_width) * lines * m_in_samples;
    uint16_t* out = reinterpret_cast<uint16_t*>(d);
    for (size_t i = count; i-- > 0;)
        out[i] = static_cast<uint16_t>(d[i] * 257);
}

int ScanPipeline::resample(int lines) {
    if (m_h_dir == 0 && m_v_dir == 0)
        return lines;
    uint8_t* d = data();
    uint8_t* work = m_work.data();
    const int bits = m_bits;
    uint8_t* scratch = m_bit_scratch.empty() ? nullptr : m_bit_scratch.data();
    if (m_h_dir == 1)
        AreaResampleX(work, m_out_x, m_width, d, m_scan_x, m_in_width, lines, bits, m_in_samples, scratch);
    else if (m_h_dir == -1)
        LinearResampleX(work, m_out_x, m_width, d, m_scan_x, m_in_width, lines, bits, m_in_samples, scratch);
    else
        std::memcpy(work, d, m_resample_line * lines);
    int produced = lines;
    if (m_v_dir == 1) {
        AreaResampleY(d, m_out_y, m_real_lines, m_resampled, work, m_scan_y, m_in_lines, lines,
                      m_consumed, m_area, &produced, static_cast<int>(m_resample_line), bits,
                      m_max_out_lines);
    } else if (m_v_dir == -1 || m_h_dir == -1) {
        LinearResampleY(d, m_out_y, m_real_lines, m_resampled, work, m_scan_y, m_in_lines, lines,
                        m_consumed, m_linear, &produced, static_cast<int>(m_resample_line), bits,
                        m_max_out_lines);
    } else {
        std::memcpy(d, work, m_resample_line * lines);
    }
    m_resampled += produced;
    return produced;
}

void ScanPipeline::extract_grey(int lines) {
    uint8_t* d = data();
    const size_t pixels = static_cast<size_t>(m_stage_width) * lines;
    if (m_bits == 16) {
        uint16_t* s = reinterpret_cast<uint16_t*>(d);
        for (size_t i = 0; i < pixels; ++i)
            s[i] = s[3 * i + m_grey_byte];
        return;
    }
    for (size_t i = 0; i < pixels; ++i)
        d[i] = d[3 * i + m_grey_byte];
}

void ScanPipeline::apply_tones(ScanJob& job, int lines, const uint8_t* film) {
    if (!m_tables_built || std::memcmp(m_tone_cache.data(), tone_bytes(job), kToneBytes) != 0) {
        m_tables.build(job, m_model_id);
        std::memcpy(m_tone_cache.data(), tone_bytes(job), kToneBytes);
        m_tables_built = true;
    }
    uint8_t* d = data();
    if (m_kind == QV_IMAGE_COLOR) {
        const size_t bytes = static_cast<size_t>(m_stage_width) * 3 * (m_bits / 8) * lines;
        if (film)
            ApplyFilmThenTables(d, bytes / 3, film, m_tables.red(), m_tables.green(), m_tables.blue());
        else
            ApplyChannelTablesRgb(d, bytes / 3, m_tables);
        return;
    }
    const size_t bytes = m_bits == 1 ? m_out_line * lines
                                     : static_cast<size_t>(m_stage_width) * (m_bits / 8) * lines;
    ApplyChannelTableGrey(d, bytes, m_tables.table(m_grey_byte));
}

void ScanPipeline::pack_line_art(int lines) {
    uint8_t* d = data();
    for (int y = 0; y < lines; ++y) {
        const uint8_t* in = d + static_cast<size_t>(y) * m_width;
        uint8_t* out = d + static_cast<size_t>(y) * m_out_line;
        for (int x = 0; x < m_width; x += 8) {
            uint8_t byte = 0;
            for (int b = 0; b < 8; ++b)
                byte = static_cast<uint8_t>(byte << 1 | (in[x + b] & 1));
            out[x >> 3] = byte;
        }
    }
}

int ScanPipeline::sharpen(int lines, int lines_done) {
    uint8_t* d = data();
    const size_t stride = m_sharpen_stride;
    const bool first = m_sharpen.first_strip;
    if (!first)
        std::memcpy(d - 2 * stride, m_saved.data(), 2 * stride);
    int count = lines;
    int held = 0;
    SharpenStrip(m_sharpen, d, m_filtered.data(), stride, m_width,
                 m_kind == QV_IMAGE_COLOR ? 3 : 1, m_bits, &count, lines_done, m_real_lines, &held);
    // Until a strip has brought a line there is no held line to carry.
    if (lines > 0)
        m_sharpen.first_strip = false;
    // The two lines above the next strip's first line: the held line and
    // the one over it, wherever they lie now.
    const uint8_t* last = d + (static_cast<ptrdiff_t>(lines) - 1) * static_cast<ptrdiff_t>(stride);
    std::memcpy(m_saved.data(), last - stride, stride);
    std::memcpy(m_saved.data() + stride, last, stride);
    std::memcpy(d, m_filtered.data(), static_cast<size_t>(count) * stride);
    return count;
}

int ScanPipeline::orient(uint32_t code, int lines, int lines_done) {
    uint8_t* d = data();
    if (m_palette) {
        orient_pixels(code, d, static_cast<size_t>(m_width), m_width, lines, 1, m_work.data());
        return lines;
    }
    if (m_kind == QV_IMAGE_COLOR) {
        const int bpp = 3 * (m_bits / 8);
        orient_pixels(code, d, static_cast<size_t>(m_width) * bpp, m_width, lines, bpp, m_work.data());
        return lines;
    }
    if (m_kind == QV_IMAGE_GREY) {
        orient_pixels(code, d, m_out_line, m_width, lines, m_bits / 8, m_work.data());
        return lines;
    }
    if (!m_bit_turn) {
        orient_bits(code, d, m_out_line, m_width, lines, m_work.data());
        return lines;
    }
    // Turned line art needs whole groups of 8 lines: lines short of a group
    // wait for the next strip, and the frame's last group is padded white.
    uint8_t* assembly = m_assembly.data();
    std::memcpy(assembly + static_cast<size_t>(m_carried) * m_out_line, d, m_out_line * lines);
    const int total = m_carried + lines;
    const bool final_strip = lines_done + total >= m_real_lines;
    const int take = final_strip ? (total + 7) / 8 * 8 : total / 8 * 8;
    if (take > total)
        FillBytes(assembly + static_cast<size_t>(total) * m_out_line, static_cast<size_t>(take - total) * m_out_line,
                  0xFF);
    if (take > 0) {
        orient_bits(code, assembly, m_out_line, m_width, take, m_work.data());
        std::memcpy(d, assembly, static_cast<size_t>(m_width) * (take / 8));
    }
    m_carried = total - take;
    if (m_carried > 0)
        std::memmove(assembly, assembly + static_cast<size_t>(take) * m_out_line,
                     static_cast<size_t>(m_carried) * m_out_line);
    return take;
}

int32_t ScanPipeline::process(ScanJob& job) {
    const int remaining_input = std::max(0, m_in_lines - m_consumed);
    const int in_lines = std::min(m_lines_per_strip, remaining_input);
    const bool device_layout = (m_flags & QV_FLAG_DEVICE_LAYOUT) != 0;
    if (m_expand && m_match) {
        job.Data = data();
        const int32_t matched = match(job, in_lines, true, in_lines);
        if (matched != status::kOk)
            return matched;
    }
    if (m_expand)
        expand_to_16(in_lines);
    int lines = m_descreen ? in_lines : resample(in_lines);
    m_stage_width = m_descreen ? m_in_width : m_width;
    if (job.FilmType != 0 && !device_layout && m_kind != QV_IMAGE_COLOR) {
        const int32_t result = film(job, lines);
        if (result != status::kOk)
            return result;
    }
    if (!device_layout && m_kind != QV_IMAGE_COLOR)
        extract_grey(lines);
    // A colour negative's film tables feed the tone tables directly: the
    // tone pass takes both at once.
    const bool film_into_tones = job.FilmType != 0 && !(m_flags & QV_FLAG_DEVICE_TONES) && m_kind == QV_IMAGE_COLOR;
    if (film_into_tones) {
        const int32_t result = ApplyFilmSettings(job, m_film_block.data(), m_model_id);
        if (result != status::kOk)
            return result;
    }
    if (!(m_flags & QV_FLAG_DEVICE_TONES))
        apply_tones(job, lines, film_into_tones ? m_film_block.data() : nullptr);
    if (!device_layout && m_kind == QV_IMAGE_LINE_ART)
        pack_line_art(lines);
    if (m_descreen) {
        int delivered = 0;
        const int32_t result = m_descreen->process(data(), lines, data(), &delivered);
        if (result != status::kOk)
            return result;
        lines = delivered;
        m_stage_width = m_width;
    }
    const int lines_done = job.LinesDone;
    lines = std::min(lines, std::max(0, m_real_lines - lines_done - m_carried));
    if (m_sharpen.kind) {
        m_sharpen.strength = m_sharpen.kind == 6 ? job.ScreenRuling : job.SharpenStrength;
        lines = sharpen(lines, lines_done);
    }
    lines = std::min(lines, std::max(0, m_real_lines - lines_done - m_carried));
    if (m_palette) {
        job.Data = data();
        job.StripLines = lines;
        if (m_match) {
            const int32_t matched = match(job, lines, false, in_lines);
            if (matched != status::kOk)
                return matched;
        }
        const int32_t reduced = m_reduction.ReduceStripColours(job, data());
        if (reduced != status::kOk)
            return reduced;
    }
    if (m_orientation >= 1 && m_orientation <= 7)
        lines = orient(m_orientation, lines, lines_done);
    m_rect[0] = 0;
    m_rect[1] = lines_done;
    m_rect[2] = static_cast<int32_t>(job.Width);
    m_rect[3] = lines_done + lines;
    job.Rect = m_rect;
    job.StripLines = lines;
    job.LinesDone = lines_done + lines;
    job.Data = data();
    m_consumed += in_lines;
    if (m_match && !m_palette && !m_expand)
        return match(job, lines, false, in_lines);
    return status::kOk;
}

int32_t BeginScan(ScanSession& session, ScanJob& job, int model_id) {
    // A scan left unfinished is ended first, so its buffers do not leak.
    session.pipeline.reset();
    session.saved_job.reset();
    set_scan_in_progress(true);
    try {
        auto pipeline = std::make_unique<ScanPipeline>();
        const int32_t result = pipeline->begin(job, model_id);
        if (result != status::kOk) {
            set_scan_in_progress(false);
            return result;
        }
        session.pipeline = std::move(pipeline);
        return status::kOk;
    } catch (const std::bad_alloc&) {
        set_scan_in_progress(false);
        return status::kNoMemory;
    }
}

int32_t ProcessStrip(ScanSession& session, ScanJob& job) {
    if (!session.pipeline)
        return status::kError;
    // After command 2 the record described the turned raw file; the second
    // pass gets the frame's own geometry back with its first strip.
    if (session.saved_job) {
        job = *session.saved_job;
        session.saved_job.reset();
    }
    return session.pipeline->process(job);
}

int32_t EndScan(ScanSession& session) {
    set_scan_in_progress(false);
    session.pipeline.reset();
    session.saved_job.reset();
    return status::kOk;
}

bool scan_input(const ScanSession& session, ScanInput* input) {
    if (!session.pipeline || !input)
        return false;
    *input = session.pipeline->input();
    return true;
}

}  // namespace imaging
