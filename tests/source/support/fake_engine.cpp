#include "fake_engine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "interfaces/engine.h"
#include "platform/win/event.h"
#include "platform/win/stop_token.h"
#include "source/control/scan_batch_run.h"

namespace twain_test {
namespace {

struct EngineState {
    std::mutex lock;
    std::thread thread;
    platform::StopToken stop;
    std::atomic<bool> running{false};
    std::atomic<int> batches{0};
    std::atomic<int> stops{0};
    std::vector<std::string> paths;
    std::vector<uint32_t> file_types;
    std::vector<ScanJob> records;
    uint8_t entry_count = 0;
    FakeScanScript script;
    FakePreviewScript preview_script;
    FakePreviewLog preview_log;
    std::vector<uint8_t> converted;  // the block QVeProcessImage hands back
};

EngineState& state() {
    static EngineState s;
    return s;
}

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A bottom-up BMP of the entry's lines, as the engine's transfer file is.
void write_bmp(const std::string& path, const control::EntryPlan& plan, const std::vector<uint8_t>& lines) {
    uint16_t bits = 0;
    if (plan.line_art)
        bits = 1;
    else if (plan.sample_bytes == 3)
        bits = 24;
    else if (plan.sample_bytes == 1)
        bits = 8;
    if (bits == 0 || plan.bytes_per_line == 0)
        return;
    const uint32_t colours = bits == 24 ? 0 : (bits == 8 ? 256 : 2);
    const uint32_t stride = (plan.bytes_per_line + 3) / 4 * 4;
    const uint32_t rows = static_cast<uint32_t>(lines.size() / plan.bytes_per_line);
    const uint32_t offset = 54 + colours * 4;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + stride * rows);
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, plan.pixels_per_line);
    put32(out, rows);
    put16(out, 1);
    put16(out, bits);
    put32(out, 0);
    put32(out, stride * rows);
    put32(out, 11811);
    put32(out, 11811);
    put32(out, colours);
    put32(out, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t v = static_cast<uint8_t>(colours == 2 ? i * 255 : i);
        out.push_back(v);
        out.push_back(v);
        out.push_back(v);
        out.push_back(0);
    }
    for (uint32_t r = rows; r-- > 0;) {
        const uint8_t* line = lines.data() + static_cast<size_t>(r) * plan.bytes_per_line;
        for (uint32_t x = 0; x < plan.bytes_per_line; ++x) {
            if (bits == 24 && x % 3 == 0) {
                out.push_back(line[x + 2]);
                out.push_back(line[x + 1]);
                out.push_back(line[x]);
                x += 2;
                continue;
            }
            out.push_back(line[x]);
        }
        for (uint32_t p = plan.bytes_per_line; p < stride; ++p)
            out.push_back(0);
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
}

void run_batch(ScanBatchHeader* header, EngineNotifyProc notify) {
    EngineState& s = state();
    control::RunningBatch* batch = control::GetRunningBatch();
    const FakeScanScript script = s.script;
    int index = 0;
    for (ScanBatchEntry* entry = header->FirstEntry; entry != nullptr; entry = entry->Next, ++index) {
        if (s.stop.stop_requested())
            break;
        notify(nullptr, 0, NOTIFY_SCAN_START);
        const control::EntryPlan plan =
            batch != nullptr && index < static_cast<int>(batch->plans.size()) ? batch->plans[static_cast<size_t>(index)]
                                                                            : control::EntryPlan{};
        std::vector<uint8_t> lines(static_cast<size_t>(plan.bytes_per_line) * plan.expected_lines);
        for (uint32_t y = 0; y < plan.expected_lines; ++y)
            for (uint32_t x = 0; x < plan.bytes_per_line; ++x)
                lines[static_cast<size_t>(y) * plan.bytes_per_line + x] = fake_pixel_byte(index, y, x);
        bool first = true;
        for (uint32_t y = 0; y < plan.expected_lines && !s.stop.stop_requested(); y += script.lines_per_chunk) {
            const uint32_t count = std::min(script.lines_per_chunk, plan.expected_lines - y);
            // The engine hands the chunk over from a buffer of its own that
            // it reuses, so a reader that keeps the pointer reads garbage.
            std::vector<uint8_t> chunk(lines.begin() + static_cast<long>(y) * plan.bytes_per_line,
                                       lines.begin() + static_cast<long>(y + count) * plan.bytes_per_line);
            notify(chunk.data(), static_cast<int32_t>(chunk.size()), NOTIFY_SCAN_DATA);
            std::fill(chunk.begin(), chunk.end(), 0xEE);
            if (first && script.fail_code != 0) {
                notify(nullptr, 0, script.fail_code);
                s.running = false;
                return;
            }
            if (first && script.hold_after_first_chunk) {
                platform::Event never(platform::Event::Reset::Manual);
                never.wait(platform::kNoTimeout, &s.stop);
            }
            first = false;
        }
        if (s.stop.stop_requested())
            break;
        write_bmp(entry->OutputPath, plan, lines);
        notify(nullptr, 0, NOTIFY_SCAN_DONE);
    }
    if (s.stop.stop_requested())
        notify(nullptr, 0, NOTIFY_STOPPED);
    s.running = false;
}

int32_t fake_scan_async(ScanBatchHeader* header, EngineNotifyProc notify, int32_t) {
    EngineState& s = state();
    if (s.running)
        return 5;
    if (s.thread.joinable())
        s.thread.join();
    s.stop.reset();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.paths.clear();
        s.file_types.clear();
        s.records.clear();
        s.entry_count = header->EntryCount;
        for (ScanBatchEntry* entry = header->FirstEntry; entry != nullptr; entry = entry->Next) {
            s.paths.emplace_back(entry->OutputPath);
            s.file_types.push_back(entry->FileType);
            s.records.push_back(entry->Job);
        }
    }
    ++s.batches;
    s.running = true;
    s.thread = std::thread(run_batch, header, notify);
    return 0;
}

