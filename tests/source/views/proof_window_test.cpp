// The proof window headless: the proof cut, turned and oriented from the
// preview (the orientations against Pillow), the window fitted around it,
// the buttons by mode, Enhance, rendering through the job's tones, Close,
// and the failures, each closing the window with nothing left behind.
#include "source/views/wnd_proof.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interfaces/image_library.h"
#include "interfaces/scan_job.h"
#include "pillow_oracle.h"
#include "platform/ui/window.h"
#include "platform/win/disk.h"
#include "proof_window_fixture.h"
#include "source/twain/text/text_ids.h"
#include "source/twain/widgets/tool_button.h"
#include "source/views/view_easy.h"

namespace views_test {
namespace {

using ProofWindow = ProofWindowTest;

// With no angle and no orientation given, the proof copies the frame's pixels straight from the
// preview, so neither a work folder nor a call to rotate_file is expected.
TEST_F(ProofWindow, AnUnturnedFrameIsAPlainCutWithNoWorkFile) {
    struct Case {
        const char* name;
        RECT frame;
        int x;  // the first preview pixel the proof shows
        int y;
        int width;
        int height;
    };
    // The frame is in units of 12 to a preview pixel. In the second case it runs from -36 to 36
    // across and -24 to 36 down, which is 72 x 60 units or 6 x 5 pixels. The start moves from (-3,
    // -2) to (0, 0) and the size stays 6 x 5: the cut is shifted into the preview, not trimmed.
    const Case cases[] = {
        {"inside", pixel_frame(3, 4, 7, 5), 3, 4, 7, 5},
        // Left of and above the preview's origin: cut from its first pixel.
        {"before the origin", RECT{-36, -24, 6 * 12 - 36, 5 * 12 - 24}, 0, 0, 6, 5},
    };
    int turns = 0;
    // A call here would be counted and would also make open fail, so a needless turn shows up
    // twice.
    links.rotate_file = [&](const std::string&, const std::string&, int, int, float, int) {
        ++turns;
        return FALSE;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(c.frame));
        ASSERT_NE(proof->proof_image(), nullptr);
        EXPECT_EQ(proof->proof_image()->GetPixelWidth(), c.width);
        EXPECT_EQ(proof->proof_image()->GetLines(), c.height);
        EXPECT_EQ(bytes_of(*proof->proof_image()), block_of(gradient, c.x, c.y, c.width, c.height));
        // This compares pointers: the output must be the very same object as the cut, not a second
        // buffer with equal pixels.
        EXPECT_EQ(proof->output_image(), proof->proof_image());
        // Counted inside the loop, so that a folder left by one case is reported under that case's
        // name.
        EXPECT_EQ(work_folders(), folders_before);
    }
    EXPECT_EQ(turns, 0);
    EXPECT_TRUE(box_texts().empty());
}

// Pillow transposes the same cut independently, and the proof must agree byte for byte. Checking
// the size alone would miss a turn in the wrong direction.
TEST_F(ProofWindow, EachOrientationMatchesPillowOnOddAndEvenFrames) {
    if (!image_test::pillow_available())
        GTEST_SKIP() << "Pillow is not installed";
    // Pillow's ROTATE names count counterclockwise, so 6872, paired with ROTATE_270, is a quarter
    // turn clockwise and 6874 is one counterclockwise. TRANSPOSE mirrors about the diagonal from
    // the top left, TRANSVERSE about the other one. 6871 is left out because it leaves the picture
    // as it is.
    const std::map<int, const char*> method = {
        {6872, "ROTATE_270"}, {6873, "ROTATE_180"}, {6874, "ROTATE_90"}, {6875, "FLIP_LEFT_RIGHT"},
        {6876, "FLIP_TOP_BOTTOM"}, {6877, "TRANSPOSE"}, {6878, "TRANSVERSE"},
    };
    struct Size {
        int width;
        int height;
    };
    // Odd and even sides, wider and taller, odd and even margins in the square.
    const Size sizes[] = {{7, 4}, {8, 5}, {6, 9}, {5, 8}, {6, 6}};
    const std::string scratch = views::proof_work_parent() + "pillow-proof.ppm";
    for (const Size& size : sizes) {
        // The origin (2, 3) must match the one given to pixel_frame below, or Pillow and the proof
        // would turn different pixels.
        const std::vector<uint8_t> cut = block_of(gradient, 2, 3, size.width, size.height);
        ASSERT_TRUE(image_test::write_pnm(scratch, size.width, size.height, 3, cut));
        for (const auto& [orientation, name] : method) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " " << name);
            std::vector<uint8_t> expected;
            ASSERT_TRUE(image_test::pillow_transpose(scratch, name, &expected));
            ASSERT_TRUE(open(pixel_frame(2, 3, size.width, size.height), 0.0f, orientation));
            const CImageBuffer& image = *proof->proof_image();
            // Quarter turns and the two diagonal mirrors exchange the sides, so a 7 x 4 cut
            // becomes 4 x 7. For the 6 x 6 frame the size cannot show this, and only the byte
            // comparison can.
            const bool swapped = orientation == 6872 || orientation == 6874 || orientation == 6877 ||
                                 orientation == 6878;
            EXPECT_EQ(image.GetPixelWidth(), swapped ? size.height : size.width);
            EXPECT_EQ(image.GetLines(), swapped ? size.width : size.height);
            EXPECT_EQ(bytes_of(image), expected);
        }
    }
    ::unlink(scratch.c_str());
    EXPECT_EQ(work_folders(), folders_before);
    EXPECT_TRUE(box_texts().empty());
}

