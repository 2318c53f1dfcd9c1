// A fake engine binding for the job tests: it opens whatever scanner it is
// asked for and reports the capability record the test put in place, and a
// private system folder with the localised texts around every test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interfaces/scanner_capabilities.h"
#include "interfaces/scanner_list.h"
#include "platform/win/temp_system_folder.h"
#include "source/jobs/job_context.h"

namespace jobs_test {

struct FakeEngineState {
    ScannerCapabilities capabilities{};
    int choose_status = 0;
    int capabilities_status = 0;
    int choose_calls = 0;
    int release_calls = 0;
    ScannerListRecord* chosen = nullptr;
};
FakeEngineState& engine_state();

// Capabilities of a scanner with a product text and an optical resolution
// (hundreds of dpi); areas of an A4-sized flatbed and a film unit.
ScannerCapabilities make_capabilities(const std::string& product, int optical_hundreds = 12);

// The texts of the message boxes shown since the responder was cleared.
std::vector<std::string> warning_texts();

class JobsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a scanner with these capabilities through the fake engine; the
    // status that kept it closed goes to *failure when asked for.
    bool OpenScanner(const ScannerCapabilities& capabilities, int* failure = nullptr);
    void SetEnvironment(const jobs::JobEnvironment& environment);

    std::unique_ptr<platform::TempSystemFolder> m_folder;
    ScannerListRecord m_record{};
    jobs::JobEnvironment m_environment;
};

}  // namespace jobs_test
