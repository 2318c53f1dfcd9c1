// libQVLocalChooser.so listed from several threads at once, as the sharing
// program's reply threads do: every caller gets its own whole list and
// gives it back, and nothing is shared between them unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/scanner_list.h"
#include "platform/win/library.h"
#include "platform/win/temp_system_folder.h"

namespace {

const char* const kLibraries[] = {"libQVLocalChooser.so", "libSetupApi.so", "libCfgMgr32.so", "libSimScanner.so"};

TEST(LocalChooserThreads, ParallelListingsEachGetTheWholeList) {
    ::unsetenv("VENTORA_HOME");
    platform::TempSystemFolder folder;
    for (const char* name : kLibraries)
        ASSERT_TRUE(folder.copy_in(std::string(VENTORA_SYSTEM_DIR) + name, name)) << name;
    ASSERT_TRUE(folder.write_file("SimScanner.ini",
                                  "[Service]\nBackend=Simulated\n"
                                  "[Device 0]\nModel=Lumora 525\nConnection=IEEE1394\nUniqueId=0C0DE50005100000\n"
                                  "Description=Lumora 525\nManufacturer=NELO\n"
                                  "[Device 1]\nModel=Lumora 800\nConnection=SCSI\nPath=1\nTarget=4\nLun=0\n"
                                  "Description=Lumora 800\nManufacturer=NELO\n"));
    HMODULE module = platform::LoadLibraryA("QVLocalChooser.dll");
    ASSERT_NE(module, nullptr);
    auto get = reinterpret_cast<QVcGetScannerListProc>(platform::GetProcAddress(module, "QVcGetScannerList"));
    auto release = reinterpret_cast<QVcReleaseScannerListProc>(platform::GetProcAddress(module, "QVcReleaseScannerList"));
    ASSERT_NE(get, nullptr);
    ASSERT_NE(release, nullptr);

    constexpr int kThreads = 8;
    constexpr int kRounds = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                ScannerListFilter filter{};
                ScannerListRecord* list = nullptr;
                int16_t count = 0;
                if (get(&filter, &list, &count) != 0 || count != 2 || list == nullptr ||
                    list[0].ConnectionType != QV_CONNECTION_IEEE1394 || list[1].ConnectionType != QV_CONNECTION_SCSI)
                    ++wrong;
                if (list != nullptr && release(&list) != 0)
                    ++wrong;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    platform::FreeLibrary(module);
}

}  // namespace
