// The synchronous forms of preview and scan: a callback that writes the
// preview to Preview.dat in the documents folder and records how the work
// ended, and the wait of the calling thread for that end.
#pragma once

#include <cstdint>

namespace engine {

// Opens a synchronous call: clears the result and arms the done event.
void begin_sync_call();
// Ends it: later notifications touch nothing.
void end_sync_call();
// Waits until the done event is set or still_running() turns false.
void wait_sync_done(bool (*still_running)(void*), void* context);
// Marks the end of the work (also when no notification did).
void signal_sync_done();
int32_t sync_result();

void SyncModeCallback(void* data, int32_t length, int32_t code);

}  // namespace engine
