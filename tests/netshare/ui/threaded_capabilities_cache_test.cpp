// The General page reads the capabilities cache, which the scan server
// rewrites under the shared lock, as one copy taken under that lock: a
// writer flipping the whole record between two patterns is never seen half
// way.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "netshare/ui/general_page.h"
#include "platform/win/temp_system_folder.h"

namespace {

using namespace netshare;

// Every field set here carries the same value, so a mix of two records shows as fields that
// disagree.
ScannerCapabilities filled(uint8_t value) {
    ScannerCapabilities caps{};
    std::memset(caps.VendorId, value, sizeof caps.VendorId);
    std::memset(caps.ProductId, value, sizeof caps.ProductId);
    caps.FlatbedWidth = value;
    caps.FlatbedLength = value;
    caps.MaxOpticalResX = value;
    return caps;
}

// Takes the first vendor byte as the pattern and compares the other fields with a record rebuilt
// from it. A vendor id of 0x11 bytes beside a FlatbedWidth of 0x22 is a torn copy.
bool one_pattern(const ScannerCapabilities& caps) {
    const uint8_t v = static_cast<uint8_t>(caps.VendorId[0]);
    const ScannerCapabilities expected = filled(v);
    return std::memcmp(caps.VendorId, expected.VendorId, 8) == 0 &&
           std::memcmp(caps.ProductId, expected.ProductId, 16) == 0 && caps.FlatbedWidth == v &&
           caps.FlatbedLength == v && caps.MaxOpticalResX == v;
}

TEST(CapabilitiesCache, IsCopiedWholeUnderTheSharedLock) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("NeloModules.ini", "[SCSI]\nLLMODULE =Absent.dll\n"));
    SharedState state;
    // The cache holds a whole pattern before the writer starts, so the first read finds one too.
    state.capabilities = filled(0x11);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        uint8_t value = 0x11;
        while (!stop.load()) {
            value = value == 0x11 ? 0x22 : 0x11;
            // The next record is built outside the lock, which is then held just for the
            // assignment.
            const ScannerCapabilities next = filled(value);
            std::lock_guard<std::mutex> lock(state.lock);
            state.capabilities = next;
        }
    });
    CGeneralPage page;
    page.SetCapabilitiesCache(state);
    ScannerListRecord listing{};
    listing.ConnectionType = QV_CONNECTION_SCSI;
    int torn = 0;
    for (int i = 0; i < 300; ++i) {
        ScannerCapabilities caps{};
        // EXPECT matters here: an ASSERT would return with the writer still joinable, and
        // destroying such a thread ends the process.
        EXPECT_EQ(page.QueryCapabilities(listing, &caps), -1);
        if (!one_pattern(caps))
            ++torn;
    }
    // The flag has to be set before join, or the writer would loop for good.
    stop = true;
    writer.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
