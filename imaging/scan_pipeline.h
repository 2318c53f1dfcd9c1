// The scan strip pipeline's state: what begin fixes for a frame (its
// geometry, buffers and tables; scan_setup.cpp) and what each strip runs
// through in process (strip_pipeline.cpp). Private to the image library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/channel_tables.h"
#include "imaging/colour_match.h"
#include "imaging/colour_reduction.h"
#include "imaging/descreen.h"
#include "imaging/resample.h"
#include "imaging/sharpen.h"
#include "imaging/strip_pipeline.h"
#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"

namespace imaging {

// The tone fields a strip's channel tables depend on: from Invert to the
// end of the curve point counts.
inline const uint8_t* tone_bytes(const ScanJob& job) { return &job.Invert; }
inline constexpr size_t kToneBytes = offsetof(ScanJob, RotationAngle) - offsetof(ScanJob, Invert);

class ScanPipeline {
public:
    int32_t begin(ScanJob& job, int model_id);
    int32_t process(ScanJob& job);
    ScanInput input() const {
        return ScanInput{m_in_samples, m_raw_bits, m_in_width, m_in_lines, m_raw_line};
    }

private:
    // The frame's extent: across in 1/1200 inch, down in the record's unit.
    struct FrameSpan {
        int64_t x = 0;
        int64_t y = 0;
        int64_t unit = 1;
    };

    // The steps of begin, in order (scan_setup.cpp): the record's checks,
    // the colour set-up and the sample size; the geometry of the input as
    // the device delivers it and of the output; the resampling between the
    // two; every buffer and table the strips need.
    [[nodiscard]] int32_t accept_job(ScanJob& job);
    [[nodiscard]] int32_t set_input_geometry(const ScanJob& job, const FrameSpan& span);
    [[nodiscard]] int32_t set_output_geometry(ScanJob& job, const FrameSpan& span);
    void set_up_resampling(const ScanJob& job);
    [[nodiscard]] int32_t set_up_descreen(const ScanJob& job);
    void size_buffers(ScanJob& job);
    [[nodiscard]] int32_t build_palette(ScanJob& job);

    bool colour() const { return m_kind == QV_IMAGE_COLOR; }
    bool line_art() const { return m_kind == QV_IMAGE_LINE_ART; }
    bool device_layout() const { return (m_flags & QV_FLAG_DEVICE_LAYOUT) != 0; }

    // The stages of process, run on each strip (strip_pipeline.cpp).
    void expand_to_16(int lines);
    int resample(int lines);
    void extract_grey(int lines);
    // film, when given, is a LutBlock whose film tables go over the strip
    // in the same pass, composed into the tone tables.
    void apply_tones(ScanJob& job, int lines, const uint8_t* film = nullptr);
    [[nodiscard]] int32_t film(ScanJob& job, int lines);
    void pack_line_art(int lines);
    int sharpen(int lines, int lines_done);
    int orient(uint32_t code, int lines, int lines_done);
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

}  // namespace imaging