void run_preview(PreviewRequest request, EngineNotifyProc notify) {
    EngineState& s = state();
    const FakePreviewScript script = s.preview_script;
    const uint32_t bytes_per_line = fake_preview_bytes_per_line(request);
    const uint32_t lines = fake_preview_lines(request);
    notify(nullptr, 0, NOTIFY_PREVIEW_START);
    bool first = true;
    for (uint32_t y = 0; y < lines && !s.stop.stop_requested(); y += script.lines_per_band) {
        const uint32_t count = std::min(script.lines_per_band, lines - y);
        std::vector<uint8_t> band(static_cast<size_t>(count) * bytes_per_line);
        for (uint32_t line = 0; line < count; ++line)
            for (uint32_t x = 0; x < bytes_per_line; ++x)
                band[static_cast<size_t>(line) * bytes_per_line + x] = fake_preview_byte(y + line, x);
        notify(band.data(), static_cast<int32_t>(band.size()), NOTIFY_PREVIEW_DATA);
        std::fill(band.begin(), band.end(), 0xEE);
        if (first && script.fail_code != 0) {
            notify(nullptr, 0, script.fail_code);
            s.running = false;
            return;
        }
        if (first && script.hold_after_first_band) {
            {
                std::lock_guard<std::mutex> guard(s.lock);
                s.preview_log.holding = true;
            }
            platform::Event never(platform::Event::Reset::Manual);
            never.wait(platform::kNoTimeout, &s.stop);
        }
        first = false;
    }
    notify(nullptr, 0, s.stop.stop_requested() ? NOTIFY_STOPPED : NOTIFY_PREVIEW_DONE);
    s.running = false;
}

int32_t fake_preview_async(PreviewRequest* request, EngineNotifyProc notify, int32_t) {
    EngineState& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.preview_log.requests.push_back(*request);
    }
    if (s.preview_script.start_status != 0)
        return s.preview_script.start_status;
    if (s.running)
        return 5;
    if (s.thread.joinable())
        s.thread.join();
    s.stop.reset();
    if (!s.preview_script.plays)
        return 0;
    s.running = true;
    s.thread = std::thread(run_preview, *request, notify);
    return 0;
}

