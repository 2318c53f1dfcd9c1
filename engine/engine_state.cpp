// Process-wide engine state.
#include "engine/engine_state.h"

#include "platform/win/clock.h"

namespace engine {

namespace {

std::atomic<ScanEngine*> g_engine{nullptr};
std::atomic<EngineNotifyProc> g_notify{nullptr};
std::unique_ptr<ScanThreadControl> g_control;

}  // namespace

ScanEngine* engine_object() { return g_engine.load(); }
void set_engine_object(ScanEngine* engine) { g_engine.store(engine); }

ScanThreadControl* thread_control() { return g_control.get(); }

// Hands back the same block until delete_thread_control, so a stop request stays set between calls
// until clear_stop.
ScanThreadControl& ensure_thread_control() {
    if (!g_control)
        g_control = std::make_unique<ScanThreadControl>();
    return *g_control;
}

void delete_thread_control() { g_control.reset(); }

void register_notify(EngineNotifyProc callback) { g_notify.store(callback); }

int32_t Notify(void* data, int32_t length, int32_t code) {
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // registers a new one in between.
    if (EngineNotifyProc callback = g_notify.load())
        callback(data, length, code);
    return 0;
}

bool pause_ms(uint32_t ms) {
    // Without a control block nothing can interrupt the wait, so the plain sleep reports true.
    if (ScanThreadControl* control = thread_control())
        return control->stop_token.sleep_for(ms);
    platform::Clock::sleep_ms(ms);
    return true;
}

}  // namespace engine
