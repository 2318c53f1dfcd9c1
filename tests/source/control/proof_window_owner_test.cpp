// The proof window as the control window owns it: Proof opens it over the
// disabled windows, and Close (button or window) enables them again and has
// the control window delete it 50 ms later, on the manual clock.
#include <gtest/gtest.h>

#include "enabled_control_window.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "source/jobs/buffer_file.h"
#include "source/views/wnd_proof.h"

namespace twain_test {
namespace {

// Opens the proof window by command, closes it by a message sent straight to its window, and steps
// the clock to either side of its deletion. The preview image, its rect and the job's scan rect
// must be in place first, since the proof image is made from them. Both ways of closing run on the
// same control window, so the second round also shows that a proof can be opened again.
class ProofWindowOwner : public EnabledControlWindow {
protected:
    // One pixel covers 24 units and takes three bytes: 2400 x 1200 gives header values of 300 and
    // 50.
    void MakePreview(int width, int height) {
        BufferFileHeader header = small_rgb_header(width / 24 * 3, height / 24);
        CImageBuffer& image = *Control().GetPreviewImage();
        ASSERT_TRUE(image.Create(header));
        Control().SetPreviewRect(RECT{0, 0, width, height});
    }
    // Moving the clock does not deliver anything by itself; the pump runs the timers that came
    // due.
    void Wait(uint64_t ms) {
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
};

TEST_F(ProofWindowOwner, CloseEnablesTheWindowsAndTheProofGoesFiftyMillisecondsLater) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wparam;
    };
    const Case cases[] = {{"Close button", WM_COMMAND, CWndProof::kCloseId}, {"window closed", WM_CLOSE, 0}};
    MakePreview(2400, 1200);
    Job().SetScanMode(job_ids::kModeRgb);
    Job().SetScanRect(120, 120, 960, 720);
    Job().SetRotation(0.0f);
    const HWND frame = Control().GetPreviewFrameWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Control().DispatchCommand(6931), 1);
        CWndProof* proof = Control().GetProofWindow();
        ASSERT_NE(proof, nullptr);
        ASSERT_NE(proof->proof_image(), nullptr);
        // Kept because the proof object is gone by the end of the round, when only the handle can
        // still be asked about.
        const HWND window = proof->GetSafeHwnd();
        EXPECT_TRUE(platform::IsWindowVisible(window));
        EXPECT_FALSE(platform::IsWindowEnabled(frame));

        platform::SendMessageA(window, c.message, c.wparam, 0);
        EXPECT_TRUE(platform::IsWindowEnabled(frame));
        Wait(49);
        EXPECT_EQ(Control().GetProofWindow(), proof);
        EXPECT_TRUE(platform::IsWindow(window));
        Wait(1);
        EXPECT_EQ(Control().GetProofWindow(), nullptr);
        EXPECT_FALSE(platform::IsWindow(window));
    }
}

}  // namespace
}  // namespace twain_test
