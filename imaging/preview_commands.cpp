#include "imaging/preview_commands.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/colour_match.h"
#include "imaging/library_state.h"
#include "imaging/lut_chain.h"
#include "imaging/negative_film.h"
#include "imaging/sharpen.h"
#include "imaging/stage_status.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"

namespace imaging {
namespace {

// A displayed image the commands can walk: 24-bit pixels, lines that hold
// them, and data.
bool usable_display(const ImageDescriptor* d) {
    return d && d->data && d->width > 0 && d->height > 0 && d->bits_per_pixel == 24 &&
           static_cast<int64_t>(d->bytes_per_line) >= static_cast<int64_t>(d->width) * 3;
}

int32_t load(PreviewState& state, ScanJob& job) {
    const int32_t result = read_raw_preview(job.RawFilePath, state.preview, state.pixels);
    if (result != status::kOk)
        return result;
    state.loaded = true;
    state.loaded_kind = QV_IMAGE_COLOR;
    state.data_size = state.preview.data_size;
    job.Width = static_cast<uint32_t>(state.preview.header.width);
    job.Lines = state.preview.header.height;
    job.SamplesPerPixel = state.preview.header.samples;
    job.BytesPerLine = state.preview.bytes_per_line;
    job.DataSize = static_cast<int32_t>(state.data_size);
    job.Data = state.pixels.data();
    job.RectUnit = state.preview.header.resolution;
    return status::kOk;
}

void forget_pixels(PreviewState& state) {
    state.pixels.clear();
    state.pixels.shrink_to_fit();
    state.loaded = false;
    state.data_size = 0;
}

// Copies the loaded preview into the displayed image; a grey preview
// sample is shown as equal red, green and blue.
int32_t restore_display(PreviewState& state, const ScanJob& job) {
    if (!state.loaded)
        return status::kError;
    ImageDescriptor* d = job.DisplayImage;
    if (!d)
        return status::kDspBitmap;
    if (!usable_display(d) || d->width != state.preview.header.width ||
        d->height != state.preview.header.height)
        return status::kError;
    const int width = d->width;
    const bool grey = state.loaded_kind != QV_IMAGE_COLOR;
    for (int y = 0; y < d->height; ++y) {
        uint8_t* out = d->data + static_cast<size_t>(y) * d->bytes_per_line;
        if (grey) {
            const uint8_t* in = state.pixels.data() + static_cast<size_t>(y) * width;
            for (int x = 0; x < width; ++x)
                out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
        } else {
            std::memcpy(out, state.pixels.data() + static_cast<size_t>(y) * width * 3,
                        static_cast<size_t>(width) * 3);
        }
    }
    return status::kOk;
}

// The preview's LutBlock, made when no command 1 made it: the film tables
// live in it.
uint8_t* film_block(PreviewState& state) {
    if (!state.luts) {
        state.luts.reset(new uint8_t[QV_LUT_BLOCK_SIZE]);
        init_lut_block(state.luts.get());
    }
    return state.luts.get();
}

// The loaded preview as a positive, through film tables made for the job.
int32_t RefreshFilmPreview(PreviewState& state, ScanJob& job) {
    uint8_t* block = film_block(state);
    job.Luts = block;
    const int32_t result = ApplyFilmSettings(job, block, library().model_id.load());
    if (result != status::kOk)
        return result;
    ApplyFilmTables(state.pixels.data(), static_cast<size_t>(state.data_size / 3), block);
    return status::kOk;
}

}  // namespace

int32_t ClosePreview(PreviewState& state) {
    preview_colour_match().release();
    forget_pixels(state);
    state.luts.reset();
    state.retired_luts.clear();
    state.preview = RawPreview{};
    return status::kOk;
}

int32_t OpenPreview(PreviewState& state, ScanJob& job) {
    job.Data = nullptr;
    job.Rect = nullptr;
    job.Luts = nullptr;
    job.Width = 0;
    job.Lines = 0;
    job.SamplesPerPixel = 0;
    job.BitsPerSample = 0;
    job.BytesPerLine = 0;
    job.DataSize = 0;
    forget_pixels(state);
    state.preview = RawPreview{};
    if (job.RawFilePath) {
        const int32_t result = load(state, job);
        if (result != status::kOk) {
            ClosePreview(state);
            return result;
        }
    }
    try {
        if (state.luts)
            state.retired_luts.push_back(std::move(state.luts));
        state.luts.reset(new uint8_t[QV_LUT_BLOCK_SIZE]);
    } catch (const std::bad_alloc&) {
        ClosePreview(state);
        return status::kNoMemory;
    }
    init_lut_block(state.luts.get());
    job.Luts = state.luts.get();
    job.ImageKind = QV_IMAGE_COLOR;
    job.ColorSpace = 1;
    full_reset(job);
    state.rect[0] = 0;
    state.rect[1] = 0;
    state.rect[2] = static_cast<int32_t>(job.Width);
    state.rect[3] = job.Lines;
    job.Rect = state.rect;
    BuildLuts(job, state.luts.get(), QV_FLAG_ALL_TABLES);
    return status::kOk;
}

int32_t RefreshPreview(PreviewState& state, ScanJob& job) {
    if (!job.RawFilePath)
        return status::kOk;
    const int32_t result = load(state, job);
    if (result != status::kOk) {
        forget_pixels(state);
        return result;
    }
    job.Luts = state.luts.get();
    if (job.FilmType != 0 && state.preview.header.film_flag) {
        const int32_t film = RefreshFilmPreview(state, job);
        if (film != status::kOk)
            return film;
    }
    if (job.ImageKind != QV_IMAGE_COLOR) {
        const int channel = job.GreyChannel == 1u ? 0 : (job.GreyChannel == 3u ? 2 : 1);
        const int samples = state.preview.header.samples;
        const int64_t pixels = state.data_size / samples;
        uint8_t* p = state.pixels.data();
        for (int64_t i = 0; i < pixels; ++i)
            p[i] = p[i * samples + channel];
        state.data_size = pixels;
        state.loaded_kind = QV_IMAGE_GREY;
    }
    if (job.ResetParameters) {
        const uint8_t match = job.ColorMatch ? 1 : 0;
        full_reset(job);
        job.ColorMatch = match;
    }
    if (job.ColorMatch && job.ImageKind == QV_IMAGE_COLOR)
        return match_preview_colours(job, state.pixels.data(), state.preview.header.width,
                                     state.preview.header.height);
    return status::kOk;
}

int32_t CurvesToPreview(PreviewState& state, ScanJob& job, int model_id) {
    if (job.RestoreDisplay) {
        const int32_t result = restore_display(state, job);
        if (result != status::kOk)
            return result;
    }
    ImageDescriptor* d = job.DisplayImage;
    if (!d)
        return status::kDspBitmap;
    if (!usable_display(d))
        return status::kError;
    state.tables.build(job, model_id);
    if (job.FilmType != 0) {
        const int32_t film = ApplyFilmSettings(job, film_block(state), model_id);
        if (film != status::kOk)
            return film;
        state.tables.build(job, model_id);
    }
    for (int y = 0; y < d->height; ++y)
        ApplyChannelTablesRgb(d->data + static_cast<size_t>(y) * d->bytes_per_line, d->width,
                              state.tables);
    return status::kOk;
}

int32_t RefreshLuts(PreviewState& state, ScanJob& job) {
    if (state.loaded_kind != job.ImageKind || job.ReloadPreview) {
        const int32_t result = RefreshPreview(state, job);
        job.ReloadPreview = 0;
        if (result != status::kOk)
            return status::kOk;
    }
    if (!state.luts)
        return status::kOk;
    BuildLuts(job, state.luts.get(), job.Flags);
    if (job.RestoreDisplay && restore_display(state, job) != status::kOk)
        return status::kOk;
    ImageDescriptor* d = job.DisplayImage;
    if (!usable_display(d))
        return status::kOk;
    const uint8_t* block = state.luts.get();
    for (int y = 0; y < d->height; ++y) {
        uint8_t* line = d->data + static_cast<size_t>(y) * d->bytes_per_line;
        if (job.ImageKind == QV_IMAGE_COLOR) {
            for (int x = 0; x < d->width; ++x) {
                line[3 * x] = block[QV_LUT_FINAL_RED + line[3 * x]];
                line[3 * x + 1] = block[QV_LUT_FINAL_GREEN + line[3 * x + 1]];
                line[3 * x + 2] = block[QV_LUT_FINAL_BLUE + line[3 * x + 2]];
            }
        } else {
            for (int x = 0; x < d->width * 3; ++x)
                line[x] = block[QV_LUT_FINAL_GREEN + line[x]];
        }
    }
    return status::kOk;
}

int32_t SharpenPreview(ScanJob& job) {
    if ((job.SharpenKind & 0xFFFF) == 0)
        return status::kOk;
    ImageDescriptor* d = job.DisplayImage;
    if (!d)
        return status::kDspBitmap;
    if (!d->data || d->width <= 0 || d->height <= 0 || d->bytes_per_line < d->width)
        return status::kError;
    const int samples = d->bytes_per_line / d->width;
    const size_t stride = static_cast<size_t>(d->bytes_per_line);
    std::vector<uint8_t> output(stride * static_cast<size_t>(d->height));
    SharpenParams params;
    params.kind = job.SharpenKind & 0xFFFF;
    params.strength = params.kind == 6 ? job.ScreenRuling : job.SharpenStrength;
    int lines = d->height;
    int held = 0;
    SharpenStrip(params, d->data, output.data(), stride, d->width, samples, 8, &lines, 0,
                 d->height, &held);
    std::memcpy(d->data, output.data(), stride * static_cast<size_t>(lines));
    return status::kOk;
}

int32_t MirrorPreview(ScanJob& job) {
    // The displayed image stays as it is: the samples value the transform
    // would be chosen by is never set for a display.
    return job.DisplayImage ? status::kOk : status::kDspBitmap;
}

}  // namespace imaging
