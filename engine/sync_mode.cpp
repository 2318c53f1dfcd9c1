// State of the synchronous calls. The callback runs on worker threads while
// the caller waits, so the state sits behind one mutex, and a notification
// that arrives after the call has ended finds nothing armed.
#include "engine/sync_mode.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "interfaces/engine_records.h"
#include "platform/win/event.h"
#include "platform/win/files.h"
#include "platform/win/system_folder.h"

namespace engine {

namespace {

struct SyncState {
    std::FILE* file = nullptr;
    int32_t result = 0;
    bool file_failed = false;
};

std::mutex g_mutex;
std::unique_ptr<SyncState> g_state;
platform::Event g_done{platform::Event::Reset::Manual};
int32_t g_last_result = 0;

void close_file(SyncState& state) {
    if (state.file == nullptr)
        return;
    if (std::fclose(state.file) != 0)
        state.file_failed = true;
    state.file = nullptr;
}

std::string preview_file_path() {
    std::string folder = platform::documents_folder();
    platform::CreateDirectoryA(folder.c_str(), nullptr);
    if (!platform::has_trailing_separator(folder))
        folder += '/';
    return folder + "Preview.dat";
}

}  // namespace

void begin_sync_call() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_state = std::make_unique<SyncState>();
    g_last_result = 0;
    g_done.reset();
}

void end_sync_call() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_state) {
        close_file(*g_state);
        g_last_result = g_state->result;
    }
    g_state.reset();
}

void wait_sync_done(bool (*still_running)(void*), void* context) {
    while (!g_done.is_set() && still_running(context))
        (void)g_done.wait(1000);
}

void signal_sync_done() { g_done.set(); }

int32_t sync_result() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_state ? g_state->result : g_last_result;
}

void SyncModeCallback(void* data, int32_t length, int32_t code) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_state)
        return;
    SyncState& state = *g_state;
    switch (code) {
    case NOTIFY_PREVIEW_START:
        close_file(state);
        state.file = platform::fopen_path(preview_file_path(), "w+b");
        state.file_failed = state.file == nullptr;
        break;
    case NOTIFY_PREVIEW_DATA:
        if (state.file != nullptr && length > 0 &&
            std::fwrite(data, 1, static_cast<size_t>(length), state.file) != static_cast<size_t>(length))
            state.file_failed = true;
        break;
    case NOTIFY_PREVIEW_DONE:
        close_file(state);
        // A preview that could not be kept is no success.
        if (state.file_failed && state.result == 0)
            state.result = -12;
        g_done.set();
        break;
    case NOTIFY_SCAN_START:
    case NOTIFY_SCAN_DATA:
    case NOTIFY_SCAN_DONE:
        // A batch ends with its thread, not with an entry's end.
        break;
    default:
        close_file(state);
        state.result = code;
        g_done.set();
        break;
    }
}

}  // namespace engine