// An angle takes another path than a plain cut: the larger bounds are cut and written to a work
// file, rotate_file turns that file, and the frame's size is then cut from the middle of the
// result.
TEST_F(ProofWindow, ATurnedFrameIsCutFromTheMiddleOfItsTurnedBounds) {
    // The turn itself is the file turn's; here it hands its source back
    // unturned, so the centre cut shows where it was taken.
    std::vector<std::string> turned;
    links.rotate_file = [&](const std::string& source, const std::string& target, int width, int height, float angle,
                            int orientation) {
        // All the arguments go into one string, so a single search can check file name, size,
        // angle and orientation. std::to_string writes a float with six decimals, hence 30.000000
        // below.
        turned.push_back(source + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                         std::to_string(angle) + " " + std::to_string(orientation));
        CImageBuffer image;
        EXPECT_TRUE(image.LoadFile(source.c_str(), nullptr));
        return views::write_work_file(image, target) ? TRUE : FALSE;
    };
    // The frame sits centred in the bounds: 7 + 3 = 10 across and 5 + 3 = 8 down. That is why a
    // centre cut of the unturned bounds gives back exactly the frame's own pixels.
    const RECT frame = pixel_frame(10, 8, 6, 4);
    const RECT bounds = pixel_frame(7, 5, 12, 10);
    ASSERT_TRUE(open(frame, 30.0f, 6871, &bounds));
    // Exactly one turn is expected, and the ASSERT also guards the use of turned[0] that follows.
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_NE(turned[0].find("alibuda.tmp 12x10 30.000000 6871"), std::string::npos) << turned[0];
    // Margins of (12 - 6) / 2 = 3 and (10 - 4) / 2 = 3 pixels.
    EXPECT_EQ(bytes_of(*proof->proof_image()), block_of(gradient, 10, 8, 6, 4));
    EXPECT_EQ(work_folders(), folders_before);
}

