// The 48-byte text that tells the separation kit which scanner, mode,
// original and resolution class produced an image. It goes to the library
// with each processed image and into the hand-off file's description.
#pragma once

#include <string>

inline constexpr int kIpmDescriptionSize = 48;

struct IpmDescriptionInputs {
    int scan_mode = 0;
    int original = 0;
    std::string model_text;  // the scanner's name as the kit knows it
    std::string revision;    // the scanner's firmware revision
    int output_dpi = 0;      // the larger of the job's output resolutions
    int optical_dpi = 0;
};

namespace ipm_description {

// "[1]" to "[6]": how the output resolution compares with the optical one.
std::string resolution_class(int output_dpi, int optical_dpi);
// The mode's digit; a blank for a mode the kit has no digit for.
char mode_digit(int scan_mode);
void build(const IpmDescriptionInputs& inputs, char out[kIpmDescriptionSize]);

}  // namespace ipm_description

// The description of the control window's current job on the chosen
// scanner; only the blanks and the fixed mark when there is no job.
void BuildIpmScannerDescription(char* buffer);
