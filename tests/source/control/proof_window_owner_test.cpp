// The proof window as the control window owns it: Proof opens it over the
// disabled windows, and Close (button or window) enables them again and has
// the control window delete it 50 ms later, on the manual clock.
#include <gtest/gtest.h>

#include "enabled_control_window.h"
#include "recording_setting_dialogs.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "source/jobs/buffer_file.h"
#include "source/views/wnd_proof.h"

namespace twain_test {
namespace {

class ProofWindowOwner : public EnabledControlWindow {
protected:
    void MakePreview(int width, int height) {
        BufferFileHeader header = small_rgb_header(width / 24 * 3, height / 24);
        CImageBuffer& image = *Control().GetPreviewImage();
        ASSERT_TRUE(image.Create(header));
        Control().SetPreviewRect(RECT{0, 0, width, height});
    }
    // A frame of the preview in colour, its proof open.
    CWndProof* OpenProof() {
        MakePreview(2400, 1200);
        Job().SetScanMode(job_ids::kModeRgb);
        Job().SetScanRect(120, 120, 960, 720);
        Job().SetRotation(0.0f);
        if (Control().DispatchCommand(6931) != 1)
            return nullptr;
        return Control().GetProofWindow();
    }
    void Wait(uint64_t ms) {
        platform::Clock::advance(ms);
        platform::PumpMessages();
    }

    platform::ScopedClock m_clock{platform::ClockMode::Manual};
    RecordingSettingDialogs m_dialogs;
};

TEST_F(ProofWindowOwner, CloseEnablesTheWindowsAndTheProofGoesFiftyMillisecondsLater) {
    struct Case {
        const char* name;
        UINT message;
        WPARAM wparam;
    };
    const Case cases[] = {{"Close button", WM_COMMAND, CWndProof::kCloseId}, {"window closed", WM_CLOSE, 0}};
    const HWND frame = Control().GetPreviewFrameWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWndProof* proof = OpenProof();
        ASSERT_NE(proof, nullptr);
        ASSERT_NE(proof->proof_image(), nullptr);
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

TEST_F(ProofWindowOwner, AProofOpenedAgainAtOnceOutlivesTheFirstOnesDeletion) {
    CWndProof* first = OpenProof();
    ASSERT_NE(first, nullptr);
    platform::SendMessageA(first->GetSafeHwnd(), WM_CLOSE, 0, 0);
    Wait(20);
    ASSERT_EQ(Control().DispatchCommand(6931), 1);
    CWndProof* second = Control().GetProofWindow();
    ASSERT_NE(second, nullptr);
    const HWND window = second->GetSafeHwnd();
    Wait(100);
    EXPECT_EQ(Control().GetProofWindow(), second);
    EXPECT_TRUE(platform::IsWindowVisible(window));
    platform::SendMessageA(window, WM_CLOSE, 0, 0);
    Wait(50);
    EXPECT_EQ(Control().GetProofWindow(), nullptr);
}

TEST_F(ProofWindowOwner, WindowsMadeAgainTakeAnOpenProofWithThem) {
    CWndProof* proof = OpenProof();
    ASSERT_NE(proof, nullptr);
    const HWND window = proof->GetSafeHwnd();
    ASSERT_EQ(Control().Enable(TRUE, nullptr), 1);
    EXPECT_EQ(Control().GetProofWindow(), nullptr);
    EXPECT_FALSE(platform::IsWindow(window));
    // Its timer, had it been armed, finds nothing to delete.
    Wait(100);
    EXPECT_EQ(Control().GetProofWindow(), nullptr);
}

TEST_F(ProofWindowOwner, HidingTheUserInterfaceClosesTheProof) {
    CWndProof* proof = OpenProof();
    ASSERT_NE(proof, nullptr);
    const HWND window = proof->GetSafeHwnd();
    Control().HideUserInterface();
    EXPECT_FALSE(platform::IsWindowVisible(window));
    Wait(50);
    EXPECT_EQ(Control().GetProofWindow(), nullptr);
    EXPECT_FALSE(platform::IsWindow(window));
}

TEST_F(ProofWindowOwner, EnhanceRunsTheEnhancementDialogAndRedrawsOnlyAfterOk) {
    struct Case {
        const char* name;
        int answer;
        bool redrawn;
    };
    const Case cases[] = {{"cancelled", IDCANCEL, false}, {"ok", IDOK, true}};
    Control().SetSettingDialogs(&m_dialogs);
    const HWND frame = Control().GetPreviewFrameWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWndProof* proof = OpenProof();
        ASSERT_NE(proof, nullptr);
        const CImageBuffer* before = proof->displayed_image();
        ASSERT_NE(before, nullptr);
        m_dialogs.enhancement.Answer(c.answer);
        platform::SendMessageA(proof->GetSafeHwnd(), WM_COMMAND, CWndProof::kEnhanceId, 0);
        EXPECT_FALSE(m_dialogs.enhancement.Scripted()) << "the dialog did not run";
        EXPECT_EQ(proof->displayed_image() != before, c.redrawn);
        // The proof stays open over the other windows, which stay disabled.
        EXPECT_FALSE(platform::IsWindowEnabled(frame));
        EXPECT_TRUE(platform::IsWindowEnabled(proof->GetSafeHwnd()));
        platform::SendMessageA(proof->GetSafeHwnd(), WM_CLOSE, 0, 0);
        Wait(50);
        EXPECT_EQ(Control().GetProofWindow(), nullptr);
    }
    Control().SetSettingDialogs(nullptr);
}

}  // namespace
}  // namespace twain_test
