// The engine's process-wide state: the one engine object, the registered
// notification callback, and the control block its worker threads poll.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "interfaces/engine_records.h"
#include "platform/win/stop_token.h"

namespace engine {

class ScanEngine;

// Polled by every worker loop. QVeStopScan sets the stop flag and wakes
// every wait registered with the token.
struct ScanThreadControl {
    std::atomic<uint8_t> preview{0};
    ScanEngine* engine = nullptr;
    std::atomic<uint8_t> stop{0};
    platform::StopToken stop_token;

    bool stopped() const { return stop.load() == 1; }
    void request_stop() {
        stop.store(1);
        stop_token.request_stop();
    }
    void clear_stop() {
        stop.store(0);
        stop_token.reset();
    }
};

ScanEngine* engine_object();
void set_engine_object(ScanEngine* engine);

// Created by the first preview or batch, deleted by ReleaseScanner.
ScanThreadControl* thread_control();
ScanThreadControl& ensure_thread_control();
void delete_thread_control();

void register_notify(EngineNotifyProc callback);
// Calls the registered callback when there is one; 0.
int32_t Notify(void* data, int32_t length, int32_t code);

// Sleeps ms on the clock; false when a stop request cut it short.
bool pause_ms(uint32_t ms);

}  // namespace engine
