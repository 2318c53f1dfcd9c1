// Shared by the engine tests: a private system folder holding the real
// device modules, image library, file writer and gamma library beside a
// SimScanner.ini of the test's choosing, and a recorder of what the engine
// notifies.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/engine.h"
#include "interfaces/scanner_capabilities.h"
#include "platform/win/temp_system_folder.h"

namespace engine_test {

// One notification as the callback saw it.
struct Notice {
    int32_t code;
    int32_t length;
};

// Collects notifications (and the bytes of 202 and 212) from the engine's
// threads; one recorder is current at a time.
class NoticeRecorder {
public:
    NoticeRecorder();
    ~NoticeRecorder();
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    static void callback(void* data, int32_t length, int32_t code);

    // Waits (bounded, real time) until a notice with one of the end codes
    // (203, 214 or a failure; 213 when count_scan_done) has come count times.
    bool wait_for_end(std::chrono::milliseconds limit, int count = 1);
    // Waits until a notice with code has come.
    bool wait_for_code(int32_t code, std::chrono::milliseconds limit);
    std::vector<Notice> notices();
    std::vector<uint8_t> data(int32_t code);
    // Codes only, with runs of one data code folded into one entry.
    std::vector<int32_t> folded_codes();

    // Called on the callback's thread once the first notice of this code arrives.
    int32_t hold_code = 0;
    void (*on_hold)() = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Notice> m_notices;
    std::vector<uint8_t> m_preview;
    std::vector<uint8_t> m_scan;
};

// A system folder with the suite's real libraries and the module table.
class RealSystem : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // SimScanner.ini with one SCSI scanner (Lumora 900 at path 1, target 4)
    // and the fault lines given (each "Key=value\n").
    void write_simulator(const std::string& faults = "", const std::string& model = "Lumora 900");
    static ScannerListRecord scsi_record();
    // QVeInitEngine, QVeChooseScanner and the capabilities.
    void open_scanner();

    platform::TempSystemFolder m_folder;
    ScannerCapabilities m_caps{};
};

}  // namespace engine_test
