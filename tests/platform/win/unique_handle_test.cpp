#include "platform/win/unique_handle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/temp_system_folder.h"

namespace {

std::vector<int> g_closed;

struct RecordingTraits {
    using Handle = int;
    static int invalid() { return -1; }
    static void close(int handle) { g_closed.push_back(handle); }
};
using Recorded = platform::UniqueHandle<RecordingTraits>;

TEST(UniqueHandle, ClosesEachHandleExactlyOnce) {
    g_closed.clear();
    {
        Recorded a(3);
        Recorded b(std::move(a));
        EXPECT_FALSE(a.valid());
        Recorded c(7);
        c = std::move(b);  // 7 closes, 3 moves over
        EXPECT_EQ(g_closed, std::vector<int>{7});
        c.reset(c.get());  // resetting to itself keeps it open
        EXPECT_EQ(g_closed, std::vector<int>{7});
        Recorded d(11);
        const int taken = d.release();
        EXPECT_EQ(taken, 11);
    }
    EXPECT_EQ(g_closed, (std::vector<int>{7, 3}));
}

}  // namespace

namespace {

TEST(UniqueHandle, OwnsFileHandlesAndMemoryBlocks) {
    platform::TempSystemFolder folder;
    ASSERT_TRUE(folder.write_file("owned.bin", "x"));
    const std::string path = folder.path() + "owned.bin";
    HANDLE raw = INVALID_HANDLE_VALUE;
    {
        platform::UniqueKernelHandle file(
            platform::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.valid());
        raw = file.get();
        // Held exclusively while owned.
        EXPECT_EQ(platform::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
                  INVALID_HANDLE_VALUE);
    }
    EXPECT_FALSE(platform::CloseHandle(raw));  // already closed by its owner
    EXPECT_FALSE(platform::UniqueKernelHandle(INVALID_HANDLE_VALUE).valid());

    const size_t live = platform::global_live_count();
    const size_t bad_frees = platform::global_bad_free_count();
    {
        platform::UniqueGlobal block(platform::GlobalAlloc(GMEM_MOVEABLE, 64));
        ASSERT_TRUE(block.valid());
        ASSERT_NE(platform::GlobalLock(block.get()), nullptr);  // a lock still held does not keep it
        EXPECT_EQ(platform::global_live_count(), live + 1);
    }
    EXPECT_EQ(platform::global_live_count(), live);
    EXPECT_EQ(platform::global_bad_free_count(), bad_frees);
}

}  // namespace
