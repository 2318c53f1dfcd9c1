// AfeUsbScannerDevice::Calibrate: the device's own calibration of its front
// end, in order: reset, reference edge, first DC offsets, shield edge, the
// film unit's move, warm-up, gains, second DC offsets and shading. The
// searches are in calibrate_levels.cpp, the edges in calibrate_edges.cpp,
// shading and warm-up in their own files.
#include "engine/calibrating_device.h"

#include <algorithm>
#include <cmath>

#include "engine/module_binding.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

constexpr size_t kHeapReserve = 8388608;
constexpr uint32_t kQueryPending = 2;
constexpr uint8_t kNegative = 221;

// Fixed positions for a calibration that skips the reference edge search,
// by chip: the offset, the film or flatbed target and the carriage position.
struct FixedReference {
    int32_t flatbed_offset, flatbed_target;
    int32_t film_offset, film_target;
    int32_t holder_offset, holder_target;  // the film holder test's values
    int32_t position;
    int32_t film_shield, flatbed_shield;   // the shield edge's fixed x offset
};

constexpr FixedReference kChip8 = {146, -330, 4606, 3472, 3377, 3100, -614, 2725, 636};
constexpr FixedReference kOtherChips = {130, -321, 2854, 2125, 1930, 1500, -321, 3114, 375};

const FixedReference& fixed_reference(int32_t chip) { return chip == 8 ? kChip8 : kOtherChips; }

}  // namespace

int32_t AfeUsbScannerDevice::ReadCalibrationSettings() {
    destroy_heap();
    m_heap = platform::HeapCreate(0, kHeapReserve, 0);
    if (m_heap == nullptr)
        return 0;
    const ModuleEntry* entry = GetModuleEntry();
    m_chipVendor = entry != nullptr ? entry->ChipVendorCode : 0;
    for (const char* key : {"ReAdjustDC", "R DCLevel", "G DCLevel", "B DCLevel"})
        delete_calibration_key("NS_DCLevel", key);
    for (int c = 0; c < 3; ++c) {
        m_dcLevel[c] = m_gain[c] = 0;
        m_evenMean[c] = m_oddMean[c] = 0.0;
    }
    m_settings = read_calibration_settings();
    return 1;
}

void AfeUsbScannerDevice::show_button_test() {
    while (platform::MessageBoxA(nullptr, "Test Button?", "Calibration", MB_OKCANCEL) == IDOK) {
        uint32_t value = 0;
        uint32_t length = sizeof value;
        (void)LLGetStatus(kQueryPending, reinterpret_cast<uint8_t*>(&value), &length);
        if (m_chipVendor == 7)
            value &= 0x0F00u;
        const std::string text = formatted("Button Value: %#lx", static_cast<unsigned long>(value));
        (void)platform::MessageBoxA(nullptr, text.c_str(), "Calibration", MB_OK);
    }
}

void AfeUsbScannerDevice::reset_front_end() {
    DriverCommandRecord& c = *m_command;
    QV_AFE_RESET_FLAG(&c) = 0;
    (void)send(QV_AFE_CMD_FINISH);
    c.ColorChannel = 1;
    (void)send(QV_AFE_CMD_OFFSET_RANGE);
    m_offsetRange[0] = *c.InOut16;
    m_offsetRange[1] = *c.InOut20;
    m_offsetRange[2] = *c.InOut24;
    for (uint8_t channel = 1; channel <= 3; ++channel) {
        c.ColorChannel = channel;
        c.Value28 = c.Value32 = m_offsetRange[1];
        (void)send(QV_AFE_CMD_SET_OFFSET);
    }
    c.ColorChannel = 1;
    (void)send(QV_AFE_CMD_GAIN_RANGE);
    m_gainRange[0] = *c.InOut16;
    m_gainRange[1] = *c.InOut20;
    m_gainRange[2] = *c.InOut24;
    for (uint8_t channel = 1; channel <= 3; ++channel) {
        c.ColorChannel = channel;
        c.Value36 = *c.InOut24;
        (void)send(QV_AFE_CMD_SET_GAIN);
    }
    for (uint8_t channel = 1; channel <= 3; ++channel) {
        c.ColorChannel = channel;
        c.Value40 = c.Value52 = 0;
        c.Value56 = c.Value58 = 0;
        c.Value64 = 0;
        c.Data = nullptr;
        (void)send(QV_AFE_CMD_SHADING);
    }
    for (uint8_t channel = 1; channel <= 3; ++channel) {
        c.ColorChannel = channel;
        c.Value52 = 0;
        c.Value64 = 0;
        c.Data = nullptr;
        (void)send(QV_AFE_CMD_CHANNEL_TABLE);
    }
    uint32_t off = 0, on = 1;
    (void)LLSetStatus(1, &off, sizeof off);
    (void)LLSetStatus(0, &on, sizeof on);
}

