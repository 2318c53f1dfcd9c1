// The plain scanner device of IEEE-1394 and SCSI scanners and of the bridge
// scanner: gamma download for a final scan, the scan window, and the start
// with its calibration-line exchange.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/scanner_device.h"

namespace engine {

class GenericScannerDevice : public ScannerDevice {
public:
    int32_t GetCapabilities(ScannerCapabilities* capabilities) override;
    int32_t StartScan(const ScanFrameParameters* frame, ScanBatchEntry* entry) override;
    int32_t EndScan() override;

    // Readiness wait and sense check, then the calibration-line pass.
    int32_t ReadCalibrationGains();
    int32_t CalibrationLinePass(const uint8_t* sense, uint32_t sense_length);

private:
    [[nodiscard]] int32_t download_gamma(ScanBatchEntry& entry);

    std::unique_ptr<ScannerCapabilities> m_capabilities;
    std::unique_ptr<ScanFrameParameters> m_frame;
};

// The first frame of a one-scan batch has started the scanner.
bool batch_scan_started();
// Clears that mark at the end of such a batch.
void ClearFirstScanFlag();

}  // namespace engine
