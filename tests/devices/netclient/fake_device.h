// A recording device module behind the test server: each entry point
// records its arguments and answers from the script; reads deliver bytes
// that number their own position, so lost or shifted data show.
#pragma once

#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "interfaces/device_module.h"
#include "test_share_server.h"

namespace net_test {

struct FakeDevice {
    // Script
    int32_t create_result = 0;
    int32_t reserve_result = 0;
    int32_t raw_read_result = 0;
    int32_t get_status_result = 0;
    uint32_t deliver_at_most = UINT32_MAX;  // raw read delivers no more than this
    std::vector<uint8_t> status_answer{0x01, 0x00, 0x00, 0x00};
    ScannerCapabilities caps{};
    uint32_t write_answer = 0;
    bool write_answer_set = false;

    // Record
    std::vector<uint32_t> calls;  // ordinals 1 to 14
    ScannerListRecord record{};
    ScanFrameParameters frame{};
    std::vector<uint8_t> trailing;
    uint32_t scan_flags = 0;
    uint32_t read_type = 0;
    uint32_t set_status_id = 0;
    std::vector<uint8_t> set_status_data;
    uint32_t get_status_type = 0;
    std::vector<uint8_t> get_status_in;
    std::vector<uint8_t> written;
    uint32_t write_type = 0;
    uint32_t command_code = 0;
    std::vector<uint32_t> command_cells;
    std::string command_text;

    std::thread reader;
    std::mutex mutex;

    static FakeDevice& get();
    static void reset();
    static DeviceProcs procs();
    // The byte a read delivers at position i of a transfer.
    static uint8_t byte_at(uint32_t i) { return static_cast<uint8_t>(i * 7 + 3); }
};

}  // namespace net_test
