// What a separation scan start asks before it builds anything: the program
// installed (else only its installer is offered) and running (else started,
// and a start that fails is reported and the scan refused).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_file_writer.h"
#include "fake_ipm_program.h"
#include "open_control_window.h"
#include "platform/win/responder.h"
#include "source/control/deferred_module_calls.h"
#include "source/control/ipm_link.h"
#include "source/control/ventora_control.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

class InstallerCount : public DeferredModuleCalls {
public:
    int InstallIpmFromCd() override {
        ++installs;
        return 1;
    }
    int installs = 0;
};

enum class Program { Missing, Installed, Running };

struct CheckCase {
    const char* name;
    Program program;
    bool allowed;
    int installs;
    size_t launches;
    int warning;  // 0: none
};

class SeparationScanCheck : public FullControlWindow, public ::testing::WithParamInterface<CheckCase> {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        ASSERT_TRUE(FakeWriter::bind());
        Control().SetDeferredModules(&m_modules);
        CIpmLink::Reset();
        platform::responder_clear();
    }
    void TearDown() override {
        if (m_program != nullptr)
            m_program->stop();
        m_program.reset();
        if (GetControlWindow() != nullptr)
            Control().SetDeferredModules(nullptr);
        CIpmLink::Reset();
        FullControlWindow::TearDown();
    }

    InstallerCount m_modules;
    std::unique_ptr<fake_ipm::FakeIpmProgram> m_program;
};

TEST_P(SeparationScanCheck, TheProgramMustBeInstalledAndRunning) {
    const CheckCase& c = GetParam();
    if (c.program != Program::Missing) {
        fake_ipm::Options options;
        options.root = m_folder->scratch_path() + "IPM/";
        m_program = std::make_unique<fake_ipm::FakeIpmProgram>(options);
        ASSERT_TRUE(m_program->install());
        if (c.program == Program::Running) {
            ASSERT_TRUE(m_program->start());
        }
    }

    EXPECT_EQ(Control().CheckSeparationProgram() != FALSE, c.allowed);
    EXPECT_EQ(m_modules.installs, c.installs);
    // The responder's start answers as failed unless a test scripts it.
    EXPECT_EQ(responder_records(platform::responder_kind::kWinExec).size(), c.launches);
    std::vector<std::string> boxes;
    for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
        boxes.push_back(box.text);
    const std::vector<std::string> want =
        c.warning == 0 ? std::vector<std::string>{} : std::vector<std::string>{CLocalizer().GetText(c.warning)};
    EXPECT_EQ(boxes, want);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SeparationScanCheck,
    ::testing::Values(CheckCase{"NotInstalled", Program::Missing, false, 1, 0, 0},
                      CheckCase{"StartFails", Program::Installed, false, 0, 1, text::kTextUnableLaunchIPM},
                      CheckCase{"Running", Program::Running, true, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twain_test
