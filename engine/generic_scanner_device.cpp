// GenericScannerDevice: starting a frame on an IEEE-1394, SCSI or bridge
// scanner. The gamma tables go out before the window; a final scan then
// waits for the scanner to ask for its calibration line and answers it.
#include "engine/generic_scanner_device.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "engine/engine_state.h"
#include "engine/module_binding.h"
#include "interfaces/gamma.h"
#include "interfaces/status.h"
#include "platform/win/library.h"

namespace engine {

namespace {

std::atomic<bool> g_batch_scan_started{false};

constexpr uint32_t kQueryWaitReady = 3;
constexpr int kBusyWaits = 300;
constexpr uint32_t kSenseRequested = 31;
// The largest calibration block we accept from the scanner: far above any
// real sensor's lines, far below what would exhaust memory.
constexpr uint64_t kMaxCalibrationBytes = 64ull << 20;

uint32_t big_endian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

class GammaLibrary {
public:
    GammaLibrary() : m_module(platform::LoadLibraryA("QVGammaCalibration.dll")) {}
    ~GammaLibrary() {
        if (m_module != nullptr)
            platform::FreeLibrary(m_module);
    }
    GammaLibrary(const GammaLibrary&) = delete;
    GammaLibrary& operator=(const GammaLibrary&) = delete;
    HMODULE module() const { return m_module; }

private:
    HMODULE m_module;
};

}  // namespace

bool batch_scan_started() { return g_batch_scan_started.load(); }
void ClearFirstScanFlag() { g_batch_scan_started.store(false); }

int32_t GenericScannerDevice::GetCapabilities(ScannerCapabilities* capabilities) {
    const int32_t rc = LLGetScannerCapabilities(capabilities);
    if (rc == status::kOk && !m_capabilities)
        m_capabilities = std::make_unique<ScannerCapabilities>(*capabilities);
    return rc;
}

int32_t GenericScannerDevice::EndScan() { return LLStopIO(); }

int32_t GenericScannerDevice::download_gamma(ScanBatchEntry& entry) {
    ScanJob job = entry.Job;
    std::vector<uint8_t> buffer(QV_GAMMA_BUFFER_SIZE, 0);
    GammaLibrary library;
    if (library.module() == nullptr)
        return status::kLibraryNotLoaded;
    auto generate = reinterpret_cast<GenerateGammaCurveProc>(
        platform::GetProcAddress(library.module(), "GenerateGammaCurve"));
    if (generate == nullptr)
        return status::kDeviceFailure;
    ScannerCapabilities none{};
    int32_t length = 0;
    (void)generate(&job, m_capabilities ? m_capabilities.get() : &none,
                   reinterpret_cast<GammaTableBlock*>(buffer.data()), &length);
    // A length beyond the buffer cannot be a block the library made.
    if (length <= 0 || static_cast<uint32_t>(length) > QV_GAMMA_BUFFER_SIZE)
        return status::kOk;
    if (job.ImageKind == QV_IMAGE_COLOR) {
        const uint32_t asked = (static_cast<uint32_t>(length) - QV_GAMMA_HEADER_SIZE) / 3 + QV_GAMMA_HEADER_SIZE;
        uint8_t header[QV_GAMMA_HEADER_SIZE];
        std::memcpy(header, buffer.data(), sizeof header);
        const uint8_t markers[3] = {0x25, 0x29, 0x2D};
        size_t offset = 0;
        for (uint8_t marker : markers) {
            // Each header after the first overwrites the last bytes of the
            // table just sent.
            uint8_t* block = buffer.data() + offset;
            std::memcpy(block, header, sizeof header);
            block[0] = marker;
            uint32_t k = asked;
            if (int32_t rc = LLRawWrite(block, &k, QVD_DATA_GAMMA); rc != status::kOk)
                return rc;
            // The module may report a different count; one that would step
            // outside the block is not followed.
            if (k < QV_GAMMA_HEADER_SIZE || k > asked)
                k = asked;
            offset += k - QV_GAMMA_HEADER_SIZE;
        }
    } else if (job.ImageKind == QV_IMAGE_GREY) {
        uint32_t k = static_cast<uint32_t>(length);
        if (int32_t rc = LLRawWrite(buffer.data(), &k, QVD_DATA_GAMMA); rc != status::kOk)
            return rc;
    }
    m_frame->HalftoneValue = 0;
    m_frame->Highlight = m_frame->HighlightRed = m_frame->HighlightGreen = m_frame->HighlightBlue = 255;
    m_frame->Shadow = m_frame->ShadowRed = m_frame->ShadowGreen = m_frame->ShadowBlue = 0;
    if (job.ImageKind == QV_IMAGE_GREY && job.FilmType != 0) {
        m_frame->Highlight = static_cast<uint8_t>(job.Highlight[0]);
        m_frame->Shadow = static_cast<uint8_t>(job.Shadow[0]);
    }
    return status::kOk;
}

int32_t GenericScannerDevice::StartScan(const ScanFrameParameters* frame, ScanBatchEntry* entry) {
    if (!m_frame)
        m_frame = std::make_unique<ScanFrameParameters>();
    *m_frame = *frame;
    ScanFrameParameters& copy = *m_frame;
    copy.UpperLeftX *= 12;
    copy.UpperLeftY *= 12;
    copy.NextFrameY *= 12;
    copy.Width *= 12;
    copy.Length *= 12;
    if (copy.ScanMode == QV_BATCH_ONE_SCAN)
        copy.ScanMode = g_batch_scan_started.load() ? 0x89 : 0x8A;
    if (entry != nullptr && copy.Preview == 0) {
        if (int32_t rc = download_gamma(*entry); rc != status::kOk)
            return rc;
    }
    if (int32_t rc = LLSetScanFrameParameter(&copy); rc != status::kOk)
        return rc;
    if (copy.Preview != 0)
        return status::kOk;
    if (copy.ScanMode & 0x80) {
        if (g_batch_scan_started.load())
            return status::kOk;
        g_batch_scan_started.store(true);
        if (int32_t rc = LLScan(0); rc != status::kOk)
            return rc;
        return ReadCalibrationGains();
    }
    (void)LLScan(0);
    return ReadCalibrationGains();
}

int32_t GenericScannerDevice::ReadCalibrationGains() {
    uint8_t sense[36] = {};
    uint8_t ready = 0;
    uint32_t ready_length = 1;
    int32_t rc = LLGetStatus(kQueryWaitReady, &ready, &ready_length);
    uint32_t sense_length = kSenseRequested;
    (void)LLRawRead(sense, &sense_length, QVD_DATA_SENSE, nullptr);
    for (int waits = 0; rc == status::kNoCompletion;) {
        if (!pause_ms(100) || ++waits > kBusyWaits)
            return status::kDeviceFailure;
        ready_length = 1;
        rc = LLGetStatus(kQueryWaitReady, &ready, &ready_length);
    }
    if (rc != status::kOk)
        return rc;
    if (ready_length == 1 && ready == 0)
        return status::kDeviceFailure;
    // The module reports how much sense it gave; the line size and count
    // lie at 24 to 29, so a shorter block cannot be used.
    const uint32_t usable = std::min<uint32_t>(sense_length, kSenseRequested);
    if (usable < 30)
        return status::kDeviceFailure;
    if ((sense[2] & 0x0F) != QVD_SENSE_KEY_VENDOR || sense[12] != QVD_SENSE_CODE_VENDOR ||
        sense[13] != QVD_SENSE_CALIBRATION_PENDING)
        return status::kDeviceFailure;
    return CalibrationLinePass(sense, usable);
}

int32_t GenericScannerDevice::CalibrationLinePass(const uint8_t* sense, uint32_t sense_length) {
    if (sense_length < 30)
        return status::kDeviceFailure;
    const uint32_t line = big_endian32(sense + 24);
    const uint32_t lines = uint32_t{sense[28]} << 8 | sense[29];
    const uint64_t total = uint64_t{line} * lines;
    // Nothing announced: nothing to read and no line to give back.
    if (total == 0)
        return status::kOk;
    if (total > kMaxCalibrationBytes)
        return status::kNoMemory;
    std::vector<uint8_t> buffer;
    try {
        buffer.assign(static_cast<size_t>(total), 0);
    } catch (const std::bad_alloc&) {
        return status::kNoMemory;
    }
    uint64_t done = 0;
    while (done < total) {
        const uint32_t asked = static_cast<uint32_t>(std::min<uint64_t>(total - done, line));
        uint32_t got = asked;
        if (int32_t rc = LLRawRead(buffer.data() + done, &got, QVD_DATA_CALIBRATION, nullptr); rc != status::kOk)
            return rc;
        // A read that brings nothing, or claims more than was asked, would
        // loop for ever or step past the buffer.
        if (got == 0 || got > asked)
            return status::kDeviceFailure;
        done += got;
    }
    uint32_t back = line;
    return LLRawWrite(buffer.data(), &back, QVD_DATA_CALIBRATION);
}

}  // namespace engine
