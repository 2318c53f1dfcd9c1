// The fake separation program that the hand-off tests drive: it takes a
// hand-off only once the data source lets go of it, and answers by its
// outcome, holding the result exclusively until it is complete.
#include "fake_ipm_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "platform/win/files.h"
#include "platform/win/temp_system_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Real time: the fake program is another process's stand-in.
bool within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
    // The condition is tried before the deadline is looked at, so one that already holds succeeds
    // even with a limit of zero. The steady clock keeps a change of the system time from moving
    // the deadline.
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        // Short beside the 40 ms part delay set in options(), so a result that exists but is not
        // complete can still be caught.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Binary mode keeps the bytes as they are for the comparison. A file that cannot be opened reads
// as an empty string.
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opened through a standard stream and not platform::CreateFileA, so the tests can see that the
// result is there while CreateFileA still refuses it.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

class FakeIpmProgramTest : public testing::Test {
protected:
    fake_ipm::Options options(fake_ipm::Outcome outcome) const {
        fake_ipm::Options o;
        o.root = m_folder.scratch_path() + "kit/";
        o.result_path = m_folder.scratch_path() + "QIPM.TIF";
        o.outcome = outcome;
        o.part_delay_ms = 40;
        return o;
    }
    // Writes the hand-off as the data source does: created exclusively and
    // held while it is written.
    void hand_off(fake_ipm::FakeIpmProgram& program, const std::string& contents) {
        // Share mode 0 keeps other CreateFileA calls from opening the file until the handle is
        // closed below.
        HANDLE file = platform::CreateFileA(program.handoff_path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        ASSERT_TRUE(platform::WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &done, nullptr));
        // Gives the program 20 ms in which it could wrongly take the file; without the wait the
        // count would be 0 merely because it had no time to look.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(program.handoffs_taken(), 0) << "taken while the data source held it";
        platform::CloseHandle(file);
    }
    platform::TempSystemFolder m_folder;
};

TEST_F(FakeIpmProgramTest, WritesTheResultHeldExclusivelyUntilComplete) {
    fake_ipm::FakeIpmProgram program(options(fake_ipm::Outcome::Writes));
    ASSERT_TRUE(program.install());
    ASSERT_TRUE(program.start());
    const std::string contents(4000, 'r');
    hand_off(program, contents);
    // Waits only for the file to appear, not for its end, since the next step needs it while it is
    // still being written.
    ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return exists(program.result_path()); }));
    HANDLE early = platform::CreateFileA(program.result_path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                         nullptr);
    EXPECT_EQ(early, INVALID_HANDLE_VALUE) << "open while the program still writes";
    if (early != INVALID_HANDLE_VALUE)
        platform::CloseHandle(early);
    // The count is awaited before the contents are read, because the file exists earlier than it
    // is complete.
    ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return program.results_written() == 1; }));
    EXPECT_EQ(read(program.result_path()), contents);
    EXPECT_FALSE(exists(program.handoff_path())) << "taken out of the inbox";
}

TEST_F(FakeIpmProgramTest, HangsOrSetsTheHandOffAsideForChecking) {
    for (const fake_ipm::Outcome outcome : {fake_ipm::Outcome::Hangs, fake_ipm::Outcome::Fails}) {
        // Each outcome gets its own program in the same folder, so the one before is stopped at
        // the end of its round.
        fake_ipm::FakeIpmProgram program(options(outcome));
        ASSERT_TRUE(program.install());
        ASSERT_TRUE(program.start());
        hand_off(program, "hand-off");
        // Without this wait the missing result below would prove nothing, as the program might not
        // have taken the hand-off yet.
        ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return program.handoffs_taken() == 1; }));
        if (outcome == fake_ipm::Outcome::Fails) {
            ASSERT_TRUE(within(std::chrono::seconds(5), [&] { return exists(program.check_path()); }));
            EXPECT_EQ(read(program.check_path()), "hand-off");
        }
        // Stopped before the result is looked for, so the check does not race with a program still
        // at work.
        program.stop();
        EXPECT_FALSE(exists(program.result_path()));
        EXPECT_EQ(program.results_written(), 0);
    }
}

}  // namespace
