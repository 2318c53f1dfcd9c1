// AfeUsbScannerDevice: capabilities, the frame start with its outside
// calibration, the end of a frame, and the helpers the calibration steps
// share.
#include "engine/calibrating_device.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/calibration_module.h"
#include "engine/module_binding.h"
#include "interfaces/status.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"

namespace engine {

namespace {

constexpr uint32_t kTableEntries = 256;

std::atomic<int> g_fail_allocation{0};

// The device's own allocations, one of which a test can make fail.
template <typename T>
std::unique_ptr<T> make_zeroed() {
    // fetch_sub returns the count before the step, so with nth at 3 two calls pass, the third sees
    // 1 and fails, and the count rests at 0, which lets later calls through.
    const int nth = g_fail_allocation.load();
    if (nth > 0 && g_fail_allocation.fetch_sub(1) == 1)
        return nullptr;
    return std::unique_ptr<T>(new (std::nothrow) T{});
}

}  // namespace

void AfeUsbScannerDevice::fail_allocation_for_tests(int nth) { g_fail_allocation.store(nth); }

AfeUsbScannerDevice::AfeUsbScannerDevice() = default;

AfeUsbScannerDevice::~AfeUsbScannerDevice() {
    free_command();
    m_frame.reset();
    destroy_heap();
    m_capabilities.reset();
    m_calibration.reset();
}

void AfeUsbScannerDevice::free_command() {
    m_command.reset();
    m_cells.reset();
}

void AfeUsbScannerDevice::destroy_heap() {
    // Destroying the heap frees the blocks heap_alloc gave out, so no buffer from it may be used
    // afterwards. The null handle makes a second call do nothing and heap_alloc return null.
    if (m_heap != nullptr)
        platform::HeapDestroy(m_heap);
    m_heap = nullptr;
}

void* AfeUsbScannerDevice::heap_alloc(size_t bytes) {
    if (m_heap == nullptr)
        return nullptr;
    return platform::HeapAlloc(m_heap, HEAP_ZERO_MEMORY, bytes);
}

int32_t AfeUsbScannerDevice::GetCapabilities(ScannerCapabilities* capabilities) {
    const int32_t rc = LLGetScannerCapabilities(capabilities);
    if (rc != status::kOk)
        return rc;
    // The copy is for the calibration record StartScan fills. If it cannot be allocated, the
    // caller still gets the capabilities and the ok result.
    if (!m_capabilities)
        m_capabilities = make_zeroed<ScannerCapabilities>();
    if (m_capabilities)
        *m_capabilities = *capabilities;
    return rc;
}

int32_t AfeUsbScannerDevice::StartScan(const ScanFrameParameters* frame, ScanBatchEntry*) {
    // The last frame is dropped before the argument check, so a start refused there leaves no
    // command record, and EndScan then only stops the I/O.
    free_command();
    m_frame.reset();
    destroy_heap();
    if (frame == nullptr)
        return status::kBadArgument;

    auto command = make_zeroed<DriverCommandRecord>();
    auto cells = std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[3]{});
    auto copy = make_zeroed<ScanFrameParameters>();
    if (!command || !cells || !copy)
        return status::kNoMemory;
    // Fields 16, 20 and 24 take cells 0, 1 and 2. Moving the unique_ptr below does not move the
    // array, so these pointers stay valid.
    command->InOut16 = &cells[0];
    command->InOut24 = &cells[2];
    command->InOut20 = &cells[1];
    m_command = std::move(command);
    m_cells = std::move(cells);

    // The module works in 1/1200 inch, with the width in pixels and the
    // length in lines.
    *copy = *frame;
    copy->UpperLeftX *= 12;
    copy->UpperLeftY *= 12;
    copy->Width = copy->PixelsPerLine;
    // A length of 1100 hundredths of an inch at 300 lines per inch gives 3300 lines. The product
    // is taken in 64 bits so that it cannot overflow before the division.
    copy->Length = static_cast<uint32_t>(uint64_t{copy->ResolutionY} * copy->Length / 100);
    m_frame = std::move(copy);
    m_command->Frame = m_frame.get();

    (void)LLSendCommand(QV_AFE_CMD_PREPARE, m_command.get());