int32_t fake_process_image(int32_t command, ScanJob* job) {
    EngineState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.preview_log.commands.push_back(command);
    s.preview_log.command_files.emplace_back(job != nullptr && job->RawFilePath != nullptr ? job->RawFilePath : "");
    if (command == QV_CMD_CURVES_TO_PREVIEW && job != nullptr && job->DisplayImage != nullptr) {
        const ImageDescriptor& display = *job->DisplayImage;
        s.preview_log.displays.push_back(display);
        s.preview_log.display_flags.push_back(job->Flags);
        const size_t shown = display.data != nullptr ? std::min<size_t>(16, static_cast<size_t>(display.bytes_per_line)) : 0;
        s.preview_log.display_bytes.emplace_back(display.data, display.data + shown);
    }
    if (command == QV_CMD_REFRESH_PREVIEW && job != nullptr && !s.preview_script.converted.empty()) {
        s.converted = s.preview_script.converted;
        job->Data = s.converted.data();
        job->DataSize = static_cast<int32_t>(s.converted.size());
    }
    return 0;
}

int32_t fake_generate_scan_frame_list(const char* raw_path, int32_t holder_type, FrameEntry* frames,
                                      int16_t* count) {
    EngineState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.preview_log.frame_files.emplace_back(raw_path != nullptr ? raw_path : "");
    s.preview_log.frame_holders.push_back(holder_type);
    const size_t n = std::min<size_t>(s.preview_script.frames.size(), QV_FRAME_ENTRY_CAPACITY);
    for (size_t i = 0; i < n; ++i)
        frames[i] = s.preview_script.frames[i];
    *count = static_cast<int16_t>(n);
    return n > 0 ? 0 : 1;
}

}  // namespace

uint8_t fake_preview_byte(uint32_t line, uint32_t offset) {
    return static_cast<uint8_t>(line * 13 + offset * 5 + 3);
}

uint32_t fake_preview_bytes_per_line(const PreviewRequest& request) {
    return static_cast<uint32_t>(request.Width) * request.ResolutionX / 100 / 4 * 4 * 3;
}

uint32_t fake_preview_lines(const PreviewRequest& request) {
    return static_cast<uint32_t>(request.Height) * request.ResolutionY / 100;
}

FakePreviewScript& fake_preview_script() { return state().preview_script; }

FakePreviewLog fake_preview_log() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().preview_log;
}

uint8_t fake_pixel_byte(int entry, uint32_t line, uint32_t offset) {
    return static_cast<uint8_t>(entry * 61 + line * 7 + offset * 3 + 11);
}

FakeScanScript& fake_scan_script() { return state().script; }

bool join_fake_engine(uint64_t timeout_ms) {
    EngineState& s = state();
    // Real time: under an automatic clock the engine's own waits move the
    // injected clock by minutes at once, which would end this wait early.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (s.running && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (s.running)
        return false;
    if (s.thread.joinable())
        s.thread.join();
    return true;
}

void reset_fake_engine() {
    EngineState& s = state();
    s.stop.request_stop();
    join_fake_engine(10000);
    s.stop.reset();
    s.batches = 0;
    s.stops = 0;
    s.script = FakeScanScript{};
    s.preview_script = FakePreviewScript{};
    std::lock_guard<std::mutex> guard(s.lock);
    s.paths.clear();
    s.file_types.clear();
    s.records.clear();
    s.entry_count = 0;
    s.preview_log = FakePreviewLog{};
    s.converted.clear();
}

bool fake_engine_running() { return state().running; }
int fake_engine_batches() { return state().batches; }
int fake_engine_stops() { return state().stops; }

std::vector<std::string> fake_engine_paths() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().paths;
}

std::vector<uint32_t> fake_engine_file_types() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().file_types;
}

std::vector<ScanJob> fake_engine_records() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().records;
}

int fake_engine_entry_count() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().entry_count;
}

int32_t fake_engine_stop() {
    ++state().stops;
    state().stop.request_stop();
    return 0;
}

std::vector<platform::FakeEntry> fake_engine_scan_entries() {
    return {{"QVeScanAsync", reinterpret_cast<void*>(&fake_scan_async)},
            {"QVePreviewAsync", reinterpret_cast<void*>(&fake_preview_async)},
            {"QVeProcessImage", reinterpret_cast<void*>(&fake_process_image)},
            {"QVeGenerateScanFrameList", reinterpret_cast<void*>(&fake_generate_scan_frame_list)}};
}

}  // namespace twain_test
