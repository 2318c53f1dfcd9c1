// Automatic levels on small hand-worked previews: 40 x 25 pixels whose left
// and right halves hold one colour each, so every histogram has two levels
// of 500 samples. With 1000 samples the clip levels cut 3 at the bottom and
// keep 996 at the top: the low level is the darker half's, the high level
// one below the lighter half's.
#include <cstring>

#include "open_control_window.h"
#include "source/control/ventora_control.h"
#include "source/jobs/buffer_file.h"

namespace twain_test {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

class AutoLevels : public OpenControlWindow {
protected:
    static constexpr int kWidth = 40;
    static constexpr int kLines = 25;

    void SetUp() override {
        OpenControlWindow::SetUp();
        Control().SetOperatorType(6940);
    }

    // The preview at 100 dpi, and the job's frame over all of it.
    void Preview(Rgb left, Rgb right) {
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        header.bytes_per_line = kWidth * 3;
        header.lines = kLines;
        header.x_dpi = header.y_dpi = 100;
        CImageBuffer& image = *Control().GetPreviewImage();
        ASSERT_TRUE(image.Create(header));
        uint8_t line[kWidth * 3];
        for (int x = 0; x < kWidth; ++x) {
            const Rgb& c = x < kWidth / 2 ? left : right;
            line[3 * x] = c.r;
            line[3 * x + 1] = c.g;
            line[3 * x + 2] = c.b;
        }
        for (int y = 0; y < kLines; ++y)
            ASSERT_TRUE(image.WriteLine(y, line, sizeof line));
        Job().SetScanRect(0, 0, kWidth * 12, kLines * 12);
        Job().SetRotation(0.0f);
        Job().SetAutoAdjust(1);
    }
    void Levels(CJob& job, int channel, int* out) {
        out[0] = job.GetHighlight(channel);
        out[1] = job.GetShadow(channel);
        out[2] = job.GetGamma(channel);
    }
};

constexpr Rgb kDarkFilm{40, 60, 20};
constexpr Rgb kLightFilm{200, 180, 100};
constexpr Rgb kDarkGrey{50, 50, 50};
constexpr Rgb kLightGrey{150, 150, 150};

TEST_F(AutoLevels, ColourAndGreyJobsTakeTheirLevelsFromTheirHistograms) {
    struct Case {
        const char* what;
        int original;
        int mode;
        Rgb left, right;
        int channel;
        int levels[3];  // highlight, shadow, gamma of the channel
        int master[3];  // of the master (colour) channel
    };
    const Case cases[] = {
        // A negative: each channel its own levels and gamma 1.
        {"negative red", 32813, 32826, kDarkFilm, kLightFilm, 0, {199, 40, 100}, {255, 0, 100}},
        {"negative green", 32813, 32826, kDarkFilm, kLightFilm, 1, {179, 60, 100}, {255, 0, 100}},
        {"negative blue", 32813, 32826, kDarkFilm, kLightFilm, 2, {99, 20, 100}, {255, 0, 100}},
        // A positive: the luminance's levels in every channel; stretched,
        // half the samples lie on 0 and half on 255, a steep automatic
        // gamma that is capped to 1.6.
        {"positive red", 32810, 32826, kDarkGrey, kLightGrey, 0, {149, 50, 160}, {255, 0, 100}},
        {"positive blue", 32810, 32826, kDarkGrey, kLightGrey, 2, {149, 50, 160}, {255, 0, 100}},
        // Grey: clip levels as they are; gamma from the 24 % level (50 of
        // 255: log(50/255) / log(1/4) = 1.175) times 1.25.
        {"grey", 32810, 32830, kDarkGrey, kLightGrey, 4, {149, 50, 146}, {0, 0, 0}},
        // Grey from green: 60 and 180; log(60/255) / log(1/4) = 1.044.
        {"grey of green", 32810, 6249, kDarkFilm, kLightFilm, 4, {179, 60, 130}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Job().SetOriginal(c.original);
        ASSERT_EQ(Job().SetScanMode(c.mode), 1);
        Preview(c.left, c.right);
        EXPECT_EQ(Control().AutoAdjustJob(Job()), 1);
        int levels[3];
        Levels(Job(), c.channel, levels);
        EXPECT_EQ(std::vector<int>(levels, levels + 3), std::vector<int>(c.levels, c.levels + 3));
        const ScanJob& record = *Job().GetScanJob();
        if (c.channel == 4) {
            EXPECT_EQ(record.Highlight[QV_TONE_MASTER], c.levels[0]);
            EXPECT_EQ(record.Shadow[QV_TONE_MASTER], c.levels[1]);
            EXPECT_EQ(record.Gamma[QV_TONE_MASTER], c.levels[2]);
            continue;
        }
        int master[3];
        Levels(Job(), 3, master);
        EXPECT_EQ(std::vector<int>(master, master + 3), std::vector<int>(c.master, c.master + 3));
        EXPECT_EQ(record.Highlight[c.channel + 1], c.levels[0]);
        EXPECT_EQ(record.Shadow[c.channel + 1], c.levels[1]);
        EXPECT_EQ(record.Gamma[c.channel + 1], c.levels[2]);
        EXPECT_EQ(record.Highlight[QV_TONE_MASTER], 255);
    }
}

TEST_F(AutoLevels, LineArtTakesItsBrightnessFromTheThreshold) {
    // The two levels 50 and 150 split best at 50; the threshold lies 15
    // below: 35, so (255 - 35) x 200 / 255 - 100 = 72.
    ASSERT_EQ(Job().SetScanMode(32831), 1);
    Preview(kDarkGrey, kLightGrey);
    EXPECT_EQ(Control().AutoAdjustJob(Job()), 1);
    EXPECT_EQ(Job().GetBrightness(), 72);
    EXPECT_EQ(Job().GetScanJob()->Contrast, 72);
}

TEST_F(AutoLevels, NothingIsComputedWithoutItsConditions) {
    struct Case {
        const char* what;
        int operator_type;
        int mode;
        int auto_adjust;
        float rotation;
        bool preview;
    };
    const Case cases[] = {
        {"grey made from colour", 6940, 32832, 1, 0.0f, true},
        {"automatic levels off", 6940, 32826, 0, 0.0f, true},
        {"a turned frame", 6940, 32826, 1, 5.0f, true},
        {"no preview", 6940, 32826, 1, 0.0f, false},
        {"Ventora Match", 6942, 32826, 1, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Control().SetOperatorType(c.operator_type);
        ASSERT_EQ(Job().SetScanMode(c.mode), 1);
        Preview(kDarkGrey, kLightGrey);
        if (!c.preview)
            Control().GetPreviewImage()->Create(BufferFileHeader{});
        Job().SetAutoAdjust(c.auto_adjust);
        Job().SetRotation(c.rotation);
        Job().SetHighlights(QChannel(201, 202, 203, 204, 205));
        EXPECT_EQ(Control().AutoAdjustJob(Job()), 0);
        EXPECT_EQ(Job().GetHighlight(0), 201);
        EXPECT_EQ(Job().GetHighlight(4), 205);
    }
}

TEST_F(AutoLevels, EveryJobOfTheListIsAdjustedAtOnce) {
    Job().SetOriginal(32813);
    ASSERT_EQ(Job().SetScanMode(32826), 1);
    Preview(kDarkFilm, kLightFilm);
    Control().OnFrameRectCommand(32800, RECT{0, 0, kWidth * 12, kLines * 12});
    CJobList& list = *Control().GetJobList();
    ASSERT_EQ(list.GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        list.GetJob(i)->SetAutoAdjust(1);
        list.GetJob(i)->SetHighlights(QChannel(1, 1, 1, 1, 1));
    }
    Control().AutoAdjustJobs(1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list.GetJob(i)->GetHighlight(0), 199) << i;
}

}  // namespace
}  // namespace twain_test
