/*
 * Puts a decoded separation preset into a job, bringing its values into the job's ranges on the
 * way. LoadIpmPreset picks the file from the scanner model, mode and original, and
 * ReadIpmPresetFile reads it whole, has ipm_preset::parse decode it, and applies levels, curves
 * and tail in that order. The scan job is rebuilt only after that, and the scan mode is then
 * restored if it changed.
 */
#include "source/control/ipm_preset.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/paths.h"
#include "platform/win/responder.h"
#include "source/control/ipm_link.h"
#include "source/control/ipm_preset_reader.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/shell/shell_services.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace {

constexpr int kRed = 0, kGreen = 1, kBlue = 2, kMaster = 3, kGrey = 4;
// The file's channel order (red, green, blue, master) to the job's.
constexpr int kFileChannel[4] = {kRed, kGreen, kBlue, kMaster};

int clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }
// Keeps a highlight within 1 to 255. The lower bound is 1, not 0, so that a shadow of 0 still fits
// below it.
int highlight_value(int v) { return v <= 0 ? 1 : (v >= 256 ? 255 : v); }

// The file's levels have four channels and the job has five, so grey takes the master's value here
// and in the two setters below.
void set_highlight(CJob& job, int channel, int value) {
    job.SetHighlight(value, channel);
    if (channel == kMaster)
        job.SetHighlight(value, kGrey);
}

// The shadow ends below the highlight the job holds at this moment: 200 against a highlight of 180
// becomes 179.
void set_shadow(CJob& job, int channel, int value) {
    value = value < 0 ? 0 : value;
    const int highlight = job.GetHighlight(channel);
    if (value >= highlight)
        value = highlight - 1;
    job.SetShadow(value, channel);
    if (channel == kMaster)
        job.SetShadow(value, kGrey);
}

void set_gamma(CJob& job, int channel, int value) {
    job.SetGamma(clamp(value, 1, 1000), channel);
    if (channel == kMaster)
        job.SetGamma(clamp(value, 1, 1000), kGrey);
}

void apply_levels(const ipm_preset::Levels& levels, CJob& job) {
    job.SetBrightness(clamp(levels.brightness, -100, 100));
    // All highlights go in before any shadow, because set_shadow measures against them. In the
    // other order, a new shadow would be cut to fit the job's old highlight.
    for (int i = 0; i < 4; ++i)
        set_highlight(job, kFileChannel[i], highlight_value(levels.highlight[i]));
    for (int i = 0; i < 4; ++i)
        set_shadow(job, kFileChannel[i], levels.shadow[i]);
    for (int i = 0; i < 4; ++i)
        set_gamma(job, kFileChannel[i], levels.gamma[i]);
}

void apply_curves(const std::vector<std::vector<ipm_preset::CurvePoint>>& curves, CJob& job) {
    // Colour jobs: master, red, green, blue; every other job has only the
    // master curve.
    static constexpr int kColourTarget[4] = {kMaster, kRed, kGreen, kBlue};
    const bool colour = job.IsColorModeConst() != FALSE;
    // The parser keeps at most four curves, which holds the index inside kColourTarget. In a job
    // that is not colour, each curve resets and refills the master, so the last one read remains.
    for (size_t c = 0; c < curves.size(); ++c) {
        CDlgCurve& curve = job.GetCurve(colour ? kColourTarget[c] : kMaster);
        // A curve without points still resets its channel, while channels the file has no curve
        // for keep theirs.
        curve.Reset();
        for (const ipm_preset::CurvePoint& p : curves[c])
            curve.AddPoint(p.input, p.output, TRUE);
    }
}

// The tail's five channels already follow the job's numbering, red 0 to grey 4, so no mapping is
// needed.
void apply_tail(const ipm_preset::Tail& tail, CJob& job) {
    for (int ch = 0; ch < 5; ++ch) {
        *job.GetOutHighlights().At(ch) = highlight_value(tail.out_highlight[ch]);
        *job.GetOutShadows().At(ch) = clamp(tail.out_shadow[ch], 0, 254);
    }
}

bool read_whole(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(platform::resolve_path(path), std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is the normal way out of the copy, so only a read error counts
    // as failure.
    return !in.bad();
}

bool file_exists(const std::string& path) {
    std::ifstream in(platform::resolve_path(path), std::ios::binary);
    return in.good();
}

}  // namespace

int ReadIpmPresetFile(const std::string& path, CJob& job) {
    std::vector<uint8_t> bytes;
    if (!read_whole(path, &bytes))
        return 0;
    const ipm_preset::Preset preset = ipm_preset::parse(bytes.data(), bytes.size());
    // An empty or too short file stops here, before the job has been touched.
    if (!preset.has_levels)
        return 0;
    apply_levels(preset.levels, job);
    apply_curves(preset.curves, job);
    if (!preset.has_tail)
        return 0;
    apply_tail(preset.tail, job);
    return 1;
}

int LoadIpmPreset(CJob& job, int warn) {
    const std::string path = CIpmLink::GetPresetFolder() +
                             ipm_preset::file_name(CScannerModel().GetIpmCode(), job.GetScanMode(), job.GetOriginal());
    if (!file_exists(path)) {
        if (warn != 0)
            ShowWarning(text::kTextMsgBinuDataNotFound);
        // Done with or without the warning, so tones set earlier do not pass for this preset's.
        job.ResetToneSettings();
        return 0;
    }
    // Noted before the preset and the rebuild, to be compared afterwards.
    const int mode = job.GetScanMode();
    ReadIpmPresetFile(path, job);
    job.BuildScanJob(0);
    if (job.GetScanMode() != mode)
        job.SetScanMode(mode);
    return 1;
}

int InstallIpmFromCd() {
    platform::MessageBeep(MB_OK);
    const CLocalizer localizer;
    if (platform::MessageBoxA(shell_owner_window(), localizer.GetText(text::kTextPromptBinuInstall).c_str(),
                              localizer.GetText(text::kTextMsgWarning).c_str(), MB_OKCANCEL) != IDOK)
        return 0;
    // The installer comes only from a CD drive, and this platform reports
    // none, so nothing is ever started here.
    ShowWarning(text::kTextNoCDROM);
    return 0;
}
