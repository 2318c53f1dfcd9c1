// ventora-acquire run as a program, with the manager listing a private
// folder that holds the fake data source.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using acquire_test::ProgramRun;

// Gives each test a temporary folder whose sources subfolder starts empty and is passed to the
// program as VENTORA_HOME. A test first installs the sources it wants, then runs the program and
// checks its exit status and texts.
class AcquireProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/acquire_test_XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real path only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        std::filesystem::create_directory(m_folder + "sources");
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed cleanup there instead of throwing out of
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Each source is a copy of the same file; the tests expect different product names and a
    // refused open from the file name alone.
    void install(const std::string& name) {
        std::filesystem::copy_file(FAKE_SOURCE_PATH, m_folder + "sources/" + name);
    }

    ProgramRun run(const std::vector<std::string>& args) {
        // The program runs inside m_folder, so a relative --out path lands there. The 30 s limit
        // is only a backstop for a program that hangs.
        return acquire_test::run_program(ACQUIRE_PATH, args, m_folder, m_folder + "sources/", 30);
    }

    std::string m_folder;
};

TEST_F(AcquireProgram, HelpExitsZero) {
    const ProgramRun r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--transfer MECHANISM"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST_F(AcquireProgram, BadValuesExitTwo) {
    // An unknown mode, a resolution of zero and an unknown option must all exit with 2, apart from
    // the 1 expected when a scan or source fails.
    for (const char* bad : {"--mode=sepia", "--resolution=0", "--bogus"}) {
        SCOPED_TRACE(bad);
        const ProgramRun r = run({bad});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("ventora-acquire: "), std::string::npos);
        EXPECT_NE(r.err.find("--help"), std::string::npos);
    }
}

TEST_F(AcquireProgram, IdentityPrintsTheDefaultSourceUnopened) {
    // Beta goes in first, yet Alpha is expected as the default, so the order of installing must
    // not decide it.
    install("Beta.ds");
    install("Alpha.ds");
    const ProgramRun r = run({"--identity"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Data sources: 2\n"), std::string::npos) << r.out;
    // Matched as one block, so the order and indentation of the lines count too. The groups value
    // 0x00000003 is DG_CONTROL (1) and DG_IMAGE (2) combined.
    const std::string expected = "Default source:\n"
                                 "  Manufacturer: Fake Works\n"
                                 "  ProductFamily: Fake Family\n"
                                 "  ProductName: Fake Alpha\n"
                                 "  Version: 2.7\n"
                                 "  Info: fake source\n"
                                 "  Protocol: 1.6\n"
                                 "  SupportedGroups: 0x00000003 (DG_CONTROL DG_IMAGE)\n";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ProductName: Fake Beta"), std::string::npos);
}

TEST_F(AcquireProgram, SourceThatNeverOffersAnImageEndsWithinTheTimeout) {
    install("Alpha.ds");
    // The program's own 1 s timeout must end the run; if the 30 s limit did, status would be -1
    // and the test would fail.
    const ProgramRun r = run({"--transfer", "memory", "--timeout", "1", "--out", "page.tiff"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("offered no image within 1 s"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(m_folder + "page.tiff"));
}

TEST_F(AcquireProgram, NoSourceExitsOne) {
    const ProgramRun r = run({"--identity"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("found no data source"), std::string::npos) << r.err;
}

TEST_F(AcquireProgram, RefusedOpenIsReported) {
    install("Refuse.ds");
    const ProgramRun r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the data source did not open (TWRC 1, TWCC 16)"), std::string::npos) << r.err;
}

}  // namespace
