// A file writer in place of QVFileFormat for the hand-off tests: it records
// every command with what it was given, writes nothing, and fails a chosen
// command on request. The data source binds the writer once per process, so
// one fake serves every test and each resets it.
#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/file_format.h"
#include "platform/win/library.h"
#include "source/control/file_format_binding.h"
#include "source/control/separation_output.h"

namespace twain_test {

struct WriterCall {
    int32_t command;
    std::vector<uint8_t> bytes;  // 13: the text; 20-22: the block after its length word
    FileFormatRecord record{};   // 1
    int32_t first_line = 0;      // 2
    uint32_t band_bytes = 0;     // 2
};

struct FakeWriter {
    std::mutex lock;
    std::vector<WriterCall> calls;
    int32_t fail_command = 0;  // answered -7 (and the others 0)
    int fail_after = 0;        // calls of fail_command that still succeed first

    static FakeWriter& get() {
        static FakeWriter writer;
        return writer;
    }
    void reset(int32_t failing = 0, int after = 0) {
        std::lock_guard<std::mutex> hold(lock);
        calls.clear();
        fail_command = failing;
        fail_after = after;
    }
    std::vector<WriterCall> taken() {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }
    std::vector<int32_t> commands() {
        std::vector<int32_t> list;
        for (const WriterCall& call : taken())
            list.push_back(call.command);
        return list;
    }

    static int32_t entry(int32_t command, int32_t /*file*/, void* record) {
        FakeWriter& self = get();
        std::lock_guard<std::mutex> hold(self.lock);
        WriterCall call;
        call.command = command;
        if (command == FILEFORMAT_DESCRIPTION) {
            const char* text = static_cast<const char*>(record);
            call.bytes.assign(text, text + std::strlen(text));
        } else if (command >= FILEFORMAT_TAG_BLOCK_FIRST && command <= FILEFORMAT_TAG_BLOCK_LAST) {
            const auto* block = static_cast<const uint8_t*>(record);
            const size_t length = block[0] | (block[1] << 8);
            call.bytes.assign(block + 2, block + 2 + length);
        } else if (command == FILEFORMAT_BEGIN) {
            call.record = *static_cast<const FileFormatRecord*>(record);
        } else if (command == FILEFORMAT_WRITE_BAND) {
            const auto* band = static_cast<const FileFormatBand*>(record);
            call.first_line = band->first_line;
            call.band_bytes = band->bytes;
        }
        self.calls.push_back(call);
        if (command != self.fail_command)
            return 0;
        if (self.fail_after > 0) {
            --self.fail_after;
            return 0;
        }
        return -7;
    }

    // Bound as the data source's writer and reset, with what earlier
    // hand-offs left for the host's thread taken; false when not bound.
    static bool bind() {
        platform::register_fake_module("QVFileFormat",
                                       {{"FileFormat", reinterpret_cast<void*>(&FakeWriter::entry)}});
        if (EnsureFileFormatLoaded() != 1)
            return false;
        get().reset();
        (void)control::TakeSeparationWarnings();
        control::ResetSeparationWait();
        return true;
    }
};

// A hand-off of lines of 8-bit RGB pixels at 300 dpi to handoff_path.
inline control::SeparationPlan rgb_handoff_plan(const std::string& handoff_path, uint16_t format, uint32_t pixels,
                                                uint32_t lines) {
    control::SeparationPlan plan;
    plan.handoff_path = handoff_path;
    plan.band.pixels_per_line = pixels;
    plan.band.lines = lines;
    plan.band.bytes_per_line = pixels * 3;
    plan.band.total_bytes = pixels * 3 * lines;
    plan.supported = true;
    plan.tiff = format == FILEFORMAT_TIFF;
    FileFormatRecord& r = plan.record;
    r.format = format;
    r.width = pixels;
    r.height = lines;
    r.color_mode = FILEFORMAT_RGB;
    r.bits_per_pixel = 24;
    r.bits_per_sample = 8;
    r.x_resolution = r.y_resolution = 300;
    return plan;
}

}  // namespace twain_test
