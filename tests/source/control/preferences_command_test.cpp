// The control window's Preferences and high-density commands.
#include "source_fixture.h"

#include <fstream>
#include <sstream>

#include "platform/ui/dialog.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "source/control/ventora_control.h"

namespace twain_test {
namespace {

// Sends the control window its commands as WM_COMMAND messages and checks what they leave behind:
// the ini file in the user folder, or the high-density setting. Each test starts with the source
// open and the responder cleared, so a dialog's answer comes from the test's own script or the
// responder's default.
class PreferencesCommand : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        platform::responder_clear();
    }
    LRESULT Command(WPARAM id) {
        return platform::SendMessageA(GetControlWindow()->GetSafeHwnd(), WM_COMMAND, id, 0);
    }
    // A missing file reads as an empty string, just as an empty one does, so comparing with ""
    // accepts either.
    std::string PreferencesFile() {
        std::ifstream in(m_folder->user_path() + "Tessaro50.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(PreferencesCommand, ConfirmedDialogSavesTheGeneralKeys) {
    // Set before the command so that the saved ScanQuality line has a known value.
    GetControlWindow()->SetScanQuality(1);
    EXPECT_EQ(Command(32795), 1);
    const std::string saved = PreferencesFile();
    EXPECT_NE(saved.find("ControlVersion=1.000000"), std::string::npos);
    EXPECT_NE(saved.find("ScanQuality=1"), std::string::npos);
    EXPECT_NE(saved.find("KeepPreviewImage=1"), std::string::npos);
}

TEST_F(PreferencesCommand, CancelledDialogChangesNothing) {
    platform::responder_script(platform::responder_kind::kDialog, IDCANCEL);
    EXPECT_EQ(Command(32795), 0);
    EXPECT_EQ(PreferencesFile(), "");
}

TEST_F(PreferencesCommand, HighDensityButtonToggles) {
    QVgVentoraControl* control = GetControlWindow();
    const int before = control->GetHighDensity();
    Command(1042);
    EXPECT_NE(control->GetHighDensity(), before);
    Command(1042);
    EXPECT_EQ(control->GetHighDensity(), before);
}

}  // namespace
}  // namespace twain_test
