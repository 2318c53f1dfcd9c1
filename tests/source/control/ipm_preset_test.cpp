// Separation presets: their names, hand-built files of both layouts read
// into a job, a missing preset, and the installer's offer.
#include "source/control/ipm_preset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "platform/win/temp_system_folder.h"
#include "source/control/ipm_preset_reader.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// A preset file built field by field, big-endian.
class PresetBytes {
public:
    // The two layouts differ in header length, 128 or 124 bytes. All fields start at zero, so a
    // test sets only those it cares about.
    explicit PresetBytes(bool current) : m_current(current), m_bytes(current ? 128 : 124, 0) {
        put(0, current ? 3 : 1);  // layout
    }
    // Writes two bytes at any offset and first lengthens the file with zeros if they don't fit.
    // Negative values are stored in two's complement: -140 becomes the bytes FF 74.
    PresetBytes& put(size_t at, int value) {
        if (m_bytes.size() < at + 2)
            m_bytes.resize(at + 2, 0);
        m_bytes[at] = static_cast<uint8_t>(value >> 8);
        m_bytes[at + 1] = static_cast<uint8_t>(value);
        return *this;
    }
    // brightness, then red, green, blue, master of each.
    PresetBytes& levels(int brightness, const int (&highlight)[4], const int (&shadow)[4], const int (&gamma)[4]) {
        put(28, brightness);
        // The three groups lie back to back, four words each: highlights at 34 to 41, shadows at
        // 42 to 49, gammas at 50 to 57.
        for (int i = 0; i < 4; ++i) {
            put(34 + 2 * i, highlight[i]);
            put(42 + 2 * i, shadow[i]);
            put(50 + 2 * i, gamma[i]);
        }
        return *this;
    }
    // The count is the last word of the header, at 126 or 122 depending on the layout, and curves
    // follow right behind it. The number isn't tied to the curves actually added, which lets tests
    // make the two disagree.
    PresetBytes& curve_count(int count) { return put(header() - 2, count); }
    // Points as (input, output); the file keeps the output first.
    PresetBytes& curve(const std::vector<std::pair<int, int>>& points) {
        // The end is noted before put lengthens the file. A curve is a two-byte point count and
        // two bytes for each point, so two points take 6 bytes.
        const size_t at = m_bytes.size();
        put(at, static_cast<int>(points.size()));
        for (const auto& p : points) {
            m_bytes.push_back(static_cast<uint8_t>(p.second));
            m_bytes.push_back(static_cast<uint8_t>(p.first));
        }
        return *this;
    }
    // Appends bytes without a count, for files that break off in the middle of a curve.
    PresetBytes& raw(std::vector<uint8_t> bytes) {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The tail with distinct output levels, its length given.
    PresetBytes& tail(size_t length) {
        const size_t at = m_bytes.size();
        m_bytes.resize(at + length, 0);
        // The last field ends at offset 39, so a shorter tail gets no fields; put would otherwise
        // lengthen it beyond what the test asked for.
        if (length >= 40) {
            // The master's output pair stands at 24 and 26, followed by three highlights and three
            // shadows. Values such as 300, -3 and 260 lie outside a byte's range on purpose, to be
            // limited by the reader.
            put(at + 24, 240).put(at + 26, 12);
            put(at + 28, 250).put(at + 30, 300).put(at + 32, 0);
            put(at + 34, 5).put(at + 36, -3).put(at + 38, 260);
        }
        return *this;
    }
    size_t header() const { return m_current ? 128 : 124; }
    std::string text() const { return std::string(m_bytes.begin(), m_bytes.end()); }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    bool m_current;
    std::vector<uint8_t> m_bytes;
};

class IpmPresetTest : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // Message boxes and program starts are recorded outside the fixture, so old records are
        // dropped before a test counts its own.
        platform::responder_clear();
        m_job.SetScanMode(job_ids::kModeRgb);
    }
    // Returns the full path for the reader. Writing the same name again replaces the file, as the
    // loops below do.
    std::string write(const std::string& name, const PresetBytes& bytes) {
        EXPECT_TRUE(m_folder->write_scratch_file(name, bytes.text()));
        return m_folder->scratch_path() + name;
    }
    CJob m_job;
};

