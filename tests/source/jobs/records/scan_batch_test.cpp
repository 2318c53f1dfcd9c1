// Building the batch of a scan: the scanning order, the merged item, and
// the size checks with the messages they name.
#include "source/jobs/scan_queue.h"

#include <gtest/gtest.h>

#include "fake_engine.h"
#include "platform/win/responder.h"
#include "source/jobs/job_list.h"
#include "source/twain/text/text_ids.h"

namespace jobs_test {
namespace {

class ScanBatchTest : public JobsFixture {
protected:
    CJob* AddJob(CJobList& list, int top, bool to_file) {
        CJob* job = list.Add(std::make_unique<CJob>());
        job->SetScanRect(1200, top, 3600, top + 1200);
        job->SetScanToFile(to_file ? 1 : 0);
        return job;
    }
    // Builds the batch; a refusal must name its message.
    int Build(CScanQueue& queue, CJobList& list) {
        m_refusal = -1;
        const int built = queue.BuildBatch(list, &m_refusal);
        EXPECT_EQ(m_refusal == 0, built == 1);
        return built;
    }
    std::vector<int> Tops(const CScanQueue& queue) {
        std::vector<int> tops;
        for (int i = 0; i < queue.GetCount(); ++i)
            tops.push_back(queue.GetItem(i)->GetScanRect().top);
        return tops;
    }