void AfeUsbScannerDevice::set_fixed_reference(bool use_film_values) {
    const FixedReference& r = fixed_reference(m_chipVendor);
    if (!use_film_values) {
        m_yOffset = r.flatbed_offset;
        m_targets[0] = r.flatbed_target;
    } else if (m_settings.test_film_holder) {
        m_yOffset = r.holder_offset;
        m_targets[0] = r.holder_target;
    } else {
        m_yOffset = r.film_offset;
        m_targets[0] = r.film_target;
    }
    m_targets[1] = r.position;
    m_lineCount = r.position;
}

// The carriage goes forward or back by the distance to target; where it
// ends is what the scanner reports it moved.
void AfeUsbScannerDevice::move_carriage(int32_t target) {
    DriverCommandRecord& c = *m_command;
    const int64_t distance = int64_t{target} - m_lineCount;
    const bool forward = distance > 0;
    QV_AFE_DIRECTION(&c) = forward ? 1 : 0;
    c.LineCount = static_cast<uint16_t>(std::min<int64_t>(std::llabs(distance), 0xFFFF));
    (void)send(QV_AFE_CMD_MOVE);
    (void)send(QV_AFE_CMD_POSITION);
    m_lineCount += forward ? c.LineCount : -static_cast<int32_t>(c.LineCount);
}

// Written as "LER=<position>": a key may hold no '=', which would read back
// as another key.
void AfeUsbScannerDevice::write_position() {
    write_calibration_int(film() ? "AfterLERCurrentPos_UTC" : "AfterLERCurrentPos_FLB", "LER", m_lineCount);
}

void AfeUsbScannerDevice::recompute_negative_gains() {
    DriverCommandRecord& c = *m_command;
    for (int i = 0; i < 3; ++i) {
        const double g = m_gain[i];
        const double scaled = ((g * 0.11875 + 0.91875) * 100 * 0.01 - 0.91875) * 160 / 19;
        m_gain[i] = std::min(63, static_cast<int32_t>(scaled));
    }
    if (colour()) {
        for (uint8_t channel = 1; channel <= 3; ++channel) {
            c.ColorChannel = channel;
            c.Value36 = static_cast<uint32_t>(m_gain[channel - 1]);
            (void)send(QV_AFE_CMD_SET_GAIN);
        }
        return;
    }
    const uint8_t channel = m_frame->SingleChannel >= 1 && m_frame->SingleChannel <= 3 ? m_frame->SingleChannel : 2;
    c.ColorChannel = channel;
    c.Value36 = static_cast<uint32_t>(m_gain[channel - 1]);
    (void)send(QV_AFE_CMD_SET_GAIN);
}

int32_t AfeUsbScannerDevice::Calibrate() {
    // The steps read and write through the frame and the command record of
    // the last frame start; without one there is nothing to calibrate for.
    if (!m_frame || !m_command)
        return 0;
    if (!ReadCalibrationSettings())
        return 0;
    if (m_settings.test_push_button) {
        show_button_test();
        return 0;
    }
    reset_front_end();
    bool ok = true;

    if (m_settings.bypass_ler) {
        set_fixed_reference(film());
    } else {
        ok = FindLer() != 0 && ok;
        move_carriage(m_targets[1]);
    }
    write_position();
    show_status(formatted("LER position: %d", m_lineCount));

    if (!m_settings.bypass_first_dc)
        ok = CalibrateDcOffset(1) != 0 && ok;

    if (m_settings.bypass_ser) {
        const FixedReference& r = fixed_reference(m_chipVendor);
        m_xOffset = film() ? r.film_shield : r.flatbed_shield;
    } else {
        ok = FindSer() != 0 && ok;
    }
    show_status(formatted("SER offset: %d", m_xOffset));

    if (film()) {
        uint32_t off = 0, on = 1;
        (void)LLSetStatus(0, &off, sizeof off);
        (void)LLSetStatus(1, &on, sizeof on);
        move_carriage(m_targets[0]);
    }

    if (!WarmupTest())
        return 0;
    if (!m_settings.bypass_vga)
        ok = CalibrateVgaGain() != 0 && ok;
    if (!m_settings.bypass_second_dc)
        ok = CalibrateDcOffset(2) != 0 && ok;
    if (!m_settings.bypass_pga)
        ok = CalibrateShading() != 0 && ok;
    if (m_frame->Source == kNegative) {
        recompute_negative_gains();
        ok = CalibrateDcOffset(2) != 0 && ok;
    }

    m_calibrated = true;
    if (film())
        m_calibratedFilm = true;
    else
        m_calibratedFlatbed = true;
    show_status(ok ? "Calibration finished" : "Calibration failed");
    return ok ? 1 : 0;
}

}  // namespace engine
