// ui-snapshot's PNGs open in Pillow at the sizes the tool reports, each
// with the texts and pictures of its window (the check script's asserts).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace twain_test {
namespace {

TEST(UiSnapshot, EveryPngOpensInPillowAtItsWindowsSize) {
    const std::string tool = std::string(VENTORA_SYSTEM_DIR) + "ui-snapshot";
    if (access(tool.c_str(), X_OK) != 0)
        GTEST_SKIP() << "ui-snapshot is not built (make builds it): " << tool;
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "Debian's /usr/bin/python3 with python3-pil is needed";
    // The deadline keeps a hung tool from holding the test run.
    const std::string command = "timeout 60 /usr/bin/python3 " + std::string(VENTORA_SOURCE_DIR) +
                                "tools/ui-snapshot/check_snapshots.py " + tool;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command;
}

}  // namespace
}  // namespace twain_test
