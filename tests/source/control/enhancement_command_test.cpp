// The control window's commands 6881 to 6886: each opens the enhancement
// dialog on its page with the preference for the preview, only over a
// preview image, and shows the job everywhere afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "open_control_window.h"
#include "platform/win/responder.h"
#include "recording_child_windows.h"
#include "recording_setting_dialogs.h"
#include "source/jobs/buffer_file.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// A 16 by 16 RGB image: three bytes a pixel give 48 bytes a line and 768 in all. A failed Create
// is noted with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
std::unique_ptr<CImageBuffer> small_preview() {
    BufferFileHeader header = buffer_file::empty_header();
    header.pixel_type = buffer_file::kRgb;
    header.bits_per_sample = 8;
    header.origin_unit = 1200;
    header.bytes_per_line = 3 * 16;
    header.lines = 16;
    header.x_dpi = 20;
    header.y_dpi = 20;
    auto image = std::make_unique<CImageBuffer>();
    EXPECT_TRUE(image->Create(header));
    return image;
}

class EnhancementCommands : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The test without an image looks up the warning's text, which needs the strings loaded.
        ASSERT_TRUE(CLocalizer().Load());
        Control().SetSettingDialogs(&m_dialogs);
        Control().SetChildWindows(m_windows.windows());
        platform::responder_clear();
    }
    void TearDown() override {
        // The dialogs and child windows given in SetUp are members of this fixture, so a window
        // that is still there must drop them before they are destroyed.
        if (GetControlWindow() != nullptr) {
            Control().SetSettingDialogs(nullptr);
            Control().SetChildWindows(ChildWindows{});
            // An empty image takes the place of the test's preview.
            Control().SwapPreviewImage(std::make_unique<CImageBuffer>());
        }
        platform::responder_clear();
        OpenControlWindow::TearDown();
    }

    RecordingSettingDialogs m_dialogs;
    RecordingChildWindows m_windows;
};

TEST_F(EnhancementCommands, EachCommandOpensItsPageWithThePreferenceAndOkKeepsTheBox) {
    Control().SwapPreviewImage(small_preview());
    // The rows depend on their order, since each starts from the preference the one before it
    // stored. Row 6882 ticks the box and cancels, so 0 stays; 6883 ticks it with OK and stores 1;
    // 6884 clears it but cancels, so 1 stays until 6885 stores 0.
    const struct {
        UINT command;
        int tab;
        int answer;
        int box_after;  // what the user left in the box
        int stored;     // the preference afterwards
    } cases[] = {
        {6881, 0, IDOK, 0, 0},     {6882, 0, IDCANCEL, 1, 0}, {6883, 1, IDOK, 1, 1},
        {6884, 4, IDCANCEL, 0, 1}, {6885, 3, IDOK, 0, 0},     {6886, 2, IDOK, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // Read before the command runs, because the dialog must be given the old preference and an
        // OK replaces it.
        const int before = Control().GetApplyToPreview();
        // The box is changed for IDCANCEL as well, which is what shows that a cancelled dialog's
        // edits are dropped.
        m_dialogs.enhancement.Answer(c.answer, [&](EnhancementDialogValues& v) { v.apply_to_preview = c.box_after; });
        // Emptied for each row, so that the RefreshJob found below comes from this command and not
        // from an earlier one.
        m_windows.log.clear();
        EXPECT_EQ(Control().DispatchCommand(c.command), c.answer == IDOK ? 1 : 0);
        // Fatal, because back() on an empty vector is undefined.
        ASSERT_FALSE(m_dialogs.enhancement.given.empty());
        EXPECT_EQ(m_dialogs.enhancement.given.back().first_tab, c.tab);
        EXPECT_EQ(m_dialogs.enhancement.given.back().apply_to_preview, before);
        EXPECT_EQ(Control().GetApplyToPreview(), c.stored);
        // Whatever the answer, the job's item shows what the job holds now.
        EXPECT_NE(std::find(m_windows.log.begin(), m_windows.log.end(), "RefreshJob"), m_windows.log.end());
    }
}

TEST_F(EnhancementCommands, WithoutAPreviewImageOnlyTheWarningShows) {
    for (UINT command = 6881; command <= 6886; ++command) {
        SCOPED_TRACE(command);
        // Drops the box of the previous command, so that exactly one is expected each time round.
        platform::responder_clear();
        EXPECT_EQ(Control().DispatchCommand(command), 0);
        // This list is not cleared in the loop, so it also shows that none of the earlier commands
        // opened the dialog.
        EXPECT_TRUE(m_dialogs.enhancement.given.empty());
        const auto boxes = responder_records(platform::responder_kind::kMessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        std::string expected;
        // Taken from the loaded strings, so the test holds whatever the wording of the warning is.
        ASSERT_TRUE(CLocalizer().Lookup(text::kTextErrorNoImage, expected));
        EXPECT_EQ(boxes[0].text, expected);
    }
}

}  // namespace
}  // namespace twain_test