    // No module entry gives an empty name, which the check below refuses. strnlen keeps the read
    // inside the field when no terminator ends it.
    const ModuleEntry* entry = GetModuleEntry();
    const std::string name = entry != nullptr ? std::string(entry->CalibrationModule,
                                                            strnlen(entry->CalibrationModule, sizeof entry->CalibrationModule))
                                              : std::string();
    if (!calibration_module_allowed(name))
        return status::kLibraryNotLoaded;
    if (!m_calibration) {
        m_calibration = make_zeroed<CalibrateScannerRecord>();
        if (!m_calibration)
            return status::kNoMemory;
    }
    // The module reads the capabilities; before any were read it sees zeros.
    if (!m_capabilities) {
        m_capabilities = make_zeroed<ScannerCapabilities>();
        if (!m_capabilities)
            return status::kNoMemory;
    }
    CalibrateScannerRecord& record = *m_calibration;
    // The calibration record is kept from frame to frame, so its pointers are set anew each time;
    // the frame and command it pointed at before were replaced above.
    record.Frame = m_frame.get();
    record.Capabilities = m_capabilities.get();
    record.ScannerHandle = bound_scanner_handle();
    record.Command = m_command.get();
    record.YOffset = &m_yOffset;
    record.XOffset = &m_xOffset;
    record.LineCount = &m_lineCount;
    record.ChipVendorCode = entry != nullptr ? static_cast<int16_t>(entry->ChipVendorCode) : 0;
    if (int32_t rc = run_calibration_module(name, record); rc != status::kOk)
        return rc;

    ScanFrameParameters& f = *m_frame;
    // The offsets are signed: 1200 with an offset of -24 becomes 1176. The carriage position in
    // m_lineCount also comes off Y.
    f.UpperLeftX = static_cast<uint32_t>(static_cast<int64_t>(f.UpperLeftX) + m_xOffset);
    f.UpperLeftY = static_cast<uint32_t>(static_cast<int64_t>(f.UpperLeftY) + m_yOffset - m_lineCount);
    m_command->DataLength = 0;
    f.HalftoneSelector = 3;
    // The result is held back so that the positioning command is still sent, and its lines
    // counted, when the window was refused.
    const int32_t window = LLSetScanFrameParameter(&f);
    (void)LLSendCommand(QV_AFE_CMD_POSITION, m_command.get());
    m_lineCount += m_command->LineCount;
    if (window != status::kOk)
        return window;

    for (uint8_t channel = 1; channel <= 3; ++channel) {
        m_command->ColorChannel = channel;
        m_command->Value52 = kTableEntries;
        m_command->Value64 = 1;
        m_command->Data = nullptr;
        (void)LLSendCommand(QV_AFE_CMD_CHANNEL_TABLE, m_command.get());
    }

    // Kept in 1/100 inch again for later use. A resolution of 0 would
    // divide by zero; such a frame keeps its pixel and line counts.
    f.UpperLeftX /= 12;
    f.UpperLeftY /= 12;
    // A width of 2550 pixels at 300 per inch becomes 850. m_command->Frame points at this same
    // copy, so commands sent from here on see the 1/100 inch values.
    if (f.ResolutionX != 0)
        f.Width = static_cast<uint32_t>(uint64_t{f.Width} * 100 / f.ResolutionX);
    if (f.ResolutionY != 0)
        f.Length = static_cast<uint32_t>(uint64_t{f.Length} * 100 / f.ResolutionY);
    return status::kOk;
}

int32_t AfeUsbScannerDevice::EndScan() {
    if (int32_t rc = LLStopIO(); rc != status::kOk)
        return rc;
    if (!m_command)
        return status::kOk;
    QV_AFE_FINISH_FLAG(m_command.get()) = 1;
    return LLSendCommand(QV_AFE_CMD_FINISH, m_command.get());
}

bool AfeUsbScannerDevice::colour() const { return m_frame && m_frame->ColorMode == 1; }

bool AfeUsbScannerDevice::film() const { return m_frame && m_frame->Source != 17; }

int32_t AfeUsbScannerDevice::send(uint32_t code) { return LLSendCommand(code, m_command.get()); }

int32_t AfeUsbScannerDevice::read_line(void* buffer, uint32_t length, uint32_t pixels, uint16_t resolution,
                                       uint16_t start, uint8_t read_mode) {
    // m_command and m_frame must both exist, which WarmupTest checks before it reads. Other
    // commands use the same record, so the fields are set again for each read, and Data still
    // points at buffer afterwards.
    DriverCommandRecord& c = *m_command;
    c.DataLength = length;
    c.Data = buffer;
    c.Value52 = pixels;
    c.Value56 = resolution;
    c.Value58 = start;
    QV_AFE_READ_MODE(&c) = read_mode;
    QV_AFE_SOURCE(&c) = m_frame->Source;
    QV_AFE_FRAME_MODE(&c) = m_frame->ScanMode;
    c.ColorChannel = 2;
    c.Value64 = 1;
    return send(QV_AFE_CMD_READ_LINE);
}

void AfeUsbScannerDevice::show_status(const std::string& text) const {
    // The message box holds the calling thread until it is closed.
    if (m_settings.show_status)
        (void)platform::MessageBoxA(nullptr, text.c_str(), "Calibration", MB_OK);
}

}  // namespace engine
