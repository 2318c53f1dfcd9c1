// The asynchronous read of request 2008: the chunk buffer the module's
// reader thread fills, and the callback that sends each chunk as one frame
// on the data connection. The callback has no context argument, so the
// state is process-wide, as the one server is.
#pragma once

#include <cstddef>
#include <cstdint>

namespace netshare {

class CScanServer;

namespace async_read {

// Points the callback at server (null detaches it).
void attach(CScanServer* server);
// A new buffer of chunk bytes for the read about to start; null when it
// cannot be had. Buffers of earlier reads stay until their reader stopped.
uint8_t* begin(uint32_t chunk);
// After the module started the newest read (and so stopped every earlier
// reader): frees every buffer but the newest.
void release_earlier();
// After the module's readers are gone (scanner object released or module
// freed): frees every buffer.
void release_all();
// Buffers still held, for tests.
size_t buffers_held();

// The RawReadCallback given to the module.
void AsyncReadCallback(uint8_t* data, int32_t length, int32_t state);

}  // namespace async_read
}  // namespace netshare
