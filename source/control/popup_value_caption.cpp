/*
 * Turns a job's current value into the text of a popup button. PopupValueCaption picks a helper by
 * control id, and most helpers end in the localised menu text of a command, so button and menu use
 * the same wording. Values that a command text can't express, such as custom rulings, resolutions
 * and printer profiles, are composed or read from the job.
 */
#include "source/control/popup_value_caption.h"

#include <cstdio>

#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

std::string command_text(int command) { return CLocalizer().GetText(QVgVentoraControl::MenuTextIdFromCommand(command)); }

std::string number_with(int value, int unit_text_id) {
    char text[64];
    std::snprintf(text, sizeof text, "%d %s", value, CLocalizer().GetText(unit_text_id).c_str());
    return text;
}

// Ids 32813 to 32817 put the negative word before the command text, while 32821 to 32825 put the
// holder word after it.
std::string original_text(int original) {
    CLocalizer texts;
    if (original >= 32813 && original <= 32817)
        return texts.GetText(text::kTextPopOriginalNegative) + "-" + command_text(original);
    if (original >= 32821 && original <= 32825)
        return command_text(original) + "-" + texts.GetText(text::kTextNegativeHolder);
    return command_text(original);
}

std::string descreen_text(const CJob& job) {
    // A line-art job shows the first descreen command whatever setting it still stores, in keeping
    // with the grayed menu.
    const int id = job.IsLineArtMode() ? 32836 : job.GetDescreenId();
    // Id 32842 reads slot 1, so a ruling of 150 shows as that number and the unit.
    if (id >= 32841 && id <= 32843)
        return number_with(*job.GetCustomDescreenLpi().At(id - 32841), text::kTextPopResolutionLpi);
    return command_text(id);
}

std::string filter_text(const CJob& job) {
    const int id = job.IsLineArtMode() ? 32844 : job.GetFilterId();
    // Ids 6490 to 6493 share the text of 32849, the item the filter menu checks for them.
    if (id == 32849 || (id >= 6490 && id <= 6493))
        return CLocalizer().GetText(text::kTextPopFilterUnsharpMask);
    return command_text(id);
}

std::string printer_text(const CJob& job) {
    CLocalizer texts;
    // Both carry their own colour space: no printer profile applies.
    if (job.IsSrgbMode() || job.IsLabMode())
        return texts.GetText(text::kTextPopNoPrinter);
    // Every mode but CMYK that gets here, grey included, uses the RGB profile. A profile without a
    // description falls back to the generic device name.
    const bool cmyk = job.GetScanMode() == job_ids::kModeCmyk;
    const std::string description =
        (cmyk ? job.GetCmykPrinterProfile() : job.GetRgbPrinterProfile()).GetDescription();
    if (!description.empty())
        return description;
    return texts.GetText(cmyk ? text::kTextGenericCMYKDevice : text::kTextGenericRGBDevice);
}

}  // namespace

std::string PopupValueCaption(int control_id, const CJob& job, bool match_mode, int unit_command) {
    switch (control_id) {
        case 6270: return original_text(job.GetOriginal());
        case 6240: return command_text(job.GetScanMode());
        case 6460: return descreen_text(job);
        case 6480: return filter_text(job);
        case 6523: return match_mode ? printer_text(job) : std::string();
        case 5992: return number_with(job.GetResolutionDpi(), text::kTextPopResolutionDpi);
        case 20570: return command_text(unit_command);
        default: return {};
    }
}
