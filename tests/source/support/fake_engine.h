// A scanning engine in the test process: QVeScanAsync plays each entry of
// the batch on a thread of its own (211, chunks of 212, 213), writes the
// entry's lines as a bottom-up BMP at its output path, and honours
// QVeStopScan. QVeReleaseEngine joins the thread. QVePreviewAsync plays a
// preview the same way (201, bands of 202, 203); QVeProcessImage and
// QVeGenerateScanFrameList record their calls and answer from a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/engine.h"
#include "interfaces/image_library.h"
#include "platform/win/library.h"

namespace twain_test {

struct FakeScanScript {
    uint32_t lines_per_chunk = 7;
    int fail_code = 0;         // a status instead of the batch's end, after the first chunk
    bool hold_after_first_chunk = false;  // waits for a stop after the first chunk
};

// How the fake plays a preview and answers the image library's commands.
struct FakePreviewScript {
    uint32_t lines_per_band = 5;
    bool plays = true;         // false: the preview starts and nothing is notified
    int fail_code = 0;         // a status instead of 203, after the first band
    bool hold_after_first_band = false;  // waits for a stop after the first band
    int start_status = 0;      // QVePreviewAsync's answer; not 0: nothing starts
    // QVeProcessImage command 4 hands this back as the converted preview.
    std::vector<uint8_t> converted;
    // QVeGenerateScanFrameList's frames.
    std::vector<FrameEntry> frames;
};

// What the preview side of the fake saw.
struct FakePreviewLog {
    std::vector<PreviewRequest> requests;
    std::vector<int32_t> commands;            // QVeProcessImage, in order
    std::vector<std::string> command_files;   // the record's RawFilePath at each ("" for none)
    std::vector<std::string> frame_files;     // QVeGenerateScanFrameList's path
    std::vector<int32_t> frame_holders;
    // At each command 3: the display copy's descriptor and the record's
    // Flags, and the copy's first bytes.
    std::vector<ImageDescriptor> displays;
    std::vector<uint32_t> display_flags;
    std::vector<std::vector<uint8_t>> display_bytes;
    // The preview holds after its first band, which is wholly delivered.
    bool holding = false;
};

FakeScanScript& fake_scan_script();
FakePreviewScript& fake_preview_script();
FakePreviewLog fake_preview_log();
void reset_fake_engine();
// Joins the batch thread; true when it ended within timeout_ms.
bool join_fake_engine(uint64_t timeout_ms);
bool fake_engine_running();
int fake_engine_batches();
int fake_engine_stops();
// The entries' output paths and file types as the engine was given them.
std::vector<std::string> fake_engine_paths();
std::vector<uint32_t> fake_engine_file_types();
// The entries' scan records as the engine was given them, and the header's
// entry count.
std::vector<ScanJob> fake_engine_records();
int fake_engine_entry_count();

// The byte at (line, offset) of an entry's scanned lines.
uint8_t fake_pixel_byte(int entry, uint32_t line, uint32_t offset);
// The byte at (line, offset) of a preview's lines.
uint8_t fake_preview_byte(uint32_t line, uint32_t offset);
// The geometry the fake previews a request in.
uint32_t fake_preview_bytes_per_line(const PreviewRequest& request);
uint32_t fake_preview_lines(const PreviewRequest& request);

// The engine's scan entries, for the fixture's fake module.
std::vector<platform::FakeEntry> fake_engine_scan_entries();
int32_t fake_engine_stop();

}  // namespace twain_test
