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
#include "platform/win/library.h"
#include "platform/win/responder.h"
#include "source/control/file_format_binding.h"
#include "source/control/deferred_module_calls.h"
#include "source/control/ipm_link.h"
#include "source/control/ventora_control.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/localizer.h"
#include "source/twain/text/text_ids.h"

namespace twain_test {
namespace {

// Runs Control().CheckSeparationProgram() against a fake program and a fake file writer, and
// judges it by its answer, the installer offers counted, the starts recorded and the boxes shown.
// The fixture lends the control a counting module object and resets the link and the recorded
// responses around each test. One suite walks the states the program can be in; a second test
// keeps the program running and takes the file writer away instead, then gives it back.
class InstallerCount : public DeferredModuleCalls {
public:
    int InstallIpmFromCd() override {
        ++installs;
        return 1;
    }
    int installs = 0;
};

// Missing creates no fake at all, Installed only calls install(), and Running also calls start().
enum class Program { Missing, Installed, Running };

// The name becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct CheckCase {
    const char* name;
    Program program;
    bool allowed;
    int installs;
    size_t launches;
    int warning;  // 0: none
};

class SeparationChecks : public FullControlWindow {
protected:
    void SetUp() override {
        FullControlWindow::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be checked
        // for here.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(CLocalizer().Load());
        ASSERT_TRUE(FakeWriter::bind());
        // The control now points at a member of this fixture; TearDown must take the pointer back
        // before the fixture goes.
        Control().SetDeferredModules(&m_modules);
        CIpmLink::Reset();
        platform::responder_clear();
    }
    void TearDown() override {
        if (m_program != nullptr)
            m_program->stop();
        m_program.reset();
        // SetUp may have stopped before there was a window, and then there is no control to take
        // the modules from.
        if (GetControlWindow() != nullptr)
            Control().SetDeferredModules(nullptr);
        CIpmLink::Reset();
        FullControlWindow::TearDown();
    }

    // Gives every box recorded since the last responder_clear(), in order, so comparing the whole
    // list also catches an unexpected extra one.
    std::vector<std::string> Boxes() {
        std::vector<std::string> boxes;
        for (const auto& box : responder_records(platform::responder_kind::kMessageBox))
            boxes.push_back(box.text);
        return boxes;
    }

    InstallerCount m_modules;
    std::unique_ptr<fake_ipm::FakeIpmProgram> m_program;
};

// The base is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SeparationScanCheck : public SeparationChecks, public ::testing::WithParamInterface<CheckCase> {};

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
    // Without a warning the wanted list is empty, which makes the comparison below demand that no
    // box appeared.
    const std::vector<std::string> want =
        c.warning == 0 ? std::vector<std::string>{} : std::vector<std::string>{CLocalizer().GetText(c.warning)};
    EXPECT_EQ(Boxes(), want);
}

// The writer is looked for at every start until found; a start without it
// names the file that is missing and asks nothing of the program.
TEST_F(SeparationChecks, AScanStartWithoutTheFileWriterNamesItAndAsksNothingElse) {
    struct Case {
        const char* what;
        bool module;  // found, but without its entry
        std::vector<std::string> boxes;
    };
    const std::string missing = CLocalizer().GetText(text::kTextMsgFileNotFound);
    const std::string path = GetFileFormatLibraryPath();
    ASSERT_EQ(path.substr(path.size() - 16), "QVFileFormat.DLL");
    fake_ipm::Options options;
    options.root = m_folder->scratch_path() + "IPM/";
    m_program = std::make_unique<fake_ipm::FakeIpmProgram>(options);
    ASSERT_TRUE(m_program->install());
    // With the program running, a refusal below can only come from the writer.
    ASSERT_TRUE(m_program->start());
    const Case cases[] = {
        {"no library", false, {"ERROR File format dll"}},
        {"a library without the entry", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Holds the binding off for this block only; the checks after the block rely on its
            // end restoring it.
            FileFormatBindingSuspension unbound;
            if (c.module)
                platform::register_fake_module("QVFileFormat", {});
            else
                platform::unregister_fake_module("QVFileFormat");
            // The second attempt shows that a failed search is not remembered: it must give the
            // same boxes again, and the entry lookups counted below come to 2, one per attempt.
            for (int attempt = 0; attempt < 2; ++attempt) {
                SCOPED_TRACE(testing::Message() << "attempt " << attempt);
                platform::responder_clear();
                EXPECT_FALSE(Control().CheckSeparationProgram());
                std::vector<std::string> want = c.boxes;
                want.push_back(FormatTextWithValue(missing, path));
                EXPECT_EQ(Boxes(), want);
                EXPECT_EQ(m_modules.installs, 0);
                EXPECT_TRUE(responder_records(platform::responder_kind::kWinExec).empty());
            }
            if (c.module)
                EXPECT_EQ(platform::fake_module_stats("QVFileFormat").lookups["FileFormat"], 2);
            EXPECT_EQ(CallFileFormat(FILEFORMAT_END, -1, nullptr), -1);
        }
        // The writer bound before is back, and the check passes again.
        FakeWriter::get().reset();
        platform::responder_clear();
        EXPECT_TRUE(Control().CheckSeparationProgram());
        int32_t nothing = 0;
        // The same call answered -1 while unbound. The record was reset before the check, so a
        // lone END also shows that the check itself sent the writer no command.
        EXPECT_EQ(CallFileFormat(FILEFORMAT_END, -1, &nothing), 0);
        EXPECT_EQ(FakeWriter::get().commands(), std::vector<int32_t>{FILEFORMAT_END});
        EXPECT_TRUE(Boxes().empty());
    }
}

// StartFails, for example, expects a refusal with 0 installer offers, 1 launch and one box, while
// NotInstalled expects 1 offer, no launch and no box.
INSTANTIATE_TEST_SUITE_P(
    Programs, SeparationScanCheck,
    ::testing::Values(CheckCase{"NotInstalled", Program::Missing, false, 1, 0, 0},
                      CheckCase{"StartFails", Program::Installed, false, 0, 1, text::kTextUnableLaunchIPM},
                      CheckCase{"Running", Program::Running, true, 0, 0, 0}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace twain_test
