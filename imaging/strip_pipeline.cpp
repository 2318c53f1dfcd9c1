// The strips of a scan: each raw strip runs through the stage chain in place
// (ScanPipeline::process), between BeginScan and EndScan. scan_setup.cpp
// fixes the frame's geometry and buffers when the scan begins.
#include "imaging/strip_pipeline.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/memory_utilities.h"
#include "imaging/job_fields.h"
#include "imaging/lut_chain.h"
#include "imaging/negative_film.h"
#include "imaging/orientation.h"
#include "imaging/palette.h"
#include "imaging/resample.h"
#include "imaging/scan_pipeline.h"
#include "imaging/sharpen.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

std::atomic<size_t> g_strip_budget{kStripBudget};

}  // namespace

void set_strip_budget_for_tests(size_t bytes) { g_strip_budget = bytes == 0 ? kStripBudget : bytes; }
size_t strip_budget() { return g_strip_budget.load(); }

ScanSession::ScanSession() = default;
ScanSession::~ScanSession() = default;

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
    int produced = lines;
    // Averaging across lines alone reads each line before it writes over
    // it, so it runs in place, without a copy of the strip.
    if (m_h_dir == 0 && m_v_dir == 1) {
        AreaResampleY(d, m_out_y, m_real_lines, m_resampled, d, m_scan_y, m_in_lines, lines, m_consumed, m_area,
                      &produced, static_cast<int>(m_resample_line), bits, m_max_out_lines);
        m_resampled += produced;
        return produced;
    }
    if (m_h_dir == 1)
        AreaResampleX(work, m_out_x, m_width, d, m_scan_x, m_in_width, lines, bits, m_in_samples, scratch);
    else if (m_h_dir == -1)
        LinearResampleX(work, m_out_x, m_width, d, m_scan_x, m_in_width, lines, bits, m_in_samples, scratch);
    else
        std::memcpy(work, d, m_resample_line * lines);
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
