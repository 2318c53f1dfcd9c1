// Film frames through the control window: while the source is open the
// detection reads the window's preview image and job list and asks the
// engine binding's frame finder about the binding's raw preview file.
#include "fake_engine.h"
#include "source/control/ventora_control.h"
#include "source/jobs/film_frames.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

// Opens the source on a fake engine, gives the control window a small preview image and runs
// DetectFrames, to check how frames found in preview pixels become scan jobs. The fakes are
// registered before the source loads, and a test scripts its frames before detection runs. One
// test swaps in an engine module with a single entry, another unloads the source first.
class ControlFrames : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
    }
    void OpenWithPreviewAt(int dpi) {
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        BufferFileHeader header = buffer_file::empty_header();
        header.pixel_type = buffer_file::kRgb;
        header.bits_per_sample = 8;
        header.bytes_per_line = 30;
        header.lines = 7;
        header.x_dpi = header.y_dpi = dpi;
        ASSERT_TRUE(Control().GetPreviewImage()->Create(header));
    }
    QVgVentoraControl& Control() { return *GetControlWindow(); }
};

TEST_F(ControlFrames, TheBindingsFinderOnItsPreviewFileMakesTheJobs) {
    fake_preview_script().frames = {FrameEntry{0, 0, 10, 20, 110, 220}, FrameEntry{0, 0, 150, 30, 260, 240}};
    OpenWithPreviewAt(100);
    ASSERT_EQ(DetectFrames(holder_types::kStripHolder), 1);
    const FakePreviewLog log = fake_preview_log();
    ASSERT_EQ(log.frame_holders, std::vector<int32_t>{holder_types::kStripHolder});
    EXPECT_EQ(log.frame_files[0], m_folder->user_path() + "QVgPreview");
    CJobList& list = *Control().GetJobList();
    // An opened source starts with one job, so two frames leaving two jobs means the first job was
    // replaced, not kept beside them. The 1 returned above is therefore no frame count.
    ASSERT_EQ(list.GetCount(), 2);
    // Scan rectangles count 1200 to the inch. At 100 dpi a preview pixel is 1200 / 100 = 12 units,
    // so 10, 20, 110, 220 becomes 120, 240, 1320, 2640.
    const RECT first = list.GetJob(0)->GetScanRect();
    EXPECT_EQ(first.left, 120);
    EXPECT_EQ(first.top, 240);
    EXPECT_EQ(first.right, 1320);
    EXPECT_EQ(first.bottom, 2640);
    EXPECT_EQ(Control().GetCurrentJob(), list.GetJob(1));
}

TEST_F(ControlFrames, AnEngineWithoutTheFinderFindsNothing) {
    // The module offers its initialisation entry alone, so the source still opens but has no
    // finder to call.
    std::vector<platform::FakeEntry> entries{{"QVeInitEngine", reinterpret_cast<void*>(+[]() -> int32_t { return 0; })}};
    platform::register_fake_module("QVEngine", entries);
    OpenWithPreviewAt(100);
    CJob* current = Control().GetCurrentJob();
    EXPECT_EQ(DetectFrames(holder_types::kSlideTray), 0);
    EXPECT_EQ(Control().GetJobList()->GetCount(), 1);
    EXPECT_EQ(Control().GetCurrentJob(), current);
}

TEST_F(ControlFrames, AClosedSourceLeavesNoLinksBehind) {
    fake_preview_script().frames = {FrameEntry{0, 0, 1, 2, 3, 4}};
    OpenWithPreviewAt(100);
    Unload();
    EXPECT_EQ(DetectFrames(holder_types::kSlideTray), 0);
    EXPECT_TRUE(fake_preview_log().frame_holders.empty());
}

}  // namespace
}  // namespace twain_test
