// A status raised on a worker thread is shown on the host's thread only.
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "source/twain/shell/engine_status_report.h"
#include "source/twain/text/localizer.h"
#include "source_fixture.h"

namespace twain_test {
namespace {

class StatusReport : public SourceFixture {};

TEST_F(StatusReport, AWorkerStatusIsShownFromTheHostThreadThroughATimer) {
    RegisterFakes();
    Load();
    ASSERT_TRUE(CLocalizer().Load());
    platform::responder_clear();
    std::thread worker([] { EXPECT_TRUE(ReportEngineStatus(-54)); });
    worker.join();
    EXPECT_TRUE(platform::responder_log().empty());  // nothing shown on the worker
    const bool shown = platform::run_until(
        [] {
            for (const auto& r : platform::responder_log())
                if (r.kind == platform::responder_kind::kMessageBox)
                    return true;
            return false;
        },
        platform::Clock::now_ms() + 5000);
    ASSERT_TRUE(shown);
    for (const auto& r : platform::responder_log())
        EXPECT_EQ(r.thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace twain_test
