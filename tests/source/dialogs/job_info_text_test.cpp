// The job information texts: each line's rule on jobs chosen so that a
// swapped channel, a lost clip to the scan area, a wrong unit or a word kept
// from the line before shows; and the words a missing text key leaves.
#include "source/dialogs/job_info_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/text/text_table.h"

namespace dialogs_test {
namespace {

using dialogs::BuildJobInfoText;
using dialogs::JobInfoText;

// The model's state is process-wide: it goes back even when a check fails.
class FlatbedScanner {
public:
    // The member initialiser copies the state before the body changes it, so m_saved holds the
    // values from before this object existed. Assigning in the body first would save the test's
    // own bed size.
    FlatbedScanner() : m_saved(CScannerModel::state()) {
        // 8.5 x 11.69 inch: 10200 x 14028 in 1/1200 inch.
        CScannerModel::state().capabilities.FlatbedWidth = 850;
        // Both sizes are in hundredths of an inch, and each hundredth is 12 of the 1/1200 inch
        // units used for scan frames: 1169 x 12 = 14028.
        CScannerModel::state().capabilities.FlatbedLength = 1169;
    }
    // Writes the whole state back, not just the two sizes, so a test may change other parts of it
    // as well.
    ~FlatbedScanner() { CScannerModel::state() = m_saved; }

private:
    // Held by value. A reference would follow the live state and leave nothing to restore.
    ScannerModelState m_saved;
};

// Fixture for the tests that read the shared text table. Each test starts with an empty table and
// adds words itself, which lets one test check the defaults simply by adding none.
class JobInfoTexts : public testing::Test {
protected:
    // Cleared before the test as well as after it, because the table is shared by the whole
    // process and tests outside this fixture may have left words in it.
    void SetUp() override { text::shared_text_table().clear(); }
    void TearDown() override { text::shared_text_table().clear(); }
    // Words unlike the defaults, so a default in their place shows; the
    // width has the colon of a field label, which the lines leave out.
    static void AddWords() {
        // Each word differs from the others, so a line that looks up the wrong key fails the
        // comparison. An id left out of this list stays without a text, and some cases depend on
        // that.
        const std::pair<int, const char*> words[] = {
            {text::kTextAutoSetupProfileNone, "keine"},    {text::kTextMsgJobStatusDisable, "aus"},
            {text::kTextMsgJobStatusApplied, "an"},        {text::kTextDlgTextWidth, "Breite:"},
            {text::kTextDlgTextHeight, "Hoehe"},           {text::kTextDlgTextChannelMaster, "Ha"},
            {text::kTextDlgTextChannelRed, "Ro"},          {text::kTextDlgTextChannelGreen, "Gr"},
            {text::kTextDlgTextChannelBlue, "Bl"},         {text::kTextMenuSettingUnitInch, "Zoll"},
            {text::kTextPopResolutionDpi, "dpi"},          {text::kTextPopScanModeRGB, "RGB-Farbe"},
            {text::kTextPopScanModeGRAY, "Graustufen"},    {text::kTextPopScanModeLineart, "Strich"},
            {text::kTextPopOriginalReflective, "Aufsicht"}, {text::kTextPopOriginalNegative, "Negativ"},
            {text::kTextPopOriginalNegativeAgfa, "Agfa"},  {text::kTextNegativeHolder, "Halter"},
            {text::kTextPopDescreenNone, "Kein Raster"},   {text::kTextPopFilterSharpenMore, "Schaerfer"},
            {text::kTextDlgCustomDescreen, "Eigenes Raster"}, {text::kTextDlgCustomUSM, "Eigene Maske"},
        };
        for (const auto& [id, word] : words)
            text::shared_text_table().add(id, word);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the bed size holds for
    // the whole test body.
    FlatbedScanner m_scanner;
};

// A grey flatbed job at 100 dpi, two inches square an inch from the corner,
// with levels 255, 0 and gamma 1.0 and no correction.
void make_grey(CJob& job) {
    // The other two job makers start from this one, so a change here moves the expected texts of
    // nearly all cases. The ASSERT inside returns from this helper only, and needs it to return
    // void.
    job.SetFileFormat(1, 0);
    ASSERT_EQ(job.SetScanMode(job_ids::kModeGrey), 1);
    job.SetOriginal(job_ids::kFlatbed);
    job.SetCustomResolution(100);
    // 2400 units are 2 inches, or 200 pixels at 100 dpi. The unchanged grey frame is therefore 200
    // x 200 pixels.
    job.SetScanRect(1200, 1200, 3600, 3600);
    job.ResetToneSettings();
    // Slot 4 holds the grey levels; slots 0 to 3 are red, green, blue and master. Gamma is stored
    // in hundredths, so the 100 below is shown as 1.0.
    job.SetHighlight(255, 4);
    job.SetShadow(0, 4);
    job.SetGamma(100, 4);
    job.SetAutoAdjust(1);
    job.SetDescreenId(job_ids::kDescreenNone);
    job.SetFilterId(job_ids::kFilterSharpenMore);
    // The extension is there on purpose: the level test expects the name without it.
    job.SetJobName("Urlaub.tif");
}

void make_line_art(CJob& job) {
    // The grey levels, descreen and filter stay set in the job, so the line art texts show that
    // the mode, and not missing values, disables those lines.
    make_grey(job);
    ASSERT_EQ(job.SetScanMode(job_ids::kModeLineArt), 1);
    job.SetAutoAdjust(0);
    job.SetBrightness(37);
}

// Only the grey slot was given levels by make_grey. A case that checks colour numbers has to set
// slots 0 to 3 itself.
void make_rgb(CJob& job) {
    make_grey(job);
    ASSERT_EQ(job.SetScanMode(job_ids::kModeRgb), 1);
}

// Input and output lines, with an RGB job of 1024 x 1024 pixels at 200 dpi
// (3 MiB), a grey one of 800 x 640 at 100 dpi (500 KiB), and frames that
// reach past the bed or are scaled.
TEST_F(JobInfoTexts, InputAndOutputLinesShowTheFrameInsideTheAreaAndTheSize) {
    AddWords();
    const struct {
        const char* what;
        std::function<void(CJob&)> make;
        // An expected text that ends in a line break is only the beginning of the result; any
        // other is the complete text. The loop below tells them apart by the last character.
        std::string expected;
    } cases[] = {
        {"3 MiB in RGB",
         [](CJob& job) {
             make_rgb(job);
             job.SetCustomResolution(200);
             // The side is 6144 units, 5.12 inch, which is 1024 pixels at 200 dpi; times 3 bytes
             // that is 3145728 bytes. Left and top differ, so exchanged coordinates show in the
             // corner line.
             job.SetScanRect(1200, 2400, 7344, 8544);
         },
         "RGB-Farbe\nAufsicht\n200 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"
         "LT=(1.00, 2.00), RB=(6.12, 7.12) Zoll\nBreite = 5.12, Hoehe = 5.12 Zoll\n3.0MB"},
        {"500 KiB in grey",
         [](CJob& job) {
             make_grey(job);
             // 9600 and 7680 units are 8 and 6.4 inches, giving 800 x 640 one-byte pixels: 512000
             // bytes, or 500.0 KB with 1024 bytes to the KB.
             job.SetScanRect(0, 0, 9600, 7680);
         },
         "Graustufen\nAufsicht\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"
         "LT=(0.00, 0.00), RB=(8.00, 6.40) Zoll\nBreite = 8.00, Hoehe = 6.40 Zoll\n500.0KB"},
        {"a frame past the bed's corner is cut to it",
         [](CJob& job) {
             make_grey(job);
             // Right and bottom are cut to 10200 and 14028. That leaves 1200 units of width, 1.00
             // inch, and 1028 of height, 0.86 inch.
             job.SetScanRect(9000, 13000, 11400, 15000);
         },
         // The size is the whole frame's: 2 x 1.67 inch at 100 dpi.
         "Graustufen\nAufsicht\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"
         "LT=(7.50, 10.83), RB=(8.50, 11.69) Zoll\nBreite = 1.00, Hoehe = 0.86 Zoll\n32.6KB"},
        {"a frame wholly off the bed shows none",
         [](CJob& job) {
             make_grey(job);
             // The left edge at 12000 lies beyond the bed's 10200, so corners and lengths are all
             // zero. The size still counts the uncut frame: 100 x 100 pixels, 10000 bytes, 9.8 KB.
             job.SetScanRect(12000, 1200, 13200, 2400);
         },
         "Graustufen\nAufsicht\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"
         "LT=(0.00, 0.00), RB=(0.00, 0.00) Zoll\nBreite = 0.00, Hoehe = 0.00 Zoll\n9.8KB"},
        {"150 percent of the width",
         [](CJob& job) {
             make_grey(job);
             // Only the width is scaled, so a factor applied to the wrong side shows. The corners
             // stay those of the frame, while the output width becomes 2 x 1.5 = 3 inches and the
             // size 300 x 200 = 60000 bytes.
             job.SetScale(CScaleInfo().SetLocked(0).SetWidth(150.0f).SetHeight(100.0f));
         },
         "Graustufen\nAufsicht\n100 dpi\nBreite = 150.0%, Hoehe = 100.0%\n"
         "LT=(1.00, 1.00), RB=(3.00, 3.00) Zoll\nBreite = 3.00, Hoehe = 2.00 Zoll\n58.6KB"},
        {"a film make on the transparency unit",
         [](CJob& job) {
             make_grey(job);
             // The line joins two words with a hyphen: the one for the kind of original and the
             // one for the film make.
             job.SetOriginal(32814);
             job.SetScanRect(0, 0, 1200, 1200);
         },
         "Graustufen\nNegativ-Agfa\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"},
        {"a film make in the negative holder",
         [](CJob& job) {
             make_grey(job);
             // The same film make as in the case above, but the first word is now the holder's.
             job.SetOriginal(32822);
             job.SetScanRect(0, 0, 1200, 1200);
         },
         "Graustufen\nHalter-Agfa\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"},
        // A word is never carried over from the line before.
        {"an original without a menu text",
         [](CJob& job) {
             make_rgb(job);
             // The second line must be empty but still present, so that the lines below it keep
             // their places.
             job.SetOriginal(32899);
             job.SetScanRect(0, 0, 1200, 1200);
         },
         "RGB-Farbe\n\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"},
        {"a mode whose menu text has no localised text",
         [](CJob& job) {
             make_grey(job);
             ASSERT_EQ(job.SetScanMode(job_ids::kModeColorToGrey), 1);
             job.SetScanRect(0, 0, 1200, 1200);
         },
         "\nAufsicht\n100 dpi\nBreite = 100.0%, Hoehe = 100.0%\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new job for each case, so no setting of one case can reach the next.
        CJob job;
        c.make(job);
        const std::string lines = BuildJobInfoText(job, false).input_output;
        // The film cases check the lines up to the scaling only.
        EXPECT_EQ(lines.substr(0, c.expected.size()), c.expected);
        // Without this second comparison a complete text would also pass with extra lines after
        // it.
        if (c.expected.back() != '\n') {
            EXPECT_EQ(lines, c.expected);
        }
    }
}

// The level text has eight lines in a fixed order: automatic adjustment, highlight, midtone,
// shadow, gamma, brightness, descreen and filter. A line that does not apply keeps its place, as
// the word for disabled or, for the brightness outside line art, empty.
TEST_F(JobInfoTexts, LevelLinesFollowTheMode) {
    AddWords();
    const struct {
        const char* what;
        std::function<void(CJob&)> make;
        std::string levels;
        bool shows_brightness;
    } cases[] = {
        {"line art: its brightness, the rest disabled", make_line_art,
         "keine\naus\naus\naus\naus\n37\naus\naus\n", true},
        // Midtone 0 + 255 x 0.5 = 127.5, rounded.
        {"grey: one value each", make_grey, "an\n255\n128\n  0\n1.0\n\nKein Raster\nSchaerfer\n", false},
        {"grey with the custom descreen and filter",
         [](CJob& job) {
             make_grey(job);
             job.SetDescreenId(32842);
             job.SetFilterId(6493);
             job.SetHighlight(200, 4);
             job.SetShadow(20, 4);
             // Gamma 2.0 puts the midtone at 0.5 to the power of 2, a quarter of the way from
             // shadow to highlight.
             job.SetGamma(200, 4);
         },
         // 20 + 180 x 0.25 = 65.
         "an\n200\n 65\n 20\n2.0\n\nEigenes Raster\nEigene Maske\n", false},
        {"colour: master, red, green, blue",
         [](CJob& job) {
             make_rgb(job);
             // Indexed by slot: red, green, blue, master. The text lists the master first, so the
             // 255 at the end of this array is the first number expected.
             const int highlights[] = {250, 240, 230, 255};
             const int shadows[] = {5, 10, 15, 0};
             const int gammas[] = {200, 50, 100, 100};
             for (int channel = 0; channel < 4; ++channel) {
                 job.SetHighlight(highlights[channel], channel);
                 job.SetShadow(shadows[channel], channel);
                 job.SetGamma(gammas[channel], channel);
             }
         },
         // Red 5 + 245 x 0.25 = 66.25; green 10 + 230 x 0.707 = 172.6;
         // blue 15 + 215 x 0.5 = 122.5.
         "an\nHa=255, Ro=250, Gr=240, Bl=230\nHa=128, Ro= 66, Gr=173, Bl=123\nHa=  0, Ro=  5, Gr= 10, Bl= 15\n"
         "Ha=1.0, Ro=2.0, Gr=0.5, Bl=1.0\n\nKein Raster\nSchaerfer\n",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CJob job;
        c.make(job);
        const JobInfoText text = BuildJobInfoText(job, false);
        // Whole levels are padded to three characters, which is why the expected texts hold blanks
        // before 0 and 66.
        EXPECT_EQ(text.levels, c.levels);
        EXPECT_EQ(text.shows_brightness, c.shows_brightness);
        EXPECT_EQ(text.name, "Urlaub");
    }
}

// Again eight lines: flip or turn, rotation angle, inversion, curves, three colour corrections and
// colour matching. Grey and line art jobs show the three colour corrections as disabled, and line
// art the curves too.
TEST_F(JobInfoTexts, CorrectionLinesSayWhichAreInForce) {
    AddWords();
    const struct {
        const char* what;
        std::function<void(CJob&)> make;
        bool matching;
        std::string corrections;
    } cases[] = {
        {"line art", make_line_art, false, "keine\n0.000\nkeine\naus\naus\naus\naus\nkeine\n"},
        {"grey, untouched", make_grey, false, "keine\n0.000\nkeine\nkeine\naus\naus\naus\nkeine\n"},
        {"grey, turned, inverted, curved, matched",
         [](CJob& job) {
             make_grey(job);
             job.SetFlipRotateId(6878);
             job.SetRotation(3.25f);
             job.SetImageInvert(1);
             // The point moves 100 to 140, off the straight line. A grey job's curve line answers
             // to curve 3, although its levels are in slot 4.
             job.GetCurve(3).AddPoint(100, 140, TRUE);
         },
         true, "an\n3.250\nan\nan\naus\naus\naus\nan\n"},
        {"colour, untouched", make_rgb, false, "keine\n0.000\nkeine\nkeine\nkeine\nkeine\nkeine\nkeine\n"},
        {"colour, the blue curve and each colour correction",
         [](CJob& job) {
             make_rgb(job);
             job.SetFlipRotateId(6872);
             // One colour's curve is enough to turn the curve line on, even with the other curves
             // untouched.
             job.GetCurve(2).AddPoint(60, 90, TRUE);
             job.GetBalance().SetYellow(1, 12);
             job.GetAdjust().SetSaturation(20);
             job.GetNeutralize().Set(40, 30, 120);
         },
         false, "an\n0.000\nkeine\nan\nan\nan\nan\nkeine\n"},
        // Saturation without lightness neutralises nothing.
        {"colour, a neutralise colour at lightness 200",
         [](CJob& job) {
             make_rgb(job);
             // Only the last number differs from the case above: 120 puts the correction in force,
             // 200 leaves its line at the word for none.
             job.GetNeutralize().Set(40, 30, 200);
         },
         false, "keine\n0.000\nkeine\nkeine\nkeine\nkeine\nkeine\nkeine\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CJob job;
        c.make(job);
        // The matching flag is passed in separately from the job, and decides the last line.
        EXPECT_EQ(BuildJobInfoText(job, c.matching).corrections, c.corrections);
    }
}

TEST_F(JobInfoTexts, MissingKeysLeaveTheDefaultWords) {
    CJob job;
    make_rgb(job);
    job.SetScale(CScaleInfo().SetLocked(0).SetWidth(150.0f).SetHeight(100.0f));
    const int highlights[] = {240, 230, 210, 220};  // red, green, blue, master
    for (int channel = 0; channel < 4; ++channel)
        job.SetHighlight(highlights[channel], channel);
    const JobInfoText text = BuildJobInfoText(job, true);
    // No menu texts either: the mode and original lines are empty, and the
    // dpi word has no default.
    // 2 x 2 inch at 150 x 100 dpi in RGB: 180000 bytes.
    EXPECT_EQ(text.input_output,
              "\n\n100 \nWidth = 150.0%, Height = 100.0%\nLT=(1.00, 1.00), RB=(3.00, 3.00) inch\n"
              "Width = 3.00, Height = 2.00 inch\n175.8KB");
    // The 35 characters cover the first two lines, 8 and 27 with their line breaks. The lines
    // after them depend on shadows and gammas that this test does not set.
    EXPECT_EQ(text.levels.substr(0, 35), "Applied\nM=220, R=240, G=230, B=210\n");
    EXPECT_EQ(text.corrections, "None\n0.000\nNone\nNone\nNone\nNone\nNone\nApplied\n");
}

// The unit changes at exactly 1048576 bytes, before any rounding: one byte less is still shown in
// KB, as 1024.0KB.
TEST(JobFileSize, MegabytesFromOneMebibyte) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0.0, "0.0KB"},          {512000.0, "500.0KB"},   {1048575.0, "1024.0KB"},
        {1048576.0, "1.0MB"},    {3145728.0, "3.0MB"},    {1572864.0, "1.5MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(dialogs::file_size_text(c.bytes), c.text);
    }
}

}  // namespace
}  // namespace dialogs_test
