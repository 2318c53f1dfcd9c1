// The engine's notifications of a batch scan: job started, a processed
// chunk, job done, stopped or failed. They run on the engine's threads,
// hand each chunk of a host image to the TWAIN transfer and leave every
// window and job-list change to the host's thread.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace control {

// EngineNotifyProc of QVeScanAsync.
void ScanNotify(void* data, int32_t length, int32_t code);

}  // namespace control
