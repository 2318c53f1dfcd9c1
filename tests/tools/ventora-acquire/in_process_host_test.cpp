// ventora-acquire's host session in the test's own process, over the real
// source manager, data source, engine, modules and writer of a private copy
// of the system folder. They share the process's one platform with the
// host: the data source's bitmap is freed by the host in the one memory
// table, and the data source, loaded and unloaded by the manager, leaves
// the memory and window layers as it found them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/twain/twain.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/memory.h"
#include "platform/win/temp_system_folder.h"
#include "tools/ventora-acquire/dsm_library.h"
#include "tools/ventora-acquire/host_session.h"

namespace {

namespace fs = std::filesystem;

class InProcessHost : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(VENTORA_SYSTEM_DIR, m_folder.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Settings a former run left behind would change the scan.
        for (const char* stale : {"Tessaro50.ini", "registry.ini", "win.ini"})
            fs::remove(m_folder.path() + stale);
        m_folder.seal();
        std::string error;
        m_dsm = acquire::DsmLibrary::load(m_folder.path(), error);
        ASSERT_NE(m_dsm, nullptr) << error;
    }

    platform::TempSystemFolder m_folder;
    std::unique_ptr<acquire::DsmLibrary> m_dsm;
};

TEST_F(InProcessHost, TheSourcesBitmapIsFreedByTheHostAndNothingStaysBehind) {
    const size_t blocks = platform::global_live_count();
    const size_t bad_frees = platform::global_bad_free_count();
    const size_t windows = platform::live_window_count();
    {
        acquire::HostSession session(m_dsm->entry());
        ASSERT_TRUE(session.open_manager().ok());
        ASSERT_TRUE(session.open_source().ok());
        acquire::Options options;
        options.transfer = acquire::Transfer::Native;
        options.resolution = 50;
        options.width_mm = 40;
        options.height_mm = 30;
        ASSERT_TRUE(session.negotiate(options).ok());
        ASSERT_TRUE(session.enable(acquire::ShowUi::No).ok());
        TW_UINT16 notice = MSG_NULL;
        const acquire::StepResult waited = session.wait_for_notice(platform::Clock::now_ms() + 120000, "no image within 120 s", notice);
        ASSERT_TRUE(waited.ok()) << waited.message;
        ASSERT_EQ(notice, MSG_XFERREADY);
        EXPECT_GT(platform::live_window_count(), windows) << "the source's windows are the process's";

        // The bitmap the data source's library makes is a block of the
        // host's own table, of the size its header gives, and the host's
        // free of it is good there.
        TW_IDENTITY host = session.host_identity();
        TW_IDENTITY source = session.source_identity();
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(m_dsm->entry()(&host, &source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
        uint32_t header[10] = {};
        std::memcpy(header, bitmap, sizeof header);
        EXPECT_EQ(header[1], 76u);  // 40 mm at 50 dpi, in whole multiples of 4
        EXPECT_EQ(platform::GlobalSize(bitmap), size_t{header[0]} + 4 * size_t{header[8]} + header[5]);
        EXPECT_EQ(platform::GlobalFree(bitmap), nullptr);
        TW_PENDINGXFERS pending{};
        EXPECT_EQ(m_dsm->entry()(&host, &source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
        const acquire::StepResult closed = session.close();
        EXPECT_TRUE(closed.ok()) << closed.message;
    }
    // The source, loaded, unloaded and loaded again by the manager, is gone
    // with every block and window it made.
    EXPECT_EQ(platform::global_bad_free_count(), bad_frees);
    EXPECT_EQ(platform::global_live_count(), blocks);
    EXPECT_EQ(platform::live_window_count(), windows);
}

}  // namespace
