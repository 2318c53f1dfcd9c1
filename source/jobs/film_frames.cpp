/*
 * Turns the frames found on a preview into scan jobs with one rectangle each. The checks that can
 * end without a result come first; only then is the job list emptied and refilled. A template
 * carries the current job's settings across that point. Frame edges go from preview pixels to bed
 * units, are clipped to the template's scan area and, with a forced lens, are shifted by the left
 * edge of the transparency area.
 */
#include "source/jobs/film_frames.h"

#include <algorithm>
#include <memory>

#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/jobs/rotate_transform.h"
#include "source/jobs/scanner_model.h"

namespace {

FrameDetectionLinks* g_links = nullptr;

// Units per inch of the rectangles given to the jobs.
constexpr int kBedUnit = 1200;

// Clears the frame-detection flag on every way out.
class DetectionScope {
public:
    DetectionScope() = default;
    ~DetectionScope() { jobs::set_frame_detection_active(false); }
    DetectionScope(const DetectionScope&) = delete;
    DetectionScope& operator=(const DetectionScope&) = delete;
};

// Adding 0.5 before the cut rounds values from zero up to the nearest unit: 1 pixel at 800 dpi is
// 1.5 units and becomes 2. The dpi must not be 0, which DetectFrames checks beforehand.
int to_bed_units(int pixels, unsigned dpi) {
    return static_cast<int>(static_cast<double>(pixels) * kBedUnit / dpi + 0.5);
}

// low .. high, and low when the range is empty (an area of no width).
int clamp_to(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

void SetFrameDetectionLinks(FrameDetectionLinks* links) { g_links = links; }

int DetectFrames(int holderType) {
    if (g_links == nullptr)
        return 0;
    return DetectFrames(holderType, *g_links);
}

int DetectFrames(int holderType, FrameDetectionLinks& links) {
    const CImageBuffer* preview = links.GetPreviewImage();
    CJobList* list = links.GetJobList();
    if (preview == nullptr || list == nullptr || list->GetCurrent() == nullptr)
        return 0;
    const auto x_dpi = static_cast<uint16_t>(preview->GetXDpi());
    const auto y_dpi = static_cast<uint16_t>(preview->GetYDpi());
    // A preview without a resolution cannot place a frame.
    if (x_dpi == 0 || y_dpi == 0)
        return 0;

    FrameEntry entries[QV_FRAME_ENTRY_CAPACITY] = {};
    int16_t reported = 0;
    links.GenerateScanFrameList(holderType, entries, &reported);
    // The clamp keeps the loop below inside the array whatever count was reported; a negative one
    // is treated as no frames.
    const int count = std::clamp<int>(reported, 0, QV_FRAME_ENTRY_CAPACITY);
    if (count == 0)
        return 0;

    // The template: the current job's settings on a record of its own, not
    // turned or mirrored.
    auto frame_template = std::make_unique<CJob>();
    // The record is taken before CopySettings and set again after it, so the template ends up on
    // its own record whatever the copy did to the pointer.
    ScanJob* template_record = frame_template->GetScanJob();
    frame_template->CopySettings(*list->GetCurrent());
    frame_template->SetScanJob(template_record);
    frame_template->SetRotation(0.0f);
    frame_template->UpdateFlipRotate(orientation_ids::kNormal);

    // The current job goes with the list, so its settings have to be in the template by now.
    list->DeleteAll();

    const CScannerModel model;
    const int lens_left = model.GetScanArea(CScannerModel::kKindTransparency, TRUE).left;
    const RECT area = frame_template->GetScanArea();
    int area_width = area.right - area.left;
    int area_height = area.bottom - area.top;
    const int base = model.GetBaseResolution();
    // Brings the area to the same units as the frames: at a base of 600, a width of 5100 becomes
    // 10200. Multiplying first keeps the fraction that an early division would drop, and a base of
    // 0 never becomes a divisor.
    if (base != kBedUnit && base > 0) {
        area_width = area_width * kBedUnit / base;
        area_height = area_height * kBedUnit / base;
    }

    DetectionScope scope;
    for (int k = 0; k < count; ++k) {
        jobs::set_frame_detection_active(true);
        auto job = std::make_unique<CJob>();
        // The job works on its own record, a copy of the template's: the
        // template is gone once the frames are made.
        ScanJob* own = job->own_scan_job();
        job->CopySettings(*frame_template);
        job->SetScanJob(own);
        *own = *frame_template->GetScanJob();

        const FrameEntry& frame = entries[k];
        int left = to_bed_units(frame.left, x_dpi);
        int right = to_bed_units(frame.right, x_dpi);
        int top = to_bed_units(frame.top, y_dpi);
        int bottom = to_bed_units(frame.bottom, y_dpi);
        left = clamp_to(left, 0, area_width - 1);
        // The clipped left edge is the lower bound here, so a frame whose right edge lies before
        // its left ends with both edges equal.
        right = clamp_to(right, left, area_width - 1);
        top = clamp_to(top, 0, area_height - 1);
        bottom = clamp_to(bottom, 0, area_height - 1);
        // The shift comes after the clipping because the limits above count from 0 and do not
        // include it.
        if (frame_template->IsLensForced()) {
            left += lens_left;
            right += lens_left;
        }
        job->SetScanRect(left, top, right, bottom);
        list->Add(std::move(job));
    }
    return 1;
}