    int m_refusal = -1;
};

TEST_F(ScanBatchTest, MultiFrameBatchSortsFilesFirstThenTopToBottom) {
    ScannerCapabilities caps = make_capabilities("Lumora 525");
    caps.InquiryByte36 = 0x20;
    ASSERT_TRUE(OpenScanner(caps));
    m_environment.scan_type = 6971;
    CJobList list;
    AddJob(list, 3000, false);
    AddJob(list, 1000, false);
    AddJob(list, 2000, true);
    CScanQueue queue;
    ASSERT_EQ(Build(queue, list), 1);
    EXPECT_EQ(Tops(queue), (std::vector<int>{2000, 1000, 3000}));
    EXPECT_EQ(queue.GetCurrentItem(), queue.GetItem(0));
    EXPECT_EQ(queue.GetItem(0)->GetSourceJob(), list.GetJob(2));
    EXPECT_EQ(queue.GetItem(0)->GetStatus(), 21014);
    EXPECT_TRUE(warning_texts().empty());
}

TEST_F(ScanBatchTest, PlainBatchKeepsListOrderBehindTheFileJobs) {
    CJobList list;
    AddJob(list, 3000, false);
    AddJob(list, 1000, true);
    AddJob(list, 2000, false);
    AddJob(list, 500, true);
    CScanQueue queue;
    ASSERT_EQ(Build(queue, list), 1);
    EXPECT_EQ(Tops(queue), (std::vector<int>{1000, 500, 3000, 2000}));
}

TEST_F(ScanBatchTest, SortIsStableAndComparesByKey) {
    CJob a, b;
    a.SetScanToFile(1);
    EXPECT_EQ(CompareOutputOrder(&a, &b), -1);
    EXPECT_EQ(CompareOutputOrder(&b, &a), 1);
    b.SetScanToFile(1);
    EXPECT_EQ(CompareOutputOrder(&a, &b), 0);
    b.SetScanRect(0, 100, 10, 200);
    EXPECT_EQ(CompareBatchOrder(&a, &b), 1);
    CJob* jobs[] = {&a, &b};
    SortJobPointers(jobs, 2, CompareOutputOrder);
    EXPECT_EQ(jobs[0], &a);
    SortJobPointers(jobs, 2, CompareBatchOrder);
    EXPECT_EQ(jobs[0], &b);
}

TEST_F(ScanBatchTest, MergedBatchPutsOneItemOfItsOwnInFront) {
    ASSERT_TRUE(OpenScanner(make_capabilities("Lumora 525", 12)));
    m_environment.scan_type = 6971;
    CJobList list;
    CJob* grey = AddJob(list, 1000, false);
    grey->SetScanMode(32830);
    grey->SetResolutionId(6299);  // 300 dpi
    CJob* film = AddJob(list, 5000, false);
    film->SetOriginal(32813);
    film->SetResolutionId(6300);  // 200 dpi
    film->SetScanRect(4000, 5000, 6000, 6000);
    CScaleInfo tall;
    tall.SetLocked(0).SetWidth(100.0f).SetHeight(300.0f);
    film->SetScale(tall);  // 600 dpi of output height
    CScanQueue queue;
    ASSERT_EQ(Build(queue, list), 1);
    ASSERT_EQ(queue.GetCount(), 3);
    CScanQueueItem* merged = queue.GetItem(0);
    EXPECT_EQ(queue.GetCurrentItem(), merged);
    EXPECT_EQ(merged->GetSourceJob(), nullptr);
    EXPECT_NE(merged->GetScanJob(), film->GetScanJob());
    EXPECT_NE(merged->GetScanJob(), grey->GetScanJob());
    EXPECT_EQ(merged->GetScanMode(), 32826);
    // The union of both frames, clipped to the area of the merged item's
    // original (the last item's: film).
    const RECT frame = merged->GetScanRect();
    EXPECT_EQ(frame.left, 3060);
    EXPECT_EQ(frame.top, 1000);
    EXPECT_EQ(frame.right, 6000);
    EXPECT_EQ(frame.bottom, 6000);
    // x 300, y 600: the resolution is the smaller, the width stretched.
    EXPECT_EQ(merged->GetResolutionDpi(), 300);
    EXPECT_FLOAT_EQ(merged->GetScaleInfo().GetHeight(), 200.0f);
    EXPECT_FLOAT_EQ(merged->GetScaleInfo().GetWidth(), 100.0f);
    EXPECT_EQ(merged->GetJobName(TRUE), "Tessaro2.tif");
    EXPECT_EQ(queue.GetItem(2)->GetOriginal(), 32811);
    EXPECT_EQ(queue.GetItem(2)->GetLensControl(), 32799);
    EXPECT_EQ(film->GetOriginal(), 32813);
}

TEST_F(ScanBatchTest, OperatorModesSwitchOffDeepSamplesAndFilters) {
    const struct { int mode; int scan_mode; int job_more_bits; int item_filter; } cases[] = {
        {6942, 32826, 1, 32846}, {6942, 32829, 0, 32846}, {6940, 32829, 1, 32846},
        {6941, 32826, 0, 32844}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        m_environment.operator_type = c.mode;
        CJobList list;
        CJob* job = AddJob(list, 1000, false);
        job->SetScanMode(c.scan_mode);
        job->SetMoreBits(1);
        CScanQueue queue;
        ASSERT_EQ(Build(queue, list), 1);
        EXPECT_EQ(job->GetMoreBits(), c.job_more_bits);
        EXPECT_EQ(queue.GetItem(0)->GetFilterId(), c.item_filter);
        EXPECT_EQ(job->GetFilterId(), 32846);
    }
}

TEST_F(ScanBatchTest, ChecksStopAtTheFirstItemThatCannotBeScanned) {
    struct Case {
        const char* what;
        int mode;
        RECT frame;
        int resolution_id;
        int preview_dpi;
        int pixels_wide;  // a pixel output size when non-zero
        int text_id;
    };
    const Case cases[] = {
        {"9 x 100 pixels", 32828, {0, 0, 108, 1200}, 6302, 100, 0, text::kTextMsgScanAreaTooSmall},
        {"10 x 10 pixels", 32828, {0, 0, 120, 120}, 6302, 100, 0, 0},
        {"line art 31 wide", 32831, {0, 0, 372, 1200}, 6302, 100, 0, text::kTextMsgScanAreaTooSmall},
        {"line art 32 x 32", 32831, {0, 0, 384, 384}, 6302, 100, 0, 0},
        {"empty frame", 32828, {100, 100, 100, 900}, 6302, 100, 0, text::kTextMsgScanAreaTooSmall},
        {"65544 bytes a line", 32828, {0, 0, 21848, 1200}, 6292, 1200, 0, text::kTextMsgWidthOutOfRange},
        {"65532 bytes a line", 32828, {0, 0, 21844, 1200}, 6292, 1200, 0, 0},
        {"30001 pixels wide", 32830, {0, 0, 1200, 1200}, 6302, 100, 30001, text::kTextMsgWidthOutOfRange},
        {"30001 pixels high", 32830, {0, 0, 1200, 360012}, 6302, 100, 0, text::kTextMsgHeightOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::responder_clear();
        m_environment.preview_dpi = c.preview_dpi;
        CJobList list;
        CJob* good = AddJob(list, 100, false);
        CJob* bad = list.Add(std::make_unique<CJob>());
        ASSERT_EQ(bad->SetScanMode(c.mode), 1);
        bad->SetScanRect(c.frame.left, c.frame.top, c.frame.right, c.frame.bottom);
        bad->SetResolutionId(c.resolution_id);
        if (c.pixels_wide != 0) {
            CScaleInfo pixels;
            pixels.SetUnit(5).SetWidth(static_cast<float>(c.pixels_wide)).SetHeight(100.0f);
            bad->SetScale(pixels);
        }
        list.SetCurrent(good);
        CScanQueue queue;
        const int built = Build(queue, list);
        EXPECT_TRUE(warning_texts().empty());  // the caller shows the refusal
        if (c.text_id == 0) {
            EXPECT_EQ(built, 1);
            EXPECT_EQ(queue.GetCount(), 2);
            continue;
        }
        EXPECT_EQ(built, 0);
        EXPECT_EQ(m_refusal, c.text_id);
        EXPECT_EQ(queue.GetCount(), 0);
        EXPECT_EQ(list.GetCurrent(), bad);
    }
}

}  // namespace
}  // namespace jobs_test
