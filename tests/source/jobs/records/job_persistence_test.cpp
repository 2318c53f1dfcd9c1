// Jobs as ini sections and job-list files: round trips, the load rules, the
// placement rules of a job-list load, and damaged files.
#include "source/jobs/job_persistence.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "fake_engine.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "platform/win/system_info.h"
#include "source/jobs/job_list.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace jobs_test {
namespace {

class JobPersistenceTest : public JobsFixture {
protected:
    // The folder path ends in a separator, so the name can be appended directly.
    std::string File(const char* name) { return m_folder->path() + name; }
    std::string Malformed(const char* name) {
        return std::string(VENTORA_SOURCE_DIR) + "tests/source/jobs/records/data/malformed/" + name;
    }
    // Builds a job with settings moved away from their defaults, so that a key lost in saving or
    // loading shows up in same_settings. The seed shifts the focus, brightness, left frame edge
    // and file name, which makes jobs of one list distinguishable: seed 1 gives brightness 13,
    // left edge 3101 and Frame1.jpg. A setting added to the job should be changed here as well, or
    // the round trips will not notice when it is dropped. Values must stay within the ranges that
    // loading accepts.
    static std::unique_ptr<CJob> ChangedJob(int seed) {
        auto job = std::make_unique<CJob>();
        job->SetAutoAdjust(0);
        job->SetImageInvert(1);
        job->SetMoreBits(1);
        job->SetAutoLampDensity(0);
        job->SetDocFocus(3 + seed);
        job->SetContrast(-7);
        job->SetBrightness(12 + seed);
        job->SetOriginal(32811);
        job->SetScanMode(32826);
        job->SetResolutionId(6299);
        job->SetDescreenId(32842);
        job->SetFilterId(6493);
        job->SetUsmWeight(80);
        job->SetFlipRotateId(6874);
        job->SetFileFormat(5, 3);
        job->SetActiveChannel(2);
        job->SetCalLampDensity(4);
        job->SetScanLampDensity(-2);
        job->SetLensControl(32798);
        job->SetRotation(-7.25f);
        // Left edge and size stay inside the film area of make_capabilities, because loading moves
        // or cuts a frame that does not fit.
        job->SetScanRect(3100 + seed, 700, 5300, 9000);
        job->SetHighlights(QChannel(250, 240, 230, 220, 210));
        job->SetShadows(QChannel(5, 6, 7, 8, 9));
        job->SetGammas(QChannel(110, 120, 130, 140, 150));
        job->SetOutHighlights(QChannel(251, 252, 253, 254, 249));
        job->SetOutShadows(QChannel(1, 2, 3, 4, 10));
        job->SetCustomResDpi(75, 150, 4800);
        job->SetCustomDescreenLpi(60, 120, 180);
        job->SetJobName("Frame" + std::to_string(seed) + ".jpg");
        job->SetJobPath("/tmp/scans/");
        CProfileInfo profile;
        profile.SetManufacturer("Maker");
        profile.SetModel("Model P");
        profile.SetPrivateText("Matte");
        profile.SetDescription("Printer on matte paper");
        job->SetRgbPrinterProfile(profile);
        job->GetAdjust().Set(200, 30, 120);
        job->GetNeutralize().Set(20, 40, 60);
        job->GetBalance().SetCyan(0, 11);
        job->GetBalance().SetMagenta(1, -22);
        job->GetBalance().SetYellow(2, 33);
        // One point in curve 0 and two in curve 3, while the other curves stay untouched, so that
        // a mix-up of channels or point counts shows.
        job->GetCurve(0).AddPoint(64, 80, TRUE);
        job->GetCurve(3).AddPoint(120, 100, TRUE);
        job->GetCurve(3).AddPoint(200, 230, TRUE);
        CScaleInfo scale;
        scale.SetLocked(0).SetWidth(4.5f).SetHeight(3.25f).SetUnit(0).SetYMaster(1);
        job->SetScale(scale);
        return job;
    }
};

TEST_F(JobPersistenceTest, SavedJobLoadsBackEqualInEverySetting) {
    auto saved = ChangedJob(1);
    // A film frame fits the film area only once a scanner reports one.
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    saved->Save(File("Tessaro50.ini"), JobSectionName());
    CJob loaded;
    // The third argument keeps the placement of the receiving job, the fourth asks for the warning
    // to be returned. 0 means that there is nothing to warn about.
    EXPECT_EQ(loaded.Load(File("Tessaro50.ini"), JobSectionName(), FALSE, TRUE), 0);
    EXPECT_TRUE(loaded.same_settings(*saved));
    EXPECT_EQ(CJob::IsSectionOutdated(File("Tessaro50.ini"), JobSectionName()), 0);
    char version[32] = {};
    // Reads the raw key, not through the job, to pin the text form in the file: files already
    // written depend on it.
    platform::GetPrivateProfileStringA("JobSection", "JobVersion", "", version, sizeof version,
                                       File("Tessaro50.ini").c_str());
    EXPECT_STREQ(version, "1.000000");
}

TEST_F(JobPersistenceTest, JobListFileOfSeveralJobsRoundTrips) {
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525")));
    CJobList list;
    for (int i = 0; i < 3; ++i)
        list.Add(ChangedJob(i));
    // TRUE writes the whole list, FALSE further down just the current job.
    SaveJobListFile(File("three.twn"), list, TRUE);
    EXPECT_EQ(ReadJobCount(File("three.twn")), 3);
    std::vector<int> warnings;
    auto loaded = ReadJobListFile(File("three.twn"), &warnings);
    EXPECT_TRUE(warnings.empty());
    // Fatal on purpose, since the loop below indexes the loaded jobs up to 2.
    ASSERT_EQ(loaded.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(loaded[i]->same_settings(*list.GetJob(i))) << i;

    list.SetCurrentByIndex(1);
    SaveJobListFile(File("one.twn"), list, FALSE);
    EXPECT_EQ(ReadJobCount(File("one.twn")), 1);
    // The warning list may be null when the caller has no use for it.
    auto one = ReadJobListFile(File("one.twn"), nullptr);
    ASSERT_EQ(one.size(), 1u);
    // Index 1 was made current, so its name proves that the current job was written and not the
    // first.
    EXPECT_EQ(one[0]->GetJobName(TRUE), "Frame1.jpg");
    // A missing file counts as no jobs, not as an error.
    EXPECT_EQ(ReadJobCount(File("missing.twn")), 0);
}

TEST_F(JobPersistenceTest, VersionDecidesWhetherASectionLoads) {
    // A version of 1 or more loads, including a newer one such as 2. An empty version is invalid
    // and a lower one out of date, which have different texts. "nan" reads as a number but
    // compares false with everything, so a plain test for less than 1 would let it through.
    const struct { const char* version; bool loads; int warning; } cases[] = {
        {"0.9", false, text::kTextSettingOutOfDate}, {"1.000000", true, 0}, {"2", true, 0},
        {"", false, text::kTextSettingInvalid},     {"nan", false, text::kTextSettingOutOfDate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The texts of an earlier case must not count in the check at the end of this one.
        platform::responder_clear();
        const std::string file = File("version.ini");
        platform::WritePrivateProfileStringA("JobSection", "JobVersion", c.version, file.c_str());
        platform::WritePrivateProfileStringA("JobSection", "Brightness", "44", file.c_str());
        CJob job;
        EXPECT_EQ(job.Load(file, "JobSection", FALSE, TRUE), c.warning);
        // A refused section is skipped as a whole: the 44 next to the version is not taken and
        // brightness keeps its default 0.
        EXPECT_EQ(job.GetBrightness(), c.loads ? 44 : 0);
        EXPECT_EQ(CJob::IsSectionOutdated(file, "JobSection"), c.loads ? 0 : 1);
        CJob silent;
        // Without a request for warnings the result is 0 even for a refused section, so 0 alone
        // does not prove that anything was loaded.
        EXPECT_EQ(silent.Load(file, "JobSection", FALSE, FALSE), 0);
        EXPECT_EQ(silent.GetBrightness(), c.loads ? 44 : 0);
        // The model names the warning; showing it is its caller's part.
        EXPECT_TRUE(warning_texts().empty());
    }
}

TEST_F(JobPersistenceTest, KeepingPlacementKeepsOriginalFrameAndFile) {
    auto saved = ChangedJob(4);
    saved->Save(File("place.ini"), "JobSection");
    CJob job;
    // TRUE keeps the placement: original, frame, file name and folder stay those of the receiving
    // job, although the file holds 32811, 3104, Frame4.jpg and /tmp/scans/. The other settings are
    // loaded, as brightness 12 + 4 = 16 shows.
    job.Load(File("place.ini"), "JobSection", TRUE, FALSE);
    EXPECT_EQ(job.GetOriginal(), 32810);
    EXPECT_EQ(job.GetScanRect().left, 1200);
    EXPECT_EQ(job.GetJobName(TRUE), "Tessaro0.tif");
    EXPECT_EQ(job.GetJobPath(), m_folder->path());
    EXPECT_EQ(job.GetBrightness(), 16);
}

TEST_F(JobPersistenceTest, HostRulesForScanToFileAndFilmMakes) {
    auto saved = ChangedJob(0);
    saved->SetScanToFile(1);
    saved->SetOriginal(32816);
    saved->Save(File("host.ini"), "JobSection");
    CJob other_host;
    other_host.Load(File("host.ini"), "JobSection", FALSE, FALSE);
    // The file says scan to file, but the setting is taken over only under the host chosen below.
    EXPECT_FALSE(other_host.IsScanToFile());
    EXPECT_EQ(other_host.GetOriginal(), 32816);
    // Takes effect at once because the environment override points at this member.
    m_environment.dururazi_host = true;
    CJob dururazi;
    dururazi.Load(File("host.ini"), "JobSection", FALSE, FALSE);
    EXPECT_TRUE(dururazi.IsScanToFile());
    // This host turns 32816 into 32813 while loading. Not every original is mapped: 32821 below
    // comes through unchanged.
    EXPECT_EQ(dururazi.GetOriginal(), 32813);
    saved->SetOriginal(32821);
    saved->Save(File("host.ini"), "JobSection");
    dururazi.Load(File("host.ini"), "JobSection", FALSE, FALSE);
    EXPECT_EQ(dururazi.GetOriginal(), 32821);
}

TEST_F(JobPersistenceTest, APartialCompoundValueLeavesTheWholeValue) {
    auto saved = ChangedJob(0);
    saved->Save(File("part.ini"), "JobSection");
    // A null value deletes the key, leaving eight of the nine balance values in the file.
    platform::WritePrivateProfileStringA("JobSection", "BalanceCyan1", nullptr, File("part.ini").c_str());
    CJob job;
    // A mark in the receiving job: the file has 33 here, so -5 afterwards proves that nothing of
    // the balance was taken.
    job.GetBalance().SetYellow(2, -5);
    job.Load(File("part.ini"), "JobSection", FALSE, FALSE);
    // Cyan 0 is present in the file as 11 and is still not applied. A compound value loads
    // completely or not at all, so a job never ends up with a mixture of old and new parts.
    EXPECT_EQ(job.GetBalance().GetCyan(0), 0);
    EXPECT_EQ(job.GetBalance().GetYellow(2), -5);
}

// Logs the order in which loaded jobs are checked. CheckOriginal also corrects one value, and it
// logs before doing so, which lets a test see whether the corrected original reaches the next job.
struct Recorded : JobRules {
    std::vector<std::string> calls;
    void CheckOriginal(CJob& job) override {
        calls.push_back("original " + std::to_string(job.GetOriginal()));
        if (job.GetOriginal() == 32819)
            job.SetOriginal(32810);
    }
    void CheckFrame(CJob&) override { calls.push_back("frame"); }
    void CheckResolution(CJob&) override { calls.push_back("resolution"); }
    void CheckScanMode(CJob&) override { calls.push_back("mode"); }
};

TEST_F(JobPersistenceTest, OverwritingEmptiesTheListAndTheFirstOriginalRules) {
    ScannerCapabilities caps = make_capabilities("Lumora 525");
    // Has to be set before opening, or the film original would fall back to the flatbed and hide
    // what is tested here.
    caps.InquiryByte1 = 0x02;  // film unit ready
    ASSERT_TRUE(OpenScanner(caps));
    CJobList list;
    // This job already has the name Tessaro0.tif. The loaded job can keep that name only if the
    // list is emptied before the new jobs are added.
    list.Add(std::make_unique<CJob>());
    std::vector<std::unique_ptr<CJob>> jobs;
    jobs.push_back(std::make_unique<CJob>());
    jobs.back()->SetOriginal(32819);
    jobs.push_back(std::make_unique<CJob>());
    jobs.back()->SetOriginal(32811);
    jobs.back()->SetJobName("second.tif");
    Recorded rules;
    // The jobs move into the list, which owns them from here on; the result is the number added.
    EXPECT_EQ(AddLoadedJobs(list, std::move(jobs), TRUE, rules), 2);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetJob(0)->GetOriginal(), 32810);
    // The second job came with 32811. It takes 32810, the first job's original after the rules had
    // corrected it from 32819.
    EXPECT_EQ(list.GetJob(1)->GetOriginal(), 32810);
    // The last job added ends up as the current one.
    EXPECT_EQ(list.GetCurrent(), list.GetJob(1));
    const std::vector<std::string> expected = {"original 32819", "mode", "original 32810",
                                               "frame", "resolution", "mode"};
    // The order is part of the contract: the second original check already sees 32810, and the
    // frame and resolution are checked after it because both depend on the original. The scan mode
    // comes last.
    EXPECT_EQ(rules.calls, expected);
    // The names were free, so they stay.
    EXPECT_EQ(list.GetJob(0)->GetJobName(TRUE), "Tessaro0.tif");
}

TEST_F(JobPersistenceTest, FilmOriginalFallsToFlatbedWhenTheUnitIsNotReady) {
    CJobList list;
    std::vector<std::unique_ptr<CJob>> jobs;
    jobs.push_back(std::make_unique<CJob>());
    jobs.back()->SetOriginal(32811);
    Recorded rules;
    // No scanner was opened in this test, so no film unit is ready and 32811 is replaced by 32810,
    // the original of a fresh job.
    AddLoadedJobs(list, std::move(jobs), TRUE, rules);
    EXPECT_EQ(list.GetCurrent()->GetOriginal(), 32810);
}

TEST_F(JobPersistenceTest, AppendingTakesTheCurrentOriginalAndEmptyFilesChangeNothing) {
    CJobList list;
    list.Add(std::make_unique<CJob>())->SetOriginal(32812);
    std::vector<std::unique_ptr<CJob>> jobs;
    jobs.push_back(std::make_unique<CJob>());
    Recorded rules;
    // FALSE appends. The new job takes the original of the current job, 32812, instead of its own,
    // and gets a new name since Tessaro0.tif is already listed.
    AddLoadedJobs(list, std::move(jobs), FALSE, rules);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetJob(1)->GetOriginal(), 32812);
    EXPECT_EQ(list.GetJob(1)->GetJobName(TRUE), "Tessaro1.tif");

    m_folder->write_file("empty.twn", "[JobListInfo]\n");
    // Overwriting is asked for, but a file without jobs must not empty the list: the two jobs stay
    // and 0 is returned.
    EXPECT_EQ(AddLoadedJobs(list, ReadJobListFile(File("empty.twn"), nullptr), TRUE, rules), 0);
    EXPECT_EQ(list.GetCount(), 2);
}

// One damaged file and what loading it must give: the number of jobs, the warning or 0, and a
// check that runs on each job loaded. The check may be null only where no job is expected, because
// calling an empty std::function throws.
struct DamageCase {
    const char* file;
    size_t jobs;
    int warning;
    std::function<void(const CJob&)> check;
};

TEST_F(JobPersistenceTest, DamagedFilesLoadWithSaneValuesOrAreRefused) {
    // Made before the files are read and looked at after them, to show that loading leaves an
    // existing job alone.
    const CJob fresh;
    const DamageCase cases[] = {
        {"unknown_ids.twn", 1, 0,
         [](const CJob& j) {
             // Ids that are not known are replaced one by one; the section still loads and no
             // warning is given.
             EXPECT_EQ(j.GetOriginal(), 32810);
             EXPECT_EQ(j.GetScanMode(), 32828);
             EXPECT_EQ(j.GetResolutionId(), 6302);
             EXPECT_EQ(j.GetDescreenId(), 32836);
             EXPECT_EQ(j.GetFilterId(), 32846);
             EXPECT_EQ(j.GetFlipRotateId(), 6871);
             EXPECT_EQ(j.GetLensControl(), 32797);
             EXPECT_EQ(j.GetFileFormat(), 1);
             EXPECT_EQ(j.GetJpegOption(), 0);
         }},
        {"channel_minus_one.twn", 1, 0, [](const CJob& j) { EXPECT_EQ(j.GetActiveChannel(), 3); }},
        {"balance_beyond_100.twn", 1, 0,
         [](const CJob& j) {
             // Balance values are clipped to the nearer limit, 100 or -100, while a value within
             // the range, such as 7, passes.
             EXPECT_EQ(j.GetBalance().GetCyan(0), 100);
             EXPECT_EQ(j.GetBalance().GetMagenta(0), -100);
             EXPECT_EQ(j.GetBalance().GetYellow(0), 7);
             EXPECT_EQ(j.GetBalance().GetYellow(1), 100);
             EXPECT_EQ(j.GetBalance().GetYellow(2), -100);
         }},
        {"levels_out_of_range.twn", 1, 0,
         [](const CJob& j) {
             // Levels are clipped to 0..255 as well, for input and output alike.
             EXPECT_EQ(j.GetHighlight(0), 255);
             EXPECT_EQ(j.GetShadow(1), 0);
             EXPECT_EQ(*j.GetOutHighlights().At(2), 255);
             EXPECT_EQ(*j.GetOutShadows().At(3), 0);
         }},
        {"highlight_below_shadow.twn", 1, 0,
         [](const CJob& j) {
             // The highlight wins and the shadow moves to one below it: 50 gives 49. The highlight
             // cannot go under 1, which leaves room for a shadow of 0, so the span between the two
             // stays at least 1.
             EXPECT_EQ(j.GetHighlight(0), 50);
             EXPECT_EQ(j.GetShadow(0), 49);
             EXPECT_EQ(j.GetHighlight(1), 1);
             EXPECT_EQ(j.GetShadow(1), 0);
         }},
        {"gamma_not_positive.twn", 1, 0,
         [](const CJob& j) {
             EXPECT_EQ(j.GetGamma(0), 150);
             EXPECT_EQ(j.GetGamma(1), 150);
             EXPECT_EQ(j.GetGamma(2), 170);
         }},
        {"custom_resolution_not_positive.twn", 1, 0,
         [](const CJob& j) {
             EXPECT_EQ(*j.GetCustomResDpi().At(0), 50);
             EXPECT_EQ(*j.GetCustomResDpi().At(1), 100);
             EXPECT_EQ(*j.GetCustomResDpi().At(2), 400);
             EXPECT_EQ(j.GetResolutionDpi(), 100);
         }},
        {"scale_unit_out_of_range.twn", 1, 0,
         [](const CJob& j) { EXPECT_FALSE(j.GetScaleInfo().IsActive()); }},
        {"curve_21_points.twn", 1, text::kTextSettingInvalid,
         [](const CJob& j) {
             // A curve with too many points is dropped as a whole and falls back to the identity.
             // The damage is limited to that curve: curve 1 of the same job still has its three
             // points.
             EXPECT_TRUE(j.GetCurve(0).IsIdentity());
             EXPECT_EQ(j.GetCurve(1).GetCount(), 3);
         }},
        {"curve_256_points.twn", 1, text::kTextSettingInvalid,
         [](const CJob& j) { EXPECT_TRUE(j.GetCurve(3).IsIdentity()); }},
        {"curve_off_the_grid.twn", 1, 0,
         [](const CJob& j) {
             // Walks the points that were kept, however many there are, since a value outside
             // 0..255 has no place on the grid.
             for (int i = 0; i < j.GetCurve(2).GetCount(); ++i) {
                 EXPECT_LE(j.GetCurve(2).GetPoint(i).y, 255);
                 EXPECT_GE(j.GetCurve(2).GetPoint(i).y, 0);
             }
         }},
        {"job_count_beyond_sections.twn", 2, 0, [](const CJob& j) { EXPECT_EQ(j.GetBrightness(), 5); }},
        {"job_count_absurd.twn", 1, 0, [](const CJob& j) { EXPECT_EQ(j.GetBrightness(), 5); }},
        {"job_count_negative.twn", 0, 0, nullptr},
        {"frame_outside_area.twn", 1, 0,
         [](const CJob& j) {
             const RECT r = j.GetScanRect();
             // The frame keeps its size of 2400 by 3600 and is moved back to the far corner of the
             // area. That area is 8.5 by 11.7 inches at 1200 units an inch: 10200 by 14040.
             EXPECT_EQ(r.right, 10200);
             EXPECT_EQ(r.left, 10200 - 2400);
             EXPECT_EQ(r.bottom, 14040);
             EXPECT_EQ(r.top, 14040 - 3600);
         }},
        {"frame_inverted.twn", 1, 0, [](const CJob& j) { EXPECT_EQ(j.GetScanRect().left, 1200); }},
        {"not_a_number.twn", 1, 0,
         [](const CJob& j) {
             // Text that is not a number leaves the default and is not read as 0, which the weight
             // of 50 shows.
             EXPECT_EQ(j.GetBrightness(), 0);
             EXPECT_EQ(j.GetUsmWeight(), 50);
             EXPECT_EQ(j.GetRotation(), 0.0f);
             EXPECT_EQ(j.GetOriginal(), 32810);
             EXPECT_FALSE(j.GetScaleInfo().IsActive());
         }},
        {"switches_and_levels_out_of_range.twn", 1, 0,
         [](const CJob& j) {
             // Switches, brightness and weight are refused when out of range, not clipped:
             // brightness 101 becomes the default 0 and not 100.
             EXPECT_EQ(j.GetAutoAdjust(), 1);
             EXPECT_EQ(j.GetImageInvert(), 0);
             EXPECT_EQ(j.GetMoreBits(), 0);
             EXPECT_EQ(j.GetBrightness(), 0);
             EXPECT_EQ(j.GetUsmWeight(), 50);
             // One debug line for each refused key, naming it.
             const std::vector<std::string> lines = platform::debug_output();
             // Fatal because the message below reads the first line. It leaves just this lambda,
             // and the loop over the files goes on.
             ASSERT_EQ(lines.size(), 6u);
             bool named = false;
             for (const std::string& line : lines)
                 named = named || line.find("[JobSection0] Brightness: 101 ") != std::string::npos;
             EXPECT_TRUE(named) << lines[0];
         }},
        {"version_not_a_number.twn", 1, text::kTextSettingOutOfDate,
         [](const CJob& j) { EXPECT_EQ(j.GetBrightness(), 0); }},
        {"version_missing.twn", 1, text::kTextSettingInvalid,
         [](const CJob& j) { EXPECT_EQ(j.GetBrightness(), 0); }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.file);
        platform::responder_clear();
        // The count of debug lines in one of the checks is exact, so output from earlier files has
        // to go first.
        platform::clear_debug_output();
        std::vector<int> warnings;
        auto jobs = ReadJobListFile(Malformed(c.file), &warnings);
        ASSERT_EQ(jobs.size(), c.jobs);
        // Reading reports through the warning list and shows no message box itself.
        EXPECT_TRUE(warning_texts().empty());
        if (c.warning == 0) {
            EXPECT_TRUE(warnings.empty());
        } else {
            // One warning for each refused job; the cases that expect a warning have a single job.
            ASSERT_EQ(warnings.size(), c.jobs);
            EXPECT_EQ(warnings[0], c.warning);
        }
        for (auto& job : jobs) {
            c.check(*job);
            // Whatever the file held, the record built from the job must respect its own limit for
            // curve points, as readers of the record go by these counts.
            job->BuildScanJob(0);
            for (int16_t count : job->GetScanJob()->CurvePoints)
                EXPECT_LE(count, QV_CURVE_MAX_POINTS);
        }
    }
    EXPECT_EQ(fresh.GetBrightness(), 0);
}

// A rectangle is moved with its size kept and is cut only where it is larger than the area:
// 950..1050 moves to 900..1000, while -500..1500 is wider than 1000 and becomes 0..1000. Both
// directions are treated separately. In the last case the width, INT_MAX - INT_MIN, does not fit
// an int, so sizes have to be computed in a wider type.
TEST_F(JobPersistenceTest, FitRectInAreaMovesThenCuts) {
    const RECT area{0, 0, 1000, 2000};
    const struct { RECT in; RECT out; } cases[] = {
        {{10, 20, 110, 220}, {10, 20, 110, 220}},
        {{950, 0, 1050, 100}, {900, 0, 1000, 100}},
        {{-50, -10, 50, 90}, {0, 0, 100, 100}},
        {{0, 1950, 100, 2100}, {0, 1850, 100, 2000}},
        {{-500, 0, 1500, 100}, {0, 0, 1000, 100}},
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 1000, 2000}},
    };
    for (const auto& c : cases) {
        const RECT r = FitRectInArea(area, c.in);
        EXPECT_EQ(r.left, c.out.left);
        EXPECT_EQ(r.top, c.out.top);
        EXPECT_EQ(r.right, c.out.right);
        EXPECT_EQ(r.bottom, c.out.bottom);
    }
}

}  // namespace
}  // namespace jobs_test
