// A scanning engine in the test process: QVeScanAsync plays each entry of
// the batch on a thread of its own (211, chunks of 212, 213), writes the
// entry's lines as a bottom-up BMP at its output path, and honours
// QVeStopScan. QVeReleaseEngine joins the thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/library.h"

namespace twain_test {

struct FakeScanScript {
    uint32_t lines_per_chunk = 7;
    int fail_code = 0;         // a status instead of the batch's end, after the first chunk
    bool hold_after_first_chunk = false;  // waits for a stop after the first chunk
};

FakeScanScript& fake_scan_script();
void reset_fake_engine();
// Joins the batch thread; true when it ended within timeout_ms.
bool join_fake_engine(uint64_t timeout_ms);
bool fake_engine_running();
int fake_engine_batches();
int fake_engine_stops();
// The entries' output paths and file types as the engine was given them.
std::vector<std::string> fake_engine_paths();
std::vector<uint32_t> fake_engine_file_types();

// The byte at (line, offset) of an entry's scanned lines.
uint8_t fake_pixel_byte(int entry, uint32_t line, uint32_t offset);

// The engine's scan entries, for the fixture's fake module.
std::vector<platform::FakeEntry> fake_engine_scan_entries();
int32_t fake_engine_stop();

}  // namespace twain_test
