// Film frames into jobs: after a preview of film in a holder, the image
// library finds the frames on the raw preview file, and the whole job list
// is replaced by one job per frame, each with the current job's settings
// and its frame in 1/1200 inch.
#pragma once

#include <cstdint>

#include "interfaces/image_library.h"

class CImageBuffer;
class CJobList;

// Holder types of the detection.
namespace holder_types {
inline constexpr int kSlideTray = 1;
inline constexpr int kFrameHolder = 2;
inline constexpr int kStripHolder = 3;
inline constexpr int kNegativeHolder = 4;
}  // namespace holder_types

// What the detection needs of the control window: the preview image (for
// its resolutions), the job list, and the engine's frame finder run on the
// raw preview file. The control window installs its own while it is open
// (source/control/frame_detection_links.cpp); tests theirs.
class FrameDetectionLinks {
public:
    virtual ~FrameDetectionLinks() = default;
    virtual const CImageBuffer* GetPreviewImage() = 0;
    virtual CJobList* GetJobList() = 0;
    // Fills up to QV_FRAME_ENTRY_CAPACITY entries and the count; a failure
    // leaves the count at 0.
    virtual void GenerateScanFrameList(int holderType, FrameEntry* entries, int16_t* count) = 0;
};
void SetFrameDetectionLinks(FrameDetectionLinks* links);

// 1 when frames were found and the job list was replaced; 0 when none was
// found or nothing can be measured (nothing changes then).
int DetectFrames(int holderType);
int DetectFrames(int holderType, FrameDetectionLinks& links);
