// The job information dialog's texts: every value of a job turned into the
// lines that stand beside the dialog's labels, once, when it opens. Kept
// apart from the dialog so each line's rule can be checked on its own.
#pragma once

#include <string>

class CJob;

namespace dialogs {

struct JobInfoText {
    std::string name;           // without its extension
    std::string input_output;   // mode, original, resolution, scaling, area, image size, file size
    std::string levels;         // auto, highlight, midtone, shadow, gamma, brightness, descreen, filter
    std::string corrections;    // flip, rotation, invert, tone map, balance, adjustment, neutralise, matching
    bool shows_brightness = false;  // only line art has one; its label is emptied otherwise
};

// colour_matching: whether the control window is in colour-matching mode.
JobInfoText BuildJobInfoText(const CJob& job, bool colour_matching);

// The estimated size: "3.0MB" from 1 MiB on, else "500.0KB".
std::string file_size_text(double bytes);

}  // namespace dialogs
