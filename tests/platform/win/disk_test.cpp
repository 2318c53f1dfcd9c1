#include "platform/win/disk.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/win/files.h"
#include "platform/win/temp_system_folder.h"
#include "platform/win/unique_handle.h"

namespace {

std::string g_asked;

uint64_t huge_space(const std::string& path) {
    g_asked = path;
    return 0x0000FFFFFFFFFFFFull;  // far more clusters than 32 bits hold
}

TEST(FreeSpace, ProviderAnswersPathsAndDescriptors) {
    platform::TempSystemFolder folder;
    platform::set_free_space_provider(&huge_space);
    EXPECT_EQ(platform::free_bytes(folder.path() + "QIPM.TIF"), 0x0000FFFFFFFFFFFFull);
    EXPECT_EQ(g_asked, folder.path() + "QIPM.TIF");
    platform::UniqueFd fd(platform::open_work_file("alibuda.tmp", O_RDWR | O_CREAT));
    ASSERT_TRUE(fd.valid());
    EXPECT_EQ(platform::free_bytes_fd(fd.get()), 0x0000FFFFFFFFFFFFull);
    EXPECT_EQ(g_asked, folder.user_path() + "alibuda.tmp");

    DWORD sectors = 0, bytes = 0, free_clusters = 0, total = 0;
    ASSERT_TRUE(platform::GetDiskFreeSpaceA(folder.path().c_str(), &sectors, &bytes, &free_clusters, &total));
    EXPECT_EQ(bytes, 512u);
    EXPECT_GE(sectors, 1u);
    EXPECT_EQ(free_clusters, 0xFFFFFFFFu);
    platform::set_free_space_provider(nullptr);
}

TEST(FreeSpace, AFileNotYetWrittenAsksItsFolder) {
    platform::TempSystemFolder folder;
    const uint64_t of_folder = platform::free_bytes(folder.path());
    const uint64_t of_new_file = platform::free_bytes(folder.path() + "not-yet.tif");
    EXPECT_GT(of_folder, 0u);
    EXPECT_GT(of_new_file, 0u);
    EXPECT_EQ(platform::free_bytes("/no/such/folder/at/all/x"), 0u);
}

}  // namespace
