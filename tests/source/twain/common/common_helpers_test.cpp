/*
 * Pins the results of the shared helpers for file formats, halving, grey levels, global memory,
 * disk space, the Windows folder and file versions. Tests that replace something process-wide,
 * such as the free-space provider or a fake module, put it back before they end so that later
 * tests do not inherit it.
 */
#include "source/twain/common/common_helpers.h"

#include <gtest/gtest.h>

#include "platform/win/disk.h"
#include "platform/win/library.h"
#include "platform/win/memory.h"
#include "platform/win/temp_system_folder.h"

namespace {

TEST(FileFormatAllowed, FormatsPerScanModeAndDepth) {
    struct Case {
        int mode;
        int format;
        BOOL more_bits;
        BOOL allowed;
    };
    // The extra-bits flag can turn an answer round: mode 32826 takes format 5 without it and
    // refuses it with it, as does mode 32829 with format 3. The last three rows cover an unlisted
    // mode and formats out of range on both sides, all refused.
    const Case cases[] = {
        {32829, 3, 1, 0}, {32829, 1, 1, 1}, {32829, 3, 0, 1}, {32832, 5, 1, 1}, {6247, 5, 0, 0},
        {6247, 4, 0, 1},  {32826, 5, 0, 1}, {32826, 5, 1, 0}, {32826, 3, 1, 1}, {32831, 4, 0, 0},
        {32831, 3, 0, 1}, {6251, 0, 1, 1},  {32827, 0, 0, 0}, {32827, 1, 0, 1}, {32834, 3, 0, 1},
        {12345, 0, 0, 0}, {32826, 6, 0, 0}, {32826, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " format " << c.format << " more " << c.more_bits);
        EXPECT_EQ(IsFileFormatAllowed(c.mode, c.format, c.more_bits), c.allowed);
    }
}

TEST(InterpolateHalving, MidtoneLevels) {
    EXPECT_EQ(InterpolateHalving(0.0f, 10, 250), 250);
    EXPECT_EQ(InterpolateHalving(1.0f, 10, 250), 130);
    EXPECT_EQ(InterpolateHalving(1.0f, 0, 255), 128);
    EXPECT_EQ(InterpolateHalving(-1.0f, 0, 100), 100);
}

TEST(Gray, GreyLevelIsTheGreenComponent) {
    EXPECT_EQ(RgbToGray(255, 0, 0), 0);
    EXPECT_EQ(RgbToGray(1, 2, 3), 2);
    const COLORREF colour = RGB(10, 20, 30);
    EXPECT_EQ(ColorRefToGray(&colour), 20);
}

TEST(GlobalBuffer, AllocatesZeroedLockedBlockAndFreesIt) {
    const size_t live = platform::global_live_count();
    HGLOBAL handle = nullptr;
    void* data = nullptr;
    ASSERT_TRUE(GlobalBufferAlloc(&handle, &data, 37));
    ASSERT_NE(data, nullptr);
    // Index 36 is the last of the 37 bytes asked for.
    EXPECT_EQ(static_cast<unsigned char*>(data)[36], 0);
    EXPECT_EQ(platform::global_live_count(), live + 1);
    EXPECT_TRUE(GlobalBufferFree(&handle, &data));
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(platform::global_live_count(), live);
    // Freeing again with both pointers already null still succeeds.
    EXPECT_TRUE(GlobalBufferFree(&handle, &data));
}

// 512 * 8 * 2500 is 10,240,000 bytes, which is 10000 KB.
uint64_t fixed_space(const std::string&) { return 512ull * 8 * 2500; }
// 70 GB in bytes does not fit in 32 bits; divided by 1024 it is 70 << 20 KB.
uint64_t huge_space(const std::string&) { return 70ull << 30; }

TEST(DiskFree, KilobytesOfThePathsFileSystemInSixtyFourBits) {
    platform::set_free_space_provider(&fixed_space);
    EXPECT_EQ(GetPathFreeKB("C:\\scans\\img.tif"), 10000u);
    EXPECT_EQ(GetDiskFreeKB(3), 10000u);
    platform::set_free_space_provider(&huge_space);
    EXPECT_EQ(GetPathFreeKB("/tmp"), 70ull << 20);
    // Null brings back the real lookup, so the final check can only expect some free space.
    platform::set_free_space_provider(nullptr);
    EXPECT_GT(GetPathFreeKB("/tmp"), 0u);
}

TEST(WindowsDir, EndsInASeparator) {
    platform::TempSystemFolder folder;
    EXPECT_EQ(GetWindowsDir(), folder.path());
}

// The fake module exports the address of this pointer, not of the text, so the variable must
// outlive the registration.
const char* g_version_text = "3.10";

TEST(FileVersion, ComparesNumberByNumber) {
    platform::TempSystemFolder folder;
    platform::register_fake_module("QCMSP_32", {{kFileVersionSymbol, &g_version_text}});
    const std::string path = folder.path() + "qcmsp_32.dll";
    EXPECT_TRUE(IsFileVersionAtLeast(path.c_str(), "3.10"));
    // Separates numbers from text: 10 is above 9, while a character comparison would put "3.10"
    // below "3.9".
    EXPECT_TRUE(IsFileVersionAtLeast(path.c_str(), "3.9"));
    EXPECT_FALSE(IsFileVersionAtLeast(path.c_str(), "3.11"));
    EXPECT_FALSE(IsFileVersionAtLeast(path.c_str(), "4"));
    platform::unregister_fake_module("QCMSP_32");
    // With the module gone there is no version to read, and even a low requirement is not met.
    EXPECT_FALSE(IsFileVersionAtLeast(path.c_str(), "1.0"));
}

}  // namespace
