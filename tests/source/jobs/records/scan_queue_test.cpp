// The scan queue's order and current item, bit depths, clearing with its
// work files, and the ownership of items and their records.
#include "source/jobs/scan_queue.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "fake_engine.h"

namespace jobs_test {
namespace {

class ScanQueueTest : public JobsFixture {
protected:
    bool Exists(const std::string& name) {
        struct stat info;
        return ::stat((m_folder->user_path() + name).c_str(), &info) == 0;
    }
};

TEST_F(ScanQueueTest, AddingMakesTheItemCurrentAtEitherEnd) {
    CScanQueue queue;
    EXPECT_EQ(queue.GetLinesLeft(), 0);
    EXPECT_FALSE(queue.IsCancelled());
    auto first = std::make_unique<CScanQueueItem>();
    CScanQueueItem* a = first.get();
    EXPECT_EQ(queue.Add(std::move(first)), 1);
    auto second = std::make_unique<CScanQueueItem>();
    CScanQueueItem* b = second.get();
    queue.Add(std::move(second));
    auto front = std::make_unique<CScanQueueItem>();
    CScanQueueItem* c = front.get();
    queue.Add(std::move(front), TRUE);
    EXPECT_EQ(queue.GetCurrentItem(), c);
    EXPECT_EQ(queue.GetItem(0), c);
    EXPECT_EQ(queue.GetItem(1), a);
    EXPECT_EQ(queue.GetItem(2), b);
    EXPECT_EQ(queue.SetCurrentItem(a), c);
    CScanQueueItem stranger;
    EXPECT_EQ(queue.SetCurrentItem(&stranger), nullptr);
    EXPECT_EQ(queue.GetCurrentItem(), a);
    EXPECT_FALSE(queue.Contains(&stranger));
}

TEST_F(ScanQueueTest, BitsOfTheCurrentItem) {
    const struct { int mode; int more_bits; int sample; int pixel; } cases[] = {
        {32831, 0, 1, 1}, {32826, 1, 16, 48}, {32828, 0, 8, 24}, {32827, 0, 8, 32},
        {6247, 0, 8, 8},  {32829, 0, 8, 24},  {32830, 1, 16, 16}, {32827, 1, 8, 32}};
    for (const auto& c : cases) {
        CScanQueue queue;
        auto item = std::make_unique<CScanQueueItem>();
        item->SetScanMode(c.mode);
        item->SetMoreBits(c.more_bits);
        queue.Add(std::move(item));
        EXPECT_EQ(queue.GetBitsPerSample(), c.sample) << c.mode;
        EXPECT_EQ(queue.GetBitsPerPixel(), c.pixel) << c.mode;
    }
}

TEST_F(ScanQueueTest, ClearEmptiesForgetsTheCurrentItemAndDeletesTheWorkFiles) {
    for (const char* name : {"alibuda.tmp", "nelotmp.tmp", "QIPM.TIF"})
        ASSERT_TRUE(m_folder->write_user_file(name, "x"));
    CScanQueue queue;
    queue.Clear();
    EXPECT_FALSE(Exists("alibuda.tmp"));
    EXPECT_FALSE(Exists("nelotmp.tmp"));
    EXPECT_FALSE(Exists("QIPM.TIF"));
    auto item = std::make_unique<CScanQueueItem>();
    CScanQueueItem* raw = item.get();
    queue.Add(std::move(item));
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_FALSE(queue.Contains(raw));
    EXPECT_EQ(queue.GetCurrentItem(), nullptr);
    EXPECT_EQ(queue.GetBitsPerSample(), 8);
}

TEST_F(ScanQueueTest, ItemsClearedDuringAnEngineRunLiveUntilItEnds) {
    CScanQueue queue;
    queue.Add(std::make_unique<CScanQueueItem>());
    queue.Add(std::make_unique<CScanQueueItem>());
    queue.begin_engine_run();
    queue.Clear();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.retired_count(), 2);
    queue.end_engine_run();
    EXPECT_EQ(queue.retired_count(), 0);
}

TEST_F(ScanQueueTest, ItemOwnsACopyOfTheJobRecordAndSharesItsBlocks) {
    CJob job;
    char preview_path[] = "preview.raw";
    job.GetScanJob()->RawFilePath = preview_path;
    job.SetBrightness(15);
    job.BuildScanJob(0);
    auto item = std::make_unique<CScanQueueItem>(&job);
    EXPECT_EQ(item->GetSourceJob(), &job);
    EXPECT_NE(item->GetScanJob(), job.GetScanJob());
    EXPECT_EQ(item->GetScanJob()->RawFilePath, preview_path);
    EXPECT_EQ(item->GetBrightness(), 15);
    EXPECT_TRUE(item->same_settings(job));

    item->SetRotation(33.0f);
    item->SetScanMode(32830);
    item->BuildScanJob(0);
    EXPECT_EQ(job.GetScanJob()->RotationAngle, 0);
    EXPECT_EQ(job.GetScanJob()->ImageKind, QV_IMAGE_COLOR);
    EXPECT_EQ(item->GetScanJob()->ImageKind, QV_IMAGE_GREY);

    CScanQueueItem copy(*item);
    EXPECT_EQ(copy.GetSourceJob(), &job);
    EXPECT_NE(copy.GetScanJob(), item->GetScanJob());
    EXPECT_EQ(copy.GetScanJob()->RotationAngle, 33);

    ScanJob* job_record = job.GetScanJob();
    item.reset();
    EXPECT_EQ(job.GetScanJob(), job_record);
    job.BuildScanJob(0);
    EXPECT_EQ(job_record->RawFilePath, preview_path);
}

}  // namespace
}  // namespace jobs_test
