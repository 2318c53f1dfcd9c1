// One platform per process, seen from the data source with the real engine,
// image library, writer and modules in it: the engine's message boxes are
// owned by the data source's window and logged by the one responder, one
// manual clock drives the engine's threads and the data source's timers,
// and the image library reads the registry the data source writes.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "interfaces/image_library.h"
#include "platform/ui/message_queue.h"
#include "platform/win/clock.h"
#include "platform/win/registry.h"
#include "platform/win/responder.h"
#include "real_engine_fixture.h"
#include "source/control/preview_notify.h"
#include "test_files.h"

namespace twain_test {
namespace {

// The preview: from the bed's corner, two inches by one and a half, at 50 dpi.
constexpr RECT kPreviewArea{0, 0, 2400, 1800};
constexpr int kPreviewDpi = 50;
constexpr uint64_t kScanMs = 120000;

void ask_for_a_format_the_writer_lacks(ScanBatchEntry& entry) { entry.FileType = QV_FILE_UNSUPPORTED; }

class RealOnePlatform : public RealEngineSource {
protected:
    void SetUp() override {
        RealEngineSource::SetUp();
        SetUpWith(kScsiSimulator,
                  [&] { return m_front.install(m_folder->path(), &ask_for_a_format_the_writer_lacks); });
    }
    EngineFront m_front;
};

TEST_F(RealOnePlatform, TheEnginesBoxDuringAScanIsOwnedByTheControlWindow) {
    ASSERT_TRUE(Preview(kPreviewArea, kPreviewDpi));
    platform::responder_clear();
    Job().SetScanRect(kPreviewArea.left, kPreviewArea.top, kPreviewArea.right, kPreviewArea.bottom);
    Job().SetScanToFile(1);
    Job().SetJobPath(m_folder->scratch_path());
    Job().SetJobName("unsupported.bmp");
    ASSERT_EQ(Control().StartScan(), 1);
    ASSERT_TRUE(
        platform::run_until([&] { return !Control().IsScanning(); }, platform::Clock::now_ms() + kScanMs));

    std::vector<platform::ResponderRecord> boxes;
    for (const platform::ResponderRecord& r : platform::responder_log())
        if (r.kind == platform::responder_kind::kMessageBox)
            boxes.push_back(r);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, " File Format Not Supported");
    EXPECT_EQ(boxes[0].caption, "File Format");
    // Raised by the engine on its own thread, which has no window; the box
    // belongs to the data source's window in front.
    EXPECT_NE(boxes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(boxes[0].owner, Control().GetSafeHwnd());
}

// The preview is held by the device module's wait after its SCAN on an
// engine thread, and once it has ended the data source handles that end
// from a timer 100 ms later; both wait for the test's clock.
TEST_F(RealOnePlatform, OneManualClockDrivesTheEnginesWaitsAndTheSourcesTimers) {
    platform::ScopedClock clock(platform::ClockMode::Manual);
    Control().SetPreviewRect(kPreviewArea);
    Control().SetPreviewDpi(kPreviewDpi);
    ASSERT_EQ(Control().StartPreview(), 1);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto pump_for = [](std::chrono::milliseconds real) {
        const auto until = std::chrono::steady_clock::now() + real;
        while (std::chrono::steady_clock::now() < until) {
            platform::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };

    pump_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(control::IsPreviewActive()) << "the engine ran on without the clock";
    uint64_t advanced = 0;
    while (control::IsPreviewActive()) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up);
        platform::Clock::advance(10);
        advanced += 10;
        pump_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(advanced, 1000u) << "the engine's reader waited on the clock";

    // The end has been seen within 10 ms of the clock; the timer that
    // handles it and writes the preview file is 100 ms away from then.
    pump_for(std::chrono::milliseconds(100));
    platform::Clock::advance(80);
    pump_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(file_exists(PreviewFile())) << "the source's timer ran early";
    EXPECT_TRUE(Control().IsPreviewRunning());
    platform::Clock::advance(20);
    pump_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(file_exists(PreviewFile()));
    EXPECT_FALSE(Control().IsPreviewRunning());
}

// Calls fn for every key below key (key itself included) by full name.
void for_each_key(HKEY root, const std::string& name, const std::function<void(const std::string&)>& fn) {
    fn(name);
    HKEY key = nullptr;
    if (platform::RegOpenKeyExA(root, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    std::vector<std::string> children;
    char child[256];
    for (DWORD i = 0; platform::RegEnumKeyA(key, i, child, sizeof child) == ERROR_SUCCESS; ++i)
        children.push_back(child);
    platform::RegCloseKey(key);
    for (const std::string& c : children)
        for_each_key(root, name + "\\" + c, fn);
}

// Sets the red highlight of every film record of the negative settings.
void set_every_red_highlight(uint32_t value) {
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                           static_cast<BYTE>(value >> 24)};
    for_each_key(HKEY_LOCAL_MACHINE, "SOFTWARE\\Ventora\\QVDSPLib\\NegativeSettings", [&](const std::string& name) {
        HKEY key = nullptr;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        DWORD size = 0;
        if (platform::RegQueryValueExA(key, "RedHighlight", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS)
            EXPECT_EQ(platform::RegSetValueExA(key, "RedHighlight", 0, REG_BINARY, bytes, 4), ERROR_SUCCESS);
        platform::RegCloseKey(key);
    });
}

TEST_F(RealOnePlatform, AFilmRecordWrittenHereIsReadAtOnceByTheImageLibrary) {
    ASSERT_TRUE(Preview(kPreviewArea, kPreviewDpi));
    QVgEngineInterface& engine = *Control().GetEngineInterface();
    ScanJob& record = *Job().GetScanJob();
    ASSERT_EQ(engine.ProcessImage(QV_CMD_OPEN_PREVIEW, &record), 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(record.Width) * 3 * static_cast<size_t>(record.Lines));
    ImageDescriptor display{0, static_cast<int32_t>(record.Width), record.Lines,
                            static_cast<int32_t>(record.Width) * 3, 3, 24, pixels.data()};
    // The film tables the library makes for a negative of one make and
    // speed, in the preview's table block: red, then green and blue.
    auto film_tables = [&] {
        record.FilmType = 2;
        record.DisplayImage = &display;
        EXPECT_EQ(engine.ProcessImage(QV_CMD_CURVES_TO_PREVIEW, &record), 0);
        record.DisplayImage = nullptr;
        const uint8_t* block = static_cast<const uint8_t*>(record.Luts);
        return block != nullptr ? std::vector<uint8_t>(block + QV_LUT_FILM_RED, block + QV_LUT_FILM_RED + 3 * 256)
                                : std::vector<uint8_t>();
    };
    const std::vector<uint8_t> built_in = film_tables();  // the first read writes the records
    ASSERT_EQ(built_in.size(), 3u * 256u);
    set_every_red_highlight(60);
    const std::vector<uint8_t> written = film_tables();
    set_every_red_highlight(200);
    const std::vector<uint8_t> rewritten = film_tables();
    auto part = [](const std::vector<uint8_t>& tables, int channel) {
        return std::vector<uint8_t>(tables.begin() + 256 * channel, tables.begin() + 256 * (channel + 1));
    };
    // Each write shows in the very next call, in red only.
    EXPECT_NE(part(written, 0), part(built_in, 0));
    EXPECT_NE(part(rewritten, 0), part(written, 0));
    for (int channel : {1, 2}) {
        EXPECT_EQ(part(written, channel), part(built_in, channel));
        EXPECT_EQ(part(rewritten, channel), part(built_in, channel));
    }
    static_cast<void>(engine.ProcessImage(QV_CMD_CLOSE_PREVIEW, &record));
}

}  // namespace
}  // namespace twain_test