// When the two output percentages are not locked together, the larger one keeps its full side and
// the other side shrinks by their ratio: at 200 and 100 the height of 96 becomes 96 x 100 / 200 =
// 48. When locked, the frame's own 144 x 96 is kept. After a quarter turn the frame's height lies
// across, so it is the width shown that drops from 96 to 48.
TEST_F(ProofWindow, TheOutputSizeSetsTheProportionsShown) {
    struct Case {
        const char* name;
        float width;
        float height;
        int locked;
        int orientation;
        RECT want_area;
    };
    // A 12 x 8 pixel frame at 100 dpi: 144 x 96 units.
    const Case cases[] = {
        {"unlocked 200 % x 100 %", 200.0f, 100.0f, 0, 6871, {0, 0, 144, 48}},
        {"locked", 200.0f, 100.0f, 1, 6871, {0, 0, 144, 96}},
        // Quarter turned: the image is 8 x 12 and the 50 % goes across.
        {"unlocked, turned", 200.0f, 100.0f, 0, 6874, {0, 0, 48, 144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale has to be in the job before open, since the display area is read as soon as
        // open returns.
        job.GetScaleInfo().SetUnit(6).SetWidth(c.width).SetHeight(c.height).SetLocked(c.locked);
        ASSERT_TRUE(open(pixel_frame(2, 2, 12, 8), 0.0f, c.orientation));
        const RECT area = proof->display_area();
        EXPECT_EQ(area.right, c.want_area.right);
        EXPECT_EQ(area.bottom, c.want_area.bottom);
        // The picture is fitted to the screen, so its size in pixels differs from the area and
        // only the ratio can be compared: 3 for 144 x 48, 1.5 for 144 x 96 and a third for 48 x
        // 144.
        const RECT image = proof->image_rect();
        // The picture keeps the area's proportions within a pixel.
        EXPECT_NEAR(static_cast<double>(image.right - image.left) / (image.bottom - image.top),
                    static_cast<double>(area.right) / area.bottom, 0.02);
    }
}

TEST_F(ProofWindow, ATinyFrameGetsAWindowWideEnoughForItsButtons) {
    links.screen = SIZE{100, 60};  // a picture box of 80 x 48
    ASSERT_TRUE(open(pixel_frame(1, 1, 4, 4)));
    RECT window{};
    platform::GetWindowRect(proof->GetSafeHwnd(), &window);
    EXPECT_EQ(window.right - window.left, views::kProofMinimumWindowWidth);
    // The square frame is limited by the box's height, giving 48 x 48. With 25 pixels around it
    // the window would be 73 wide, less than the minimum. The spare width is split evenly, which
    // moves the picture right from its usual left margin of 10.
    const RECT image = proof->image_rect();
    const LONG width = image.right - image.left;
    EXPECT_EQ(width, 48);
    EXPECT_EQ(image.left, 10 + (views::kProofMinimumWindowWidth - (width + 25)) / 2);
    // The Enhance button stays where it was made.
    RECT enhance{};
    platform::GetWindowRect(proof->button(CWndProof::kEnhanceId)->GetSafeHwnd(), &enhance);
    proof->ScreenToClient(&enhance);
    EXPECT_EQ(enhance.left, 200);
}

// Only the Enhance button depends on full_control. The captions, the title and the place of the
// Close button must be the same in both modes.
TEST_F(ProofWindow, TheButtonsFollowTheModeAndTheirPlaces) {
    struct Case {
        const char* name;
        BOOL full_control;
        BOOL enhance_shown;
    };
    const Case cases[] = {{"full control", TRUE, TRUE}, {"another mode", FALSE, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag must be set before open, because it decides the visibility checked right after
        // it.
        control.full_control = c.full_control;
        ASSERT_TRUE(open(pixel_frame(0, 0, 30, 20)));
        EXPECT_EQ(proof->button(CWndProof::kEnhanceId)->IsWindowVisible(), c.enhance_shown);
        std::string caption;
        proof->button(CWndProof::kSaveAsId)->GetWindowText(caption);
        EXPECT_EQ(caption, text(text::kTextDlgButtonSave));
        proof->button(CWndProof::kCloseId)->GetWindowText(caption);
        EXPECT_EQ(caption, text(text::kTextButtonClose));
        std::string title;
        proof->GetWindowText(title);
        EXPECT_EQ(title, text(text::kTextProofWindow));
        RECT close{};
        platform::GetWindowRect(proof->button(CWndProof::kCloseId)->GetSafeHwnd(), &close);
        // GetWindowRect answers in screen coordinates, while the expected place is relative to the
        // proof's client area.
        proof->ScreenToClient(&close);
        EXPECT_EQ(close.left, 92);
        EXPECT_EQ(close.top, 6);
        EXPECT_EQ(close.right - close.left, 78);
        EXPECT_EQ(close.bottom - close.top, 26);
    }
}

TEST_F(ProofWindow, RenderingAppliesTheJobsTonesToItsOwnCopyAndRestoresThePreview) {
    std::vector<int> redraw_flags;
    std::vector<int> widths;
    // The record is inspected during the command because the window resets it afterwards. A
    // missing image is noted as -1, so it fails the width comparison instead of being
    // dereferenced.
    control.on_process = [&](ScanJob* record) {
        redraw_flags.push_back(record->RedrawFlag);
        widths.push_back(record->DisplayImage != nullptr ? record->DisplayImage->width : -1);
        EXPECT_EQ(record->FrameRect, nullptr);
    };
    ASSERT_TRUE(open(pixel_frame(3, 3, 9, 6)));
    EXPECT_EQ(control.commands, std::vector<int>{3});
    EXPECT_EQ(redraw_flags, std::vector<int>{0});
    // The tones run on the cut at its own 9 pixels of width, not on the enlarged picture in the
    // window. Comparing whole vectors also proves that processing ran just once.
    EXPECT_EQ(widths, std::vector<int>{9});
    // After rendering, the shared job record must no longer point at the window's image, and its
    // RedrawFlag must be 1 again for the preview.
    EXPECT_EQ(job.GetScanJob()->RedrawFlag, 1);
    EXPECT_EQ(job.GetScanJob()->DisplayImage, nullptr);
    EXPECT_EQ(control.reprocessed, std::vector<BOOL>{FALSE});
    // The picture shows inside a one-pixel frame.
    pump();
    const RECT image = proof->image_rect();
    HDC dc = platform::GetDC(proof->GetSafeHwnd());
    EXPECT_EQ(platform::GetPixel(dc, image.left - 1, image.top - 1), RGB(0, 0, 0));
    const Rgb first = gradient(3, 3);
    // Enlarging the cut must leave its first pixel in the top left corner: that is preview pixel
    // (3, 3), where the frame starts.
    EXPECT_EQ(platform::GetPixel(dc, image.left, image.top), RGB(first.r, first.g, first.b));
    platform::ReleaseDC(proof->GetSafeHwnd(), dc);
}

TEST_F(ProofWindow, EnhanceRedrawsOnlyAfterOk) {
    struct Case {
        const char* name;
        BOOL answer;
        bool new_picture;
    };
    const Case cases[] = {{"cancelled", FALSE, false}, {"ok", TRUE, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control.enhance_answer = c.answer;
        BOOL disabled_during = TRUE;
        // The state is sampled while the Enhance dialog is being answered, the only time the proof
        // window should be disabled.
        control.on_enhance = [&] { disabled_during = proof->IsWindowEnabled() ? FALSE : TRUE; };
        ASSERT_TRUE(open(pixel_frame(0, 0, 10, 10)));
        CImageBuffer* before = proof->displayed_image();
        // Opening has already rendered once, so a redraw is recognised by growth from this count
        // and not by a fixed number.
        const size_t renders = control.commands.size();
        proof->SendMessage(WM_COMMAND, CWndProof::kEnhanceId, 0);
        // The command reaches the control whether the answer is OK or cancel; only the redraw
        // depends on the answer.
        EXPECT_EQ(control.dispatched.back(), 6881u);
        EXPECT_TRUE(disabled_during);
        EXPECT_TRUE(proof->IsWindowEnabled());
        EXPECT_EQ(proof->displayed_image() != before, c.new_picture);
        EXPECT_EQ(control.commands.size() > renders, c.new_picture);
    }
}

TEST_F(ProofWindow, CloseByButtonOrWindowEnablesTheWindowsAndAsksToBeDeleted) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wparam;
    };
    const Case cases[] = {{"Close button", WM_COMMAND, CWndProof::kCloseId}, {"window closed", WM_CLOSE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(pixel_frame(0, 0, 10, 10)));
        // Opening also makes calls that are recorded. Clearing them lets the exact comparisons
        // below see only what closing adds.
        control.enables.clear();
        control.dispatched.clear();
        proof->SendMessage(c.message, c.wparam, 0);
        EXPECT_EQ(control.enables, std::vector<BOOL>{TRUE});
        EXPECT_EQ(control.dispatched, std::vector<UINT>{CWndProof::kClosedCommand});
        EXPECT_FALSE(proof->IsWindowVisible());
        // Closing drops the view at once, but the proof object lives on until its owner handles
        // kClosedCommand, so it can still be queried here.
        EXPECT_EQ(proof->view(), nullptr);
        // A second close asks nothing more.
        proof->SendMessage(WM_CLOSE, 0, 0);
        EXPECT_EQ(control.dispatched.size(), 1u);
    }
}

TEST_F(ProofWindow, AClickOnCloseClosesIt) {
    ASSERT_TRUE(open(pixel_frame(0, 0, 30, 20)));
    pump();
    RECT close{};
    platform::GetWindowRect(proof->button(CWndProof::kCloseId)->GetSafeHwnd(), &close);
    // The rectangle stays in screen coordinates, as an injected click needs. The first pump lets
    // the window settle before the click, and the second delivers it.
    platform::inject_left_click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    pump();
    EXPECT_TRUE(proof->closed());
    EXPECT_EQ(control.dispatched.back(), CWndProof::kClosedCommand);
}

// Reports 0 free bytes whatever the path, for the full disk test below.
uint64_t no_space(const std::string&) { return 0; }

TEST_F(ProofWindow, EachFailureTellsItsReasonAndClosesWithNothingLeft) {
    struct Case {
        const char* name;
        float degrees;
        int orientation;
        std::function<void(CWndProof::Links&)> arrange;
        std::vector<int> messages;
    };
    // The message lists are exact and in order. Without a turn, a cut that gets no memory gives
    // two messages, but with a turn only one. A rotate_file that returns FALSE gives none, and
    // neither does a 1 x 1 screen, which leaves no room for a picture.
    const Case cases[] = {
        {"no memory for the cut", 0.0f, 6871,
         [](CWndProof::Links& l) {
             l.memory.create_image = [](CImageBuffer&, const BufferFileHeader&, int*) { return false; };
         },
         {text::kTextMemoryLow, text::kTextImageInsufficent}},
        {"no memory for the turned cut", 20.0f, 6871,
         [](CWndProof::Links& l) {
             l.memory.create_image = [](CImageBuffer&, const BufferFileHeader&, int*) { return false; };
         },
         {text::kTextMemoryLow}},
        {"no line buffer", 0.0f, 6871,
         [](CWndProof::Links& l) { l.memory.line_buffer_available = [](size_t) { return false; }; },
         {text::kTextMemoryLow}},
        {"no line buffer for the orientation", 0.0f, 6874,
         [](CWndProof::Links& l) {
             // The counter is captured by value in a mutable lambda, so it lives on inside the
             // stored function after arrange returns; a reference would dangle. The first request
             // gives 1 < 2 and passes, the second gives 2 < 2 and fails, so the cut succeeds and
             // the orientation does not.
             int calls = 0;
             l.memory.line_buffer_available = [calls](size_t) mutable { return ++calls < 2; };
         },
         {text::kTextMemoryLow}},
        {"a failed rotation", 20.0f, 6871,
         [](CWndProof::Links& l) {
             l.rotate_file = [](const std::string&, const std::string&, int, int, float, int) { return FALSE; };
         },
         {}},
        {"a failed orientation", 0.0f, 6877,
         [](CWndProof::Links& l) {
             // A mirror without an angle goes through rotate_file too, so its failure must close
             // the window just as a failed rotation does.
             l.rotate_file = [](const std::string&, const std::string&, int, int, float, int) { return FALSE; };
         },
         {}},
        {"no display resolution", 0.0f, 6871, [](CWndProof::Links& l) { l.screen = SIZE{1, 1}; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::responder_clear();
        // Starting from default links keeps one case's failure from leaking into the next.
        links = CWndProof::Links{};
        c.arrange(links);
        const RECT frame = pixel_frame(5, 5, 10, 8);
        const RECT bounds = pixel_frame(3, 3, 14, 12);
        EXPECT_FALSE(open(frame, c.degrees, c.orientation, &bounds));
        std::vector<std::string> want;
        for (int id : c.messages)
            want.push_back(text(id));
        EXPECT_EQ(box_texts(), want);
        expect_closed_cleanly();
    }
}

// Both an angle and a mere orientation need a work file, so each must stop when the disk is full.
// The loop tries 15 degrees with 6871, then 0 degrees with 6873.
TEST_F(ProofWindow, AFullDiskStopsTheTurnAndLeavesNoWorkFile) {
    platform::set_free_space_provider(no_space);
    const RECT bounds = pixel_frame(3, 3, 14, 12);
    for (int orientation : {6871, 6873}) {
        SCOPED_TRACE(orientation);
        platform::responder_clear();
        EXPECT_FALSE(open(pixel_frame(5, 5, 10, 8), orientation == 6871 ? 15.0f : 0.0f, orientation, &bounds));
        EXPECT_EQ(box_texts(), std::vector<std::string>{text(text::kTextDiskLow)});
        expect_closed_cleanly();
    }
    // The provider is set outside the fixture and would otherwise stay in force for later tests.
    // The loop uses EXPECT, so a failed check still reaches this line.
    platform::set_free_space_provider(nullptr);
}

}  // namespace
}  // namespace views_test
