// Film frames into jobs: a recorded frame list becomes one job per frame
// with the current job's settings and the frame in 1/1200 inch, rounded and
// clamped to the area. The control window's own links, through its engine
// binding, are tested with the data source (control_frames_test.cpp).
#include "source/jobs/film_frames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/jobs/job_context.h"
#include "source/jobs/job_list.h"
#include "source/jobs/scanner_model.h"

namespace image_test {
namespace {

// What the recorded frame finder will answer, and what it was asked. The count can be set apart
// from the frames, to report none, a negative number or more than were written.
struct RecordedFinder {
    std::vector<FrameEntry> frames;
    std::optional<int16_t> count;  // the number of frames unless set
    int holder = 0;
    int calls = 0;
};
// Shared by all tests of this file, so SetUp replaces it with a fresh one each time.
RecordedFinder g_finder;

void recorded_frame_list(int32_t holder_type, FrameEntry* frames, int16_t* count) {
    ++g_finder.calls;
    g_finder.holder = holder_type;
    // Writes no more entries than the caller's array holds, even when the reported count is
    // larger.
    const size_t n = std::min<size_t>(g_finder.frames.size(), QV_FRAME_ENTRY_CAPACITY);
    for (size_t i = 0; i < n; ++i)
        frames[i] = g_finder.frames[i];
    *count = g_finder.count.value_or(static_cast<int16_t>(n));
}

// The edges are pixels of the preview; the two leading fields stay 0.
FrameEntry frame(int left, int top, int right, int bottom) { return FrameEntry{0, 0, left, top, right, bottom}; }

// The control window's part, with the recorded frame list as the finder.
class TestLinks : public FrameDetectionLinks {
public:
    // Both getters hand out pointers to members, so this object has to stay alive while it is
    // registered as the links.
    const CImageBuffer* GetPreviewImage() override { return &preview; }
    CJobList* GetJobList() override { return &list; }
    void GenerateScanFrameList(int holderType, FrameEntry* entries, int16_t* count) override {
        recorded_frame_list(holderType, entries, count);
    }
    CImageBuffer preview;
    CJobList list;
};

class FilmFramesTest : public ImageFixture {
protected:
    // The base class goes first, as its folder is used right after. The scanner state is reset
    // before the capabilities are filled in, and the links must exist before SetPreviewDpi writes
    // into their preview.
    void SetUp() override {
        ImageFixture::SetUp();
        ::setenv("XDG_DOCUMENTS_DIR", m_folder->path().c_str(), 1);
        jobs::set_environment_override(&m_environment);
        CScannerModel::reset_state();
        ScannerCapabilities& caps = CScannerModel::state().capabilities;
        // Widths and lengths are in 1/100 inch, so 850 × 12 = 10200. The left edge of the film
        // area is already in 1/1200 inch, as the lens case below shows by adding 3060 unchanged.
        caps.FlatbedWidth = 850;    // 10200 in 1/1200 inch
        caps.FlatbedLength = 1170;  // 14040
        caps.TransparencyLeft = 3060;
        caps.TransparencyTop = 600;
        caps.TransparencyWidth = 300;
        caps.TransparencyLength = 900;
        g_finder = RecordedFinder{};
        m_links = std::make_unique<TestLinks>();
        SetPreviewDpi(100, 100);
        SetFrameDetectionLinks(m_links.get());
    }
    void TearDown() override {
        // Unregistered before the links are destroyed, so no pointer to a dead object remains.
        SetFrameDetectionLinks(nullptr);
        m_links.reset();
        CScannerModel::reset_state();
        jobs::set_environment_override(nullptr);
        ::unsetenv("XDG_DOCUMENTS_DIR");
        ImageFixture::TearDown();
    }
    void SetPreviewDpi(int x_dpi, int y_dpi) {
        // The preview is only 4 × 3 pixels while the frames reach far beyond it. Edges are held to
        // the scan area and not to the preview, so only its resolution matters here.
        ASSERT_TRUE(m_links->preview.Create(make_header(buffer_file::kRgb, 8, 4, 3, x_dpi, y_dpi)));
    }
    CJob* AddCurrentJob() {
        // The list owns the job and makes it the current one. The returned pointer is borrowed and
        // ends with the job, for example at DeleteAll.
        CJob* job = m_links->list.Add(std::make_unique<CJob>());
        // The values differ from what detection sets, so the tests can tell them apart: the
        // brightness has to be carried over, while rotation, flip and scan rectangle have to be
        // replaced.
        job->SetBrightness(-20);
        job->SetRotation(15.0f);
        job->UpdateFlipRotate(6874);
        job->SetScanRect(1200, 1200, 2400, 2400);
        return job;
    }
    // Each job's frame as left, top, right, bottom.
    std::vector<std::vector<int>> Frames() const {
        std::vector<std::vector<int>> rects;
        for (int i = 0; i < m_links->list.GetCount(); ++i) {
            const RECT r = m_links->list.GetJob(i)->GetScanRect();
            rects.push_back({r.left, r.top, r.right, r.bottom});
        }
        return rects;
    }

