// The device object of the chosen scanner: what every device class does.
#pragma once

#include <cstdint>

#include "interfaces/device_module.h"
#include "interfaces/engine_records.h"

namespace engine {

class ScannerDevice {
public:
    virtual ~ScannerDevice() = default;
    virtual int32_t GetCapabilities(ScannerCapabilities* capabilities) = 0;
    // entry is null for a preview.
    virtual int32_t StartScan(const ScanFrameParameters* frame, ScanBatchEntry* entry) = 0;
    virtual int32_t EndScan() = 0;
};

}  // namespace engine
