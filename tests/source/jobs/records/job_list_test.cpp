// The job list: unique output names, adding, copying and removing jobs.
#include "source/jobs/job_list.h"

#include <gtest/gtest.h>

#include "fake_engine.h"

namespace jobs_test {
namespace {

class JobListTest : public JobsFixture {};

TEST_F(JobListTest, UniqueNamesContinueTheNameAndSkipWhatIsTaken) {
    struct Case {
        const char* name;
        const char* existing_file;  // in the folder, or null
        const char* expected;
    };
    // The number before the extension is raised by one, and a name without a number gets 0.
    // Leading zeros are lost, so img007 becomes img8. The ending in a.b is split off, while .jpeg
    // and .tiff5 count as part of the name, hence name.jpeg0 and x.tiff6. A number too large is
    // capped at 10^15 before the step, which gives 1000000000000001.
    const Case cases[] = {
        {"Tessaro0.tif", nullptr, "Tessaro1.tif"},
        {"scan3.tif", nullptr, "scan4.tif"},
        {"scan3.tif", "scan4.tif", "scan5.tif"},
        {"scan3.tif", "SCAN4.TIF", "scan5.tif"},
        {"photo", nullptr, "photo0"},
        {"", nullptr, "NELO00"},
        {"name.jpeg", nullptr, "name.jpeg0"},
        {"x.tiff5", nullptr, "x.tiff6"},
        {"img007.bmp", nullptr, "img8.bmp"},
        {"a.b", nullptr, "a0.b"},
        {"12", nullptr, "13"},
        {"99999999999999999999.tif", nullptr, "1000000000000001.tif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a file from an earlier case cannot make a name count
        // as taken. SCAN4.TIF has to block scan4.tif even where the file system tells the two
        // apart.
        platform::TempSystemFolder folder;
        if (c.existing_file != nullptr) {
            ASSERT_TRUE(folder.write_file(c.existing_file, "x"));
        }
        CJobList list;
        EXPECT_EQ(list.MakeUniqueName(folder.path(), c.name), c.expected);
    }
}

TEST_F(JobListTest, NamesOfListedJobsCountWithoutRegardToCase) {
    CJobList list;
    auto other = std::make_unique<CJob>();
    other->SetJobName("TESSARO1.TIF");
    // This job keeps the default name Tessaro0.tif, as nothing else is listed yet.
    list.Add(std::make_unique<CJob>());
    list.Add(std::move(other));
    EXPECT_TRUE(list.IsNameUsed(m_folder->path() + "tessaro1.tif"));
    EXPECT_FALSE(list.IsNameUsed(m_folder->path() + "tessaro2.tif"));
    std::string folder = m_folder->path();
    folder.pop_back();  // no trailing separator: one is added
    // The search starts at 1, finds TESSARO1.TIF in the list despite the different case, and goes
    // on to 2. No such file exists in the folder, so listed names count by themselves.
    EXPECT_EQ(list.MakeUniqueName(folder, "Tessaro0.tif"), "Tessaro2.tif");
}

TEST_F(JobListTest, AddRenamesATakenPathAndCopiesAlwaysGetANewName) {
    CJobList list;
    CJob* first = list.Add(std::make_unique<CJob>());
    // Both jobs start with the same default name; Add gives the second the next free one and makes
    // it current.
    CJob* second = list.Add(std::make_unique<CJob>());
    EXPECT_EQ(first->GetJobName(TRUE), "Tessaro0.tif");
    EXPECT_EQ(second->GetJobName(TRUE), "Tessaro1.tif");
    EXPECT_EQ(list.GetCurrent(), second);
    second->SetBrightness(-20);
    CJob* copy = list.AddCopyOfCurrent();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetJobName(TRUE), "Tessaro2.tif");
    EXPECT_EQ(copy->GetBrightness(), -20);
    // The settings are carried over but the scan record is not shared, so building one job cannot
    // alter the other's record.
    EXPECT_NE(copy->GetScanJob(), second->GetScanJob());
    EXPECT_EQ(list.GetCurrent(), copy);
    EXPECT_EQ(list.GetCount(), 3);
    CJobList empty;
    EXPECT_EQ(empty.AddCopyOfCurrent(), nullptr);
}

TEST_F(JobListTest, RemovingTheCurrentJobHandsItOver) {
    CJobList list;
    CJob* a = list.Add(std::make_unique<CJob>());
    // The last remaining job cannot be removed this way: the call returns null and the list keeps
    // it.
    EXPECT_EQ(list.RemoveCurrent(), nullptr);
    CJob* b = list.Add(std::make_unique<CJob>());
    CJob* c = list.Add(std::make_unique<CJob>());
    list.SetCurrent(a);
    // Ownership passes to the caller. With a removed, the job that followed it, b, becomes
    // current.
    std::unique_ptr<CJob> removed = list.RemoveCurrent();
    EXPECT_EQ(removed.get(), a);
    EXPECT_EQ(list.GetCurrent(), b);
    list.SetCurrent(c);
    // There is no job after c, so the one before it takes over. The assignment also destroys a,
    // whose pointer must not be used from here on.
    removed = list.RemoveCurrent();
    EXPECT_EQ(removed.get(), c);
    EXPECT_EQ(list.GetCurrent(), b);
    EXPECT_EQ(list.GetCount(), 1);
    // The removed job is still alive but no longer listed, so the request is ignored. The same
    // goes for index 1 below, as one job leaves 0 as the sole valid index.
    list.SetCurrent(removed.get());
    EXPECT_EQ(list.GetCurrent(), b);
    list.SetCurrentByIndex(1);
    EXPECT_EQ(list.GetCurrent(), b);
    // Unlike RemoveCurrent, this does empty the list and leaves no current job.
    list.DeleteAll();
    EXPECT_EQ(list.GetCurrent(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

// The backup holds copies: every setting, a record of its own with the
// record's contents, and which job was current; later changes to the list
// do not reach it, and the next copy replaces it.
TEST_F(JobListTest, TheBackupCopiesEveryJobWithItsSettings) {
    CJobList list;
    EXPECT_TRUE(list.CopyListToBackup());  // as the list is made: empty
    EXPECT_EQ(list.backup_count(), 0);
    // -1 stands for no current job, as index 0 would name one.
    EXPECT_EQ(list.backup_current(), -1);

    CJob* plain = list.Add(std::make_unique<CJob>());
    CJob* edited = list.Add(std::make_unique<CJob>());
    edited->SetBrightness(-20);
    edited->SetScanRect(600, 700, 4800, 5900);
    edited->SetRotation(12.5f);
    edited->SetHighlight(201, QChannel::kRed);
    edited->GetCurve(QChannel::kBlue).AddPoint(100, 140, TRUE);
    edited->SetJobPath("/elsewhere/");
    // Fills the job's scan record now, so that the test can tell a copied record from a newly made
    // one.
    edited->BuildScanJob(0);
    CJob* third = list.Add(std::make_unique<CJob>());
    third->SetScanMode(job_ids::kModeGrey);
    // Adding the third job made it current; going back to the middle one gives an index, 1, that
    // is neither the first nor the last.
    list.SetCurrent(edited);

    ASSERT_TRUE(list.CopyListToBackup());
    ASSERT_EQ(list.backup_count(), 3);
    EXPECT_EQ(list.backup_current(), 1);
    const CJob* sources[] = {plain, edited, third};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CJob* copy = list.backup_job(i);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, sources[i]);
        EXPECT_TRUE(copy->same_settings(*sources[i]));
        EXPECT_EQ(copy->GetFullPath(), sources[i]->GetFullPath());
        EXPECT_NE(copy->GetScanJob(), sources[i]->GetScanJob());
        // The copy must use its own record: a pointer copied from the source would dangle once the
        // list is emptied.
        EXPECT_EQ(copy->GetScanJob(), copy->own_scan_job());
    }
    const CJob* copy = list.backup_job(1);
    EXPECT_EQ(copy->GetBrightness(), -20);
    // A fresh curve has two points, so the one added above makes three.
    EXPECT_EQ(copy->GetCurve(QChannel::kBlue).GetCount(), 3);
    // The record as the edited job built it, not a fresh one.
    EXPECT_EQ(copy->GetScanJob()->RotationAngle, 12);
    EXPECT_EQ(copy->GetScanJob()->Highlight[QV_TONE_RED], edited->GetScanJob()->Highlight[QV_TONE_RED]);
    EXPECT_EQ(copy->GetScanJob()->Rect, edited->GetScanJob()->Rect);
    EXPECT_EQ(list.backup_job(3), nullptr);

    edited->SetBrightness(35);
    // Destroys the jobs the backup was made from; sources, plain, edited and third dangle after
    // this.
    list.DeleteAll();
    EXPECT_EQ(list.backup_count(), 3);
    EXPECT_EQ(list.backup_job(1)->GetBrightness(), -20);
    list.Add(std::make_unique<CJob>());
    ASSERT_TRUE(list.CopyListToBackup());
    // The three older copies are gone, not added to.
    EXPECT_EQ(list.backup_count(), 1);
    EXPECT_EQ(list.backup_current(), 0);
}

}  // namespace
}  // namespace jobs_test
