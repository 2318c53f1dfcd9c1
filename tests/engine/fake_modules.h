// In-process stand-ins of the libraries the engine loads, registered with
// the loader under their names: a device module, the image library, the
// gamma library and the file writer. Each records its calls and answers
// from a script, so the engine's own steps can be checked one by one.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "interfaces/file_format.h"
#include "interfaces/scan_job.h"
#include "platform/win/clock.h"
#include "platform/win/temp_system_folder.h"

namespace fakes {

struct Write {
    std::vector<uint8_t> bytes;
    uint32_t type;
};

struct StatusAnswer {
    int32_t status;
    uint8_t ready;
    uint32_t length;
};

// The device module's state; guarded by mutex where threads meet.
struct Device {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<Write> writes;
    std::vector<ScanFrameParameters> frames;
    std::vector<uint32_t> scan_flags;
    std::vector<uint32_t> read_lengths;  // image and calibration reads, as asked
    std::deque<StatusAnswer> status_script;  // then {0, 1, 1} for ever
    int32_t create_result = 0;
    ScannerCapabilities caps{};
    uint8_t sense[36] = {};
    uint32_t sense_length = 31;      // what a sense read reports
    int32_t calibration_got = -1;    // -1: as asked; else the length reported
    int32_t image_result = 0;
    uint32_t raw_write_reports = 0;  // 0: the length as given
    std::atomic<int> image_reads{0};
    uint8_t next_byte = 0;
    // Called on the reader's thread before an image read is served, with
    // the number of that read (1 for the first), outside the lock.
    void (*before_image_read)(int read) = nullptr;

    void reset();
    std::vector<std::string> call_log();
};
Device& device();

// Registers the device module under name with every entry but those left out.
void register_device_module(const std::string& name, const std::vector<std::string>& left_out = {});

struct Dsp {
    std::mutex mutex;
    std::vector<int32_t> commands;
    std::vector<int32_t> scanner_ids;
    int32_t begin_result = 0;
    int32_t strip_result = 0;
    int32_t strip_failure_at = 0;  // the n-th strip fails with strip_result
    int strips = 0;
    uint32_t out_width = 0, out_lines = 0;
    int32_t out_bytes_per_line = 0;
    std::vector<uint8_t> strip;  // the strip buffer command 8 hands out
    int32_t rect[4] = {};
    void reset();
};
Dsp& dsp();
void register_image_library(const std::vector<std::string>& left_out = {});

struct Gamma {
    int32_t length = 0;
    uint8_t header0 = 0x23;
    int calls = 0;
};
Gamma& gamma();
void register_gamma_library(bool with_entry = true);

struct Writer {
    std::mutex mutex;
    std::vector<int32_t> commands;
    std::vector<FileFormatRecord> records;
    std::vector<FileFormatBand> bands;
    int32_t begin_result = 0;
    int32_t band_result = 0;
    int band_failure_at = 0;  // the n-th band fails with band_result
    int32_t end_result = 0;
    void reset();
};
Writer& writer();
void register_file_writer(bool with_entry = true);

void unregister_all();

// A private system folder on the automatic clock with NeloModules.ini
// naming the fake bus modules and the placeholder files the module search
// looks for.
class FakeSystem : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void write_modules_ini(const std::string& text);
    // A file the module search finds for name (the loader takes the fake).
    void place(const std::string& library_stem);

    platform::ScopedClock m_clock{platform::ClockMode::Automatic};
    platform::TempSystemFolder m_folder;
};

ScannerListRecord scsi_record();
ScannerListRecord firewire_record();

}  // namespace fakes
