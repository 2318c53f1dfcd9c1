// Automatic levels: the highlight, shadow and gamma of a job taken from the
// histograms of the preview inside its frame, per channel for a negative
// (whose channels differ in their orange mask), from the luminance for a
// positive, and the threshold for line art.
#include "source/control/ventora_control.h"

#include "source/jobs/histogram.h"

namespace {

struct Levels {
    int low = 0;
    int high = 0;
};

// The clip levels, kept one apart.
Levels clip_levels(CHistogram& histogram) {
    Levels levels{histogram.GetLowClipLevel(), histogram.GetHighClipLevel()};
    if (levels.low >= levels.high) {
        if (levels.high > 0)
            levels.low = levels.high - 1;
        else
            levels.high = levels.low + 1;
    }
    return levels;
}

// 0 red, 1 green, 2 blue of the single-channel grey and line-art modes;
// -1 for the luminance.
int source_channel(int mode) {
    if (mode >= job_ids::kModeGreyRed && mode <= job_ids::kModeGreyBlue)
        return mode - job_ids::kModeGreyRed;
    if (mode >= job_ids::kModeLineArtRed && mode <= job_ids::kModeLineArtBlue)
        return mode - job_ids::kModeLineArtRed;
    return -1;
}

void set_levels(CJob& job, int channel, int highlight, int shadow, int gamma) {
    *job.GetHighlights().At(channel) = highlight;
    *job.GetShadows().At(channel) = shadow;
    *job.GetGammas().At(channel) = gamma;
}

// The scan record gets the job's levels as they now are: red, green and
// blue from their channels, the master words from the master or, in a grey
// mode, from the grey channel.
void write_level_words(CJob& job) {
    ScanJob& record = *job.GetScanJob();
    const int fields[] = {QV_TONE_RED, QV_TONE_GREEN, QV_TONE_BLUE};
    for (int channel = 0; channel < 3; ++channel) {
        record.Highlight[fields[channel]] = static_cast<int16_t>(job.GetHighlight(channel));
        record.Shadow[fields[channel]] = static_cast<int16_t>(job.GetShadow(channel));
        record.Gamma[fields[channel]] = static_cast<int16_t>(job.GetGamma(channel));
    }
    const int master = job.IsGrayMode() ? QChannel::kGrey : QChannel::kMaster;
    record.Highlight[QV_TONE_MASTER] = static_cast<int16_t>(job.GetHighlight(master));
    record.Shadow[QV_TONE_MASTER] = static_cast<int16_t>(job.GetShadow(master));
    record.Gamma[QV_TONE_MASTER] = static_cast<int16_t>(job.GetGamma(master));
}

}  // namespace

int QVgVentoraControl::AutoAdjustJob(CJob& job) {
    if (!IsFullControlMode() || !job.GetAutoAdjust())
        return 0;
    if (m_preview_image.IsEmpty() || job.GetRotation() != 0.0f)
        return 0;
    const CImageBuffer& preview = m_preview_image;
    const RECT frame = job.GetScanRect();
    const int mode = job.GetScanMode();
    bool computed = false;

    // One channel's histogram, or the luminance's; false when nothing counted.
    auto single = [&](int channel, CHistogram& out, BOOL sample) {
        if (channel < 0)
            return preview.ComputeLumaHistogramInFrame(out, frame, 0.0f, sample, nullptr, nullptr, nullptr);
        CHistogram rgb[3];
        if (!preview.ComputeRgbHistogramsInFrame(rgb[0], rgb[1], rgb[2], frame, 0.0f, sample, nullptr, nullptr,
                                                 nullptr))
            return false;
        out.Assign(rgb[channel]);
        return true;
    };

    if (job.IsColorModeConst()) {
        if (job.IsNegative()) {
            CHistogram rgb[3];
            if (preview.ComputeRgbHistogramsInFrame(rgb[0], rgb[1], rgb[2], frame, 0.0f, FALSE, nullptr, nullptr,
                                                    nullptr)) {
                for (int channel = 0; channel < 3; ++channel) {
                    const Levels levels = clip_levels(rgb[channel]);
                    set_levels(job, channel, levels.high, levels.low, 100);
                }
                set_levels(job, QChannel::kMaster, 255, 0, 100);
                computed = true;
            }
        } else {
            CHistogram luma;
            if (single(-1, luma, TRUE)) {
                const Levels levels = clip_levels(luma);
                const int gamma = static_cast<int>(luma.AutoGamma(levels.low, levels.high) * 100.0f);
                for (int channel = 0; channel < 3; ++channel)
                    set_levels(job, channel, levels.high, levels.low, gamma);
                set_levels(job, QChannel::kMaster, 255, 0, 100);
                computed = true;
            }
        }
    } else if (job.IsGrayMode()) {
        CHistogram histogram;
        // A grey made from colour by the image library keeps its levels.
        if (mode != job_ids::kModeColorToGrey && single(source_channel(mode), histogram, FALSE)) {
            const int high = histogram.GetHighClipLevel();
            const int low = histogram.GetLowClipLevel();
            const int gamma = static_cast<int>(histogram.AutoGamma(0, 255) * 100.0f);
            set_levels(job, QChannel::kGrey, high, low, gamma);
            computed = true;
        }
    } else if (job.IsLineArtMode()) {
        CHistogram histogram;
        if (single(source_channel(mode), histogram, FALSE)) {
            job.SetBrightness((255 - histogram.AutoThreshold()) * 200 / 255 - 100);
            computed = true;
        }
    }
    write_level_words(job);
    return computed ? 1 : 0;
}

void QVgVentoraControl::AutoAdjustJobs(BOOL all) {
    if (m_job_list == nullptr)
        return;
    CJob* current = GetCurrentJob();
    if (all) {
        for (int i = 0; i < m_job_list->GetCount(); ++i) {
            CJob& job = *m_job_list->GetJob(i);
            AutoAdjustJob(job);
            if (&job != current && m_child_windows.job_list != nullptr)
                m_child_windows.job_list->RefreshJob(job, 0, 0);
        }
    } else if (current == nullptr || !AutoAdjustJob(*current)) {
        return;
    }
    RefreshLevelValues();
    ApplyIpmPreset();
    ReprocessPreview(0);
}