    jobs::JobEnvironment m_environment;
    std::unique_ptr<TestLinks> m_links;
};

TEST_F(FilmFramesTest, ARecordedFrameListBecomesOneJobPerFrame) {
    CJob* current = AddCurrentJob();
    const std::string name = current->GetJobName(TRUE);
    EXPECT_EQ(name, "Tessaro0.tif");
    // The third frame leaves the bed on purpose: 900 × 12 = 10800 and 1500 × 12 = 18000 are held
    // to 10199 and 14039, the last positions inside 10200 × 14040.
    g_finder.frames = {frame(10, 20, 110, 220), frame(150, 30, 260, 240), frame(700, 1100, 900, 1500)};
    ASSERT_EQ(DetectFrames(holder_types::kStripHolder), 1);

    EXPECT_EQ(g_finder.holder, 3);
    // Three jobs and not four: the job that supplied the settings does not stay behind as an extra
    // one.
    ASSERT_EQ(m_links->list.GetCount(), 3);
    // 100 dpi: × 12; the last frame reaches past the 10200 × 14040 bed.
    const std::vector<std::vector<int>> expected = {
        {120, 240, 1320, 2640}, {1800, 360, 3120, 2880}, {8400, 13200, 10199, 14039}};
    EXPECT_EQ(Frames(), expected);
    const char* names[] = {"Tessaro0.tif", "Tessaro1.tif", "Tessaro2.tif"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        CJob* job = m_links->list.GetJob(i);
        EXPECT_EQ(job->GetJobName(TRUE), names[i]);
        EXPECT_EQ(job->GetBrightness(), -20);
        // The rotation of 15 and the flip 6874 set by AddCurrentJob belong to the old frame and
        // are put back, while the brightness above is kept.
        EXPECT_EQ(job->GetRotation(), 0.0f);
        EXPECT_EQ(job->GetFlipRotateId(), 6871);
        // Each job works on a record of its own.
        EXPECT_EQ(job->GetScanJob(), job->own_scan_job());
        // The records are separate, but the orientation code must be the same in all of them.
        EXPECT_EQ(job->GetScanJob()->OrientationCode, m_links->list.GetJob(0)->GetScanJob()->OrientationCode);
    }
    // The job of the last frame ends up as the current one.
    EXPECT_EQ(m_links->list.GetCurrent(), m_links->list.GetJob(2));
}

TEST_F(FilmFramesTest, EdgesAreRoundedHalfUpAndClampedToTheArea) {
    struct Case {
        const char* what;
        int x_dpi;
        int y_dpi;
        FrameEntry entry;
        BOOL lens_forced;
        std::vector<int> expected;
    };
    // In the inverted case the left edge -5 becomes -60 and is held to 0, and the right edge
    // follows it. The top 2000 becomes 24000 and is held to 14039, while the bottom is a plain 10
    // × 12 = 120, above the top. A resolution of 65636 counts as its low 16 bits, 100. The lens
    // offset applies to left and right only: 120 + 3060 = 3180, while the top stays 240.
    const Case cases[] = {
        // 3 × 1200 / 250 = 14.4, 1 × 1200 / 160 = 7.5, 5 → 24, 3 → 22.5.
        {"rounding", 250, 160, frame(3, 1, 5, 3), FALSE, {14, 8, 24, 23}},
        // A right edge left of the left edge becomes the left edge; the
        // bottom is only held to the area.
        {"inverted", 100, 100, frame(-5, 2000, -10, 10), FALSE, {0, 14039, 0, 120}},
        {"resolution in 16 bits", 65536 + 100, 100, frame(10, 20, 110, 220), FALSE, {120, 240, 1320, 2640}},
        // The high-resolution lens moves the frame by the film area's left edge.
        {"lens forced", 100, 100, frame(10, 20, 110, 220), TRUE, {3180, 240, 4380, 2640}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the jobs of the previous case would appear in Frames as well.
        m_links->list.DeleteAll();
        CJob* current = AddCurrentJob();
        // Detection takes the lens from the current job, so it has to be set before DetectFrames
        // runs.
        current->SetLensControl(c.lens_forced ? job_ids::kLensHighRes : job_ids::kLensAuto);
        SetPreviewDpi(c.x_dpi, c.y_dpi);
        g_finder.frames = {c.entry};
        ASSERT_EQ(DetectFrames(holder_types::kSlideTray), 1);
        EXPECT_EQ(Frames(), std::vector<std::vector<int>>{c.expected});
    }
}

TEST_F(FilmFramesTest, NoFrameChangesNothing) {
    CJob* a = AddCurrentJob();
    CJob* b = AddCurrentJob();
    struct Case {
        const char* what;
        std::optional<int16_t> count;
        int x_dpi;
    };
    // The finder writes a frame in all three cases. In the first two the reported count overrides
    // it; in the third the count is a true 1, so only the zero resolution, by which edges would be
    // divided, can be the reason to stop.
    const Case cases[] = {
        {"none found", 0, 100},
        {"a negative count", -3, 100},
        {"a preview without resolution", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_finder.frames = {frame(1, 2, 3, 4)};
        g_finder.count = c.count;
        SetPreviewDpi(c.x_dpi, 100);
        EXPECT_EQ(DetectFrames(holder_types::kFrameHolder), 0);
        ASSERT_EQ(m_links->list.GetCount(), 2);
        // Comparing pointers shows that the old jobs are still the same objects, not equal copies.
        EXPECT_EQ(m_links->list.GetJob(0), a);
        EXPECT_EQ(m_links->list.GetCurrent(), b);
        EXPECT_EQ(b->GetRotation(), 15.0f);
    }
}

TEST_F(FilmFramesTest, AtMostThirtyTwoFramesAreTaken) {
    AddCurrentJob();
    for (int i = 0; i < 40; ++i)
        g_finder.frames.push_back(frame(i, i, i + 10, i + 10));
    // Reports all 40, whatever number the finder could write into the array, so the limit has to
    // be applied to the count as well.
    g_finder.count = 40;
    ASSERT_EQ(DetectFrames(holder_types::kNegativeHolder), 1);
    EXPECT_EQ(m_links->list.GetCount(), 32);
    // The last job taken is frame 31 with its left edge at 372, so the first 32 frames are used in
    // their order.
    EXPECT_EQ(m_links->list.GetJob(31)->GetScanRect().left, 31 * 12);
}

TEST_F(FilmFramesTest, WithoutLinksNothingIsDetected) {
    AddCurrentJob();
    g_finder.frames = {frame(1, 2, 3, 4)};
    SetFrameDetectionLinks(nullptr);
    EXPECT_EQ(DetectFrames(holder_types::kSlideTray), 0);
    // The finder is not even called, so the zero above comes from the missing links and not from
    // an empty answer.
    EXPECT_EQ(g_finder.calls, 0);
}

}  // namespace
}  // namespace image_test
