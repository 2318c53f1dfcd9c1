// What film-frame detection reads of the control window: its preview image,
// its job list, and the image library's frame finder run through its engine
// binding on the binding's raw preview file.
#pragma once

#include <memory>

#include "source/jobs/film_frames.h"

class QVgVentoraControl;

namespace control {

std::unique_ptr<FrameDetectionLinks> MakeFrameDetectionLinks(QVgVentoraControl& window);

}  // namespace control