TEST_F(IpmPresetTest, NamesByModelModeAndOriginal) {
    struct Case {
        const char* code;
        int mode;
        int original;
        const char* name;
    };
    // The name is the model code, a letter for the mode and a letter for the original. Colour
    // modes give C even when the result is grey, grey ones give G, and line art and Lab share L.
    // Flatbed and feeder give R, negatives N, and positives and the frame holder T.
    const Case cases[] = {
        {"LM9K", job_ids::kModeRgb, job_ids::kFlatbed, "LM9K_C_R.DAT"},
        {"R09", job_ids::kModeGrey, job_ids::kNegativeDefault, "R09_G_N.DAT"},
        {"LM80", job_ids::kModeColorToGrey, job_ids::kTransparencyPositive, "LM80_C_T.DAT"},
        {"B21U", job_ids::kModeGreyToCmykBw, job_ids::kNegativeHolderKonica, "B21U_G_N.DAT"},
        {"QRB", job_ids::kModeLineArt, job_ids::kDocumentFeeder, "QRB_L_R.DAT"},
        {"LMB", job_ids::kModeLab, job_ids::kFlatbed, "LMB_L_R.DAT"},
        {"SR2", job_ids::kModeColorToCmykBw, job_ids::kFrameHolder, "SR2_C_T.DAT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ipm_preset::file_name(c.code, c.mode, c.original), c.name);
}

TEST_F(IpmPresetTest, AHeaderAloneSetsTheLevelsButIsNotWhole) {
    for (const bool current : {true, false}) {
        SCOPED_TRACE(current);
        CJob job;
        job.SetScanMode(job_ids::kModeRgb);
        PresetBytes file(current);
        // Each channel tries a different limit. Brightness -140 becomes -100. Highlight 300
        // becomes 255 and its shadow 280 becomes 254, since a shadow must stay below its
        // highlight; the equal pair 200 and 200 becomes 200 and 199. Highlight 0 becomes 1 and
        // shadow -4 becomes 0. Gamma is held between 1 and 1000.
        file.levels(-140, {300, 200, 0, 180}, {280, 200, -4, 20}, {0, 250, 1200, 150}).curve_count(0);
        // Confirms that nothing follows the header, so the 0 below comes from the missing tail
        // although the levels were already applied.
        ASSERT_EQ(file.bytes().size(), file.header());
        EXPECT_EQ(ReadIpmPresetFile(write("levels.dat", file), job), 0);
        EXPECT_EQ(job.GetBrightness(), -100);
        EXPECT_EQ(job.GetHighlight(0), 255);
        EXPECT_EQ(job.GetShadow(0), 254);
        EXPECT_EQ(job.GetHighlight(1), 200);
        EXPECT_EQ(job.GetShadow(1), 199);
        EXPECT_EQ(job.GetHighlight(2), 1);
        EXPECT_EQ(job.GetShadow(2), 0);
        EXPECT_EQ(job.GetHighlight(3), 180);
        // The file's fourth value, the master's, is stored in both channel 3 and channel 4.
        EXPECT_EQ(job.GetHighlight(4), 180);
        EXPECT_EQ(job.GetShadow(3), 20);
        EXPECT_EQ(job.GetShadow(4), 20);
        EXPECT_EQ(job.GetGamma(0), 1);
        EXPECT_EQ(job.GetGamma(1), 250);
        EXPECT_EQ(job.GetGamma(2), 1000);
        EXPECT_EQ(job.GetGamma(4), 150);
    }
}

TEST_F(IpmPresetTest, CurvesAndTheTailOfEitherLayout) {
    struct Case {
        bool current;
        size_t tail;
        int result;
        int master_out_highlight;
        int master_out_shadow;
    };
    // A tail of 75 bytes is needed in the current layout and 72 in the other; one byte less gives
    // 0. The file holds 240 and 12 for the master's output in every row, but the current layout
    // gives 255 and 0 instead. The -1 entries are never compared.
    const Case cases[] = {
        {true, 75, 1, 255, 0}, {false, 72, 1, 240, 12}, {true, 74, 0, -1, -1}, {false, 71, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " tail " << c.tail);
        CJob job;
        job.SetScanMode(job_ids::kModeRgb);
        // Taken before the file is read, to show that a tail that is too short leaves the output
        // levels alone.
        const QChannel out_highlights = job.GetOutHighlights();
        PresetBytes file(c.current);
        file.levels(10, {250, 250, 250, 250}, {5, 5, 5, 5}, {100, 100, 100, 100}).curve_count(2);
        file.curve({{64, 80}, {192, 170}}).curve({{100, 120}}).tail(c.tail);
        EXPECT_EQ(ReadIpmPresetFile(write("full.dat", file), job), c.result);
        // Curve 0 is the master's, curve 1 the red one's, for colour jobs.
        ASSERT_EQ(job.GetCurve(3).GetCount(), 4);
        EXPECT_EQ(job.GetCurve(3).GetPoint(1).x, 64);
        EXPECT_EQ(job.GetCurve(3).GetPoint(1).y, 80);
        // The job adds the two end points, so one point in the file makes three and the file's
        // first point stands at index 1.
        ASSERT_EQ(job.GetCurve(0).GetCount(), 3);
        EXPECT_EQ(job.GetCurve(0).GetPoint(1).y, 120);
        // The curves were checked before this branch: a short tail makes the result 0 but doesn't
        // undo what had been read.
        if (c.result == 0) {
            EXPECT_EQ(*job.GetOutHighlights().At(0), *out_highlights.At(0));
            continue;
        }
        EXPECT_EQ(*job.GetOutHighlights().At(0), 250);
        // Output levels have the same limits as input levels: 300 becomes 255, 0 becomes 1, -3
        // becomes 0 and 260 becomes 254.
        EXPECT_EQ(*job.GetOutHighlights().At(1), 255);
        EXPECT_EQ(*job.GetOutHighlights().At(2), 1);
        EXPECT_EQ(*job.GetOutShadows().At(0), 5);
        EXPECT_EQ(*job.GetOutShadows().At(1), 0);
        EXPECT_EQ(*job.GetOutShadows().At(2), 254);
        EXPECT_EQ(*job.GetOutHighlights().At(3), c.master_out_highlight);
        EXPECT_EQ(*job.GetOutHighlights().At(4), c.master_out_highlight);
        EXPECT_EQ(*job.GetOutShadows().At(3), c.master_out_shadow);
    }
}

TEST_F(IpmPresetTest, DamagedCurvesEndTheReadingAndKeepWhatCameBefore) {
    struct Case {
        const char* what;
        PresetBytes file;
        int master_points;  // of the curve read before the damage
    };
    // Gives each case its own file. The chained calls return references to that temporary, which
    // is copied into the case before the statement ends.
    auto base = [](int count) {
        PresetBytes f(true);
        f.levels(0, {255, 255, 255, 255}, {0, 0, 0, 0}, {100, 100, 100, 100}).curve_count(count);
        return f;
    };
    std::vector<std::pair<int, int>> many;
    // The steps of 9 end at 26 * 9 = 234, so each coordinate fits in one byte and only the number
    // of points is wrong.
    for (int i = 1; i <= 26; ++i)
        many.push_back({i * 9, i * 9});
    std::vector<Case> cases;
    // The first curve stays, its one point between two end points making 3, and the second is
    // refused for having too many.
    cases.push_back({"26 points", base(2).curve({{50, 60}}).curve(many).tail(75), 3});
    // A count of five is refused before any curve is read, so the job keeps its curve of two end
    // points.
    cases.push_back({"five curves", base(5).curve({{50, 60}}).tail(75), 2});
    // The first curve fills bytes 128 to 131, so offset 132 holds the second one's count. It
    // announces 20 points, 40 bytes, and only 3 follow.
    cases.push_back({"points past the end", base(2).curve({{50, 60}}).put(132, 20).raw({1, 2, 3}), 3});
    cases.push_back({"no count past the end", base(2).curve({{50, 60}}), 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CJob job;
        // In a grey job the first curve goes to channel 3 as well, which is the channel checked
        // below.
        job.SetScanMode(job_ids::kModeGrey);
        EXPECT_EQ(ReadIpmPresetFile(write("damaged.dat", c.file), job), 0);
        EXPECT_EQ(job.GetCurve(3).GetCount(), c.master_points);
    }
}

TEST_F(IpmPresetTest, FilesShorterThanTheirHeaderChangeNothing) {
    // Each size is below the 128 bytes of the header, up to a single byte short. The levels differ
    // from a new job's, so a partly applied header would show.
    for (size_t size : {0u, 1u, 2u, 60u, 127u}) {
        SCOPED_TRACE(size);
        PresetBytes file(true);
        file.levels(50, {100, 100, 100, 100}, {9, 9, 9, 9}, {300, 300, 300, 300});
        std::string text = file.text().substr(0, size);
        ASSERT_TRUE(m_folder->write_scratch_file("short.dat", text));
        CJob job;
        const int brightness = job.GetBrightness();
        const int highlight = job.GetHighlight(3);
        EXPECT_EQ(ReadIpmPresetFile(m_folder->scratch_path() + "short.dat", job), 0);
        EXPECT_EQ(job.GetBrightness(), brightness);
        EXPECT_EQ(job.GetHighlight(3), highlight);
    }
    EXPECT_EQ(ReadIpmPresetFile(m_folder->scratch_path() + "missing.dat", m_job), 0);
}

TEST_F(IpmPresetTest, AMissingPresetWarnsAndLeavesTheDefaults) {
    ASSERT_TRUE(CLocalizer().Load());
    CJob defaults;
    defaults.SetScanMode(job_ids::kModeRgb);
    defaults.ResetToneSettings();
    // The value comes first and the channel second: highlight 200 for channel 0. Together with the
    // brightness it gives the load something to undo.
    m_job.SetHighlight(200, 0);
    m_job.SetBrightness(40);
    // The second argument asks for the warning; 0 further down keeps the same failure silent.
    // Either way the job ends with default tones and not with those it had before.
    EXPECT_EQ(LoadIpmPreset(m_job, 1), 0);
    const auto boxes = responder_records(platform::responder_kind::kMessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TextOrGenericError(text::kTextMsgBinuDataNotFound));
    // Makes sure that 200 isn't the default itself, or the comparison after it would prove nothing
    // about the reset.
    EXPECT_NE(defaults.GetHighlight(0), 200);
    EXPECT_TRUE(m_job.same_settings(defaults));
    EXPECT_EQ(LoadIpmPreset(m_job, 0), 0);
    EXPECT_EQ(responder_records(platform::responder_kind::kMessageBox).size(), 1u) << "no warning asked";
}

TEST_F(IpmPresetTest, LoadReadsThePresetFolder) {
    PresetBytes file(true);
    file.levels(33, {240, 240, 240, 240}, {3, 3, 3, 3}, {120, 120, 120, 120}).curve_count(0).tail(75);
    // No scanner is open: the model code is the one every unknown model has.
    const std::string name = ipm_preset::file_name("LM80", job_ids::kModeRgb, job_ids::kFlatbed);
    // The program file must exist too. Without it the link would look for presets in the folder
    // under the system folder and not in data/modules beside the program.
    ASSERT_TRUE(m_folder->write_scratch_file("kit/IPM.EXE", "program"));
    ASSERT_TRUE(m_folder->write_scratch_file("kit/data/modules/" + name, file.text()));
    const std::string program = "C:" + m_folder->scratch_path() + "kit\\IPM.EXE";
    ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_path", program.c_str()));
    // Mode and original must be those used for the name above, because LoadIpmPreset builds the
    // file name from the job.
    m_job.SetOriginal(job_ids::kFlatbed);
    EXPECT_EQ(LoadIpmPreset(m_job, 1), 1);
    EXPECT_EQ(m_job.GetBrightness(), 33);
    // The preset changes the tones but leaves the job's scan mode as it was.
    EXPECT_EQ(m_job.GetScanMode(), job_ids::kModeRgb);
    EXPECT_TRUE(responder_records(platform::responder_kind::kMessageBox).empty());
}

TEST_F(IpmPresetTest, TheOpenScannersModelNamesThePreset) {
    struct Case {
        const char* product;
        int mode;
        int original;
        const char* file;
        int brightness;
    };
    const Case cases[] = {
        {"Lumora 900", job_ids::kModeRgb, job_ids::kFlatbed, "LM9K_C_R.DAT", 24},
        {"NELO R-9", job_ids::kModeGrey, job_ids::kNegativeDefault, "R09_G_N.DAT", 9},
    };
    ASSERT_TRUE(m_folder->write_scratch_file("kit/IPM.EXE", "program"));
    const std::string program = "C:" + m_folder->scratch_path() + "kit\\IPM.EXE";
    ASSERT_TRUE(platform::WriteProfileStringA("dururazi", "ipm_path", program.c_str()));
    // Both files are in place before the first load, each with its own brightness, so a wrong
    // choice would show as the other file's value.
    for (const Case& c : cases) {
        PresetBytes file(true);
        file.levels(c.brightness, {240, 240, 240, 240}, {3, 3, 3, 3}, {120, 120, 120, 120}).curve_count(0).tail(75);
        ASSERT_TRUE(m_folder->write_scratch_file(std::string("kit/data/modules/") + c.file, file.text()));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScannerCapabilities& caps = CScannerModel::state().capabilities;
        // The product field has a fixed width and is padded with spaces. memcpy puts the name in
        // without a terminating zero, so the reader has to go by the field's size.
        std::memset(caps.ProductId, ' ', sizeof caps.ProductId);
        std::memcpy(caps.ProductId, c.product, std::strlen(c.product));
        CJob job;
        job.SetScanMode(c.mode);
        job.SetOriginal(c.original);
        EXPECT_EQ(LoadIpmPreset(job, 1), 1);
        EXPECT_EQ(job.GetBrightness(), c.brightness);
        EXPECT_EQ(job.GetScanMode(), c.mode);
    }
    // The model state is shared by the process; without this reset later tests would find a
    // scanner that this one made up.
    CScannerModel::reset_state();
    EXPECT_TRUE(responder_records(platform::responder_kind::kMessageBox).empty());
}

TEST_F(IpmPresetTest, TheInstallerFindsNoDriveAndStartsNothing) {
    ASSERT_TRUE(CLocalizer().Load());
    struct Case {
        int answer;
        size_t boxes;
    };
    // OK goes on to look for a drive and ends in a second box; Cancel stops after the question.
    // Both return 0.
    for (const Case c : {Case{IDOK, 2}, Case{IDCANCEL, 1}}) {
        SCOPED_TRACE(c.answer);
        // Needed in each round, since the box counts would otherwise include those of the round
        // before.
        platform::responder_clear();
        platform::responder_script(platform::responder_kind::kMessageBox, c.answer);
        EXPECT_EQ(InstallIpmFromCd(), 0);
        const auto boxes = responder_records(platform::responder_kind::kMessageBox);
        ASSERT_EQ(boxes.size(), c.boxes);
        EXPECT_EQ(boxes[0].text, CLocalizer().GetText(text::kTextPromptBinuInstall));
        EXPECT_EQ(boxes[0].caption, CLocalizer().GetText(text::kTextMsgWarning));
        // The mask keeps only the button bits, so the icon and other style flags don't affect the
        // comparison.
        EXPECT_EQ(boxes[0].style & MB_TYPEMASK, MB_OKCANCEL);
        if (c.boxes == 2) {
            EXPECT_EQ(boxes[1].text, TextOrGenericError(text::kTextNoCDROM));
        }
        EXPECT_TRUE(responder_records(platform::responder_kind::kWinExec).empty());
        EXPECT_TRUE(responder_records(platform::responder_kind::kShellExecute).empty());
    }
}

}  // namespace
}  // namespace twain_test
