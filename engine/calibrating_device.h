// The device of the USB scanners with an analogue front end (every USB
// scanner but the bridge one): before each frame an outside calibration
// module measures the scanner and reports how far the frame must move;
// the device then sets the corrected window. It also carries a calibration
// procedure of its own, driven by neloqapi.ini (calibrate*.cpp), which no
// scan path calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/calibration_settings.h"
#include "engine/scanner_device.h"
#include "interfaces/calibrate_scanner_record.h"
#include "platform/win/types.h"

namespace engine {

class AfeUsbScannerDevice : public ScannerDevice {
public:
    AfeUsbScannerDevice();
    ~AfeUsbScannerDevice() override;
    AfeUsbScannerDevice(const AfeUsbScannerDevice&) = delete;
    AfeUsbScannerDevice& operator=(const AfeUsbScannerDevice&) = delete;

    int32_t GetCapabilities(ScannerCapabilities* capabilities) override;
    int32_t StartScan(const ScanFrameParameters* frame, ScanBatchEntry* entry) override;
    int32_t EndScan() override;
    // 1 success, 0 failure. Works on the frame of the last StartScan.
    int32_t Calibrate();

    // The calibration steps, each 1 on success and 0 on failure.
    int32_t ReadCalibrationSettings();
    int32_t FindLer();
    int32_t FindSer();
    int32_t CalibrateDcOffset(int type);
    int32_t CalibrateVgaGain();
    int32_t CalibrateShading();
    int32_t WarmupTest();
    void SaveDebugDump(const void* buffer, size_t length, const char* name);

    // Test views.
    const ScanFrameParameters* frame_copy() const { return m_frame.get(); }
    const DriverCommandRecord* command_record() const { return m_command.get(); }
    int32_t line_count() const { return m_lineCount; }
    int32_t x_offset() const { return m_xOffset; }
    int32_t y_offset() const { return m_yOffset; }
    // The carriage position and the two targets Calibrate works with.
    int32_t position() const { return m_lineCount; }
    int32_t target(int index) const { return m_targets[index]; }
    int32_t dc_level(int channel) const { return m_dcLevel[channel]; }
    int32_t gain(int channel) const { return m_gain[channel]; }
    bool calibrated() const { return m_calibrated; }
    bool calibrated_flatbed() const { return m_calibratedFlatbed; }
    bool calibrated_film() const { return m_calibratedFilm; }

    // Makes the n-th of the device's own allocations from now fail (0: none).
    static void fail_allocation_for_tests(int nth);

private:
    bool colour() const;
    bool film() const;
    int32_t send(uint32_t code);
    // One line through 810 into buffer (length bytes).
    int32_t read_line(void* buffer, uint32_t length, uint32_t pixels, uint16_t resolution, uint16_t start,
                      uint8_t read_mode);
    void* heap_alloc(size_t bytes);
    void destroy_heap();
    void free_command();
    void reset_front_end();
    void set_fixed_reference(bool use_film_values);
    void move_carriage(int32_t target);
    void write_position();
    void show_status(const std::string& text) const;
    void show_button_test();
    void recompute_negative_gains();
    int32_t level_test_series(bool gain_series, uint32_t pixels, uint16_t start, uint32_t black);

    std::unique_ptr<ScanFrameParameters> m_frame;
    std::unique_ptr<CalibrateScannerRecord> m_calibration;
    std::unique_ptr<ScannerCapabilities> m_capabilities;
    std::unique_ptr<DriverCommandRecord> m_command;
    std::unique_ptr<uint32_t[]> m_cells;  // the command record's three value cells
    int32_t m_chipVendor = 0;
    int32_t m_lineCount = 0;
    int32_t m_xOffset = 0;
    int32_t m_yOffset = 0;
    int32_t m_targets[2] = {};
    uint32_t m_baseResolution = 1200;
    int32_t m_dcLevel[3] = {};
    int32_t m_gain[3] = {};
    double m_evenMean[3] = {};
    double m_oddMean[3] = {};
    HANDLE m_heap = nullptr;
    CalibrationSettings m_settings;
    bool m_calibrated = false;
    bool m_calibratedFlatbed = false;
    bool m_calibratedFilm = false;
    // Ranges the front end reported: upper, start, lower.
    uint32_t m_offsetRange[3] = {};
    uint32_t m_gainRange[3] = {};
};

}  // namespace engine
