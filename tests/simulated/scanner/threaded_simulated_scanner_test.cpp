// A command held by the hang fault, released from another thread.
#include "simulated/scanner/simulated_scanner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/win/clock.h"
#include "tests/simulated/scanner/scsi_test_driver.h"

namespace {

using scanner::ScsiResult;
using scanner::SimulatedScanner;

// Waits, at most ten seconds, until the other thread's command has begun.
void wait_for_first_command(const SimulatedScanner& s) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reaching the deadline only ends the loop: nothing is reported, and the test goes on with the
    // count still zero.
    while (s.commands_executed() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

scanner::DeviceSettings hanging_settings() {
    scanner::DeviceSettings s;
    s.faults.unit_attention_after_reset = false;
    s.faults.hang_on_command = 1;
    return s;
}

TEST(SimulatedScannerFaults, HangEndsOnReleaseOrVanish) {
    platform::ScopedClock clock(platform::ClockMode::Real);
    SimulatedScanner s(scanner_test::model("Lumora 800"), hanging_settings());
    ScsiResult r;
    std::thread caller([&] { r = scanner_test::simple(s, 0x00); });
    // The count must leave zero first, since a release sent before the command has begun could
    // find nothing to release.
    wait_for_first_command(s);
    s.release_hang();
    // The join puts the thread's write to r before the read below; without it the two would race.
    caller.join();
    EXPECT_EQ(r.status, QV_SCSI_STATUS_SUCCESS);

    SimulatedScanner gone(scanner_test::model("Lumora 800"), hanging_settings());
    // r still holds the success of the first run, so the timeout expected below has to come from
    // this command.
    std::thread second([&] { r = scanner_test::simple(gone, 0x00); });
    wait_for_first_command(gone);
    gone.vanish();
    second.join();
    EXPECT_EQ(r.status, QV_SCSI_STATUS_SELECTION_TIMEOUT);
}

}  // namespace
