// A private copy of the system folder in which ventora-acquire runs against
// the real data source, engine and simulated scanner, with no settings left
// from an earlier run.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "tests/sealed_folder.h"

namespace acquire_test {

class RealScan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/real_scan_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern + "/";
        m_system = m_folder + "system/";
        std::filesystem::copy(VENTORA_SYSTEM_DIR, m_system, std::filesystem::copy_options::recursive);
        // Settings a former run left behind would change the scan.
        for (const char* stale : {"Tessaro50.ini", "registry.ini", "win.ini"})
            std::filesystem::remove(m_system + stale);
        m_seal.seal(m_system);
    }
    void TearDown() override {
        m_seal.release();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    ProgramRun acquire(const std::vector<std::string>& args) {
        return run_program(m_system + "ventora-acquire", args, m_folder, m_system, 240);
    }

    std::string m_folder;
    std::string m_system;
    tests_support::SealedFolder m_seal;
};

}  // namespace acquire_test
