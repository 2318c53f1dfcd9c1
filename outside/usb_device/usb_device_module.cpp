/*
 * Serves the driver entries from a simulated scanner in the same process. Ordinary requests become
 * SCSI commands that pass through SimulatedTransport, while the calibration commands go to a
 * FrontEnd. create_scanner_object() has to succeed first, since it builds scanner, transport and
 * front end together; the public methods then take one mutex, and nearly all check the handle
 * through ready(). The last accepted scan frame decides whether scan() and image reads use the
 * scanner or a generated lamp strip. Some answers and failures come from the ini script.
 */
#include "outside/usb_device/usb_device_module.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/core/command_transport.h"
#include "devices/core/inquiry_parse.h"
#include "devices/core/scanner_commands.h"
#include "devices/core/status_mapping.h"
#include "devices/core/window_builder.h"
#include "interfaces/calibrate_scanner_record.h"
#include "outside/recorder/outside_record.h"
#include "simulated/scanner/simulated_scanner.h"
#include "simulated/scanner/simulator_config.h"

namespace outside {

namespace {

constexpr char kSection[] = "UsbDevice";
// The two types get_status() answers: 2 returns the scripted button value, 3 asks the scanner
// whether it is ready.
constexpr uint32_t kQueryPending = 2;
constexpr uint32_t kQueryWaitReady = 3;

// Each key falls back to the struct's own initial value, so an empty script leaves the default
// model. The offset and gain ranges are not scripted.
FrontEndScript read_front_end_script() {
    FrontEndScript s;
    s.black_start = static_cast<uint16_t>(script_int(kSection, "BlackStart", s.black_start));
    s.black_end = static_cast<uint16_t>(script_int(kSection, "BlackEnd", s.black_end));
    s.shield_start = static_cast<uint16_t>(script_int(kSection, "ShieldStart", s.shield_start));
    s.shield_edge = static_cast<uint32_t>(script_int(kSection, "ShieldEdge", static_cast<int>(s.shield_edge)));
    s.reference_edge =
        static_cast<uint32_t>(script_int(kSection, "ReferenceEdge", static_cast<int>(s.reference_edge)));
    s.distance = static_cast<uint16_t>(script_int(kSection, "Distance", s.distance));
    s.flicker_period = static_cast<uint32_t>(script_int(kSection, "FlickerPeriod", 0));
    return s;
}

// The attribute lets the compiler check arguments against the pattern. It sits on a separate
// declaration because GCC does not accept it in this position on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char line[512];
    va_list args;
    va_start(args, pattern);
    // Longer text is cut to 511 characters and still ends in a zero.
    std::vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}

}  // namespace

// The simulated scanner as the command layer's transport.
class SimulatedTransport : public devcore::CommandTransport {
public:
    explicit SimulatedTransport(scanner::SimulatedScanner& scanner) : m_scanner(scanner) {}
    bool has_interface() const override { return true; }
    int32_t execute(ScsiCommandBlock& block) override {
        const scanner::ScsiResult r = m_scanner.execute(
            block.Cdb, block.CdbLength, static_cast<uint8_t*>(block.DataBuffer), block.DataLength,
            reinterpret_cast<uintptr_t>(this));
        block.Status = r.status;
        // Copied before the mapping below, which reads the sense bytes from the block. The
        // result's sense must hold at least as many bytes as the block's array.
        std::memcpy(block.SenseData, r.sense.data(), sizeof block.SenseData);
        if (auto mapped = devcore::map_command_status(block.Status, block.SenseData))
            return *mapped;
        // Reached when the mapping has no answer for this status and sense.
        return QVD_COMMAND_FAILED;
    }

private:
    // Not owned: the scanner has to outlive the transport, which fixes the order in which the
    // module drops them.
    scanner::SimulatedScanner& m_scanner;
};

// Defaulted here, below SimulatedTransport, because destroying a unique_ptr needs the complete
// type of what it holds.
UsbDeviceModule::UsbDeviceModule() = default;
UsbDeviceModule::~UsbDeviceModule() = default;

UsbDeviceModule& module() {
    // Built on first use, and the language guarantees that concurrent first callers get one
    // finished object.
    static UsbDeviceModule m;
    return m;
}

// Call with m_mutex held. Success also tells the caller that m_transport and m_front_end may be
// dereferenced, as they are created and released along with m_scanner. A wrong handle and a
// missing scanner give the same code.
int32_t UsbDeviceModule::ready(uint32_t handle) const {
    if (!m_scanner)
        return QVD_NO_DEVICE;
    return handle == kScannerHandle ? QVD_OK : QVD_NO_DEVICE;
}

// Picks the first configured device that is present, on USB, matches vendor and product, and has a
// known model. The configuration is loaded on each call. When none matches, *handle_out is left
// unwritten and a scanner created earlier stays in place.
int32_t UsbDeviceModule::create_scanner_object(uint32_t* handle_out, ScannerListRecord* scanner_record) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (handle_out == nullptr || scanner_record == nullptr)
        return QVD_BAD_ARGUMENT;
    if (scanner_record->ConnectionType != QV_CONNECTION_USB)
        return QVD_WRONG_RECORD;
    const scanner::SimulatorConfig config = scanner::load_simulator_config();
    for (const scanner::SimulatedDevice& d : config.devices) {
        if (!d.present || d.settings.connection != scanner::Connection::Usb || d.usb_vendor_id != scanner_record->VendorId ||
            d.usb_product_id != scanner_record->ProductId)
            continue;
        // A device naming an unknown model is passed over, so a later entry with the same ids can
        // still match.
        const scanner::ModelProfile* profile = config.find_model(d.settings.model);
        if (profile == nullptr)
            continue;
        // The old transport refers to the old scanner, so it goes before the next line destroys
        // that scanner.
        m_transport.reset();
        m_scanner = std::make_unique<scanner::SimulatedScanner>(*profile, d.settings);
        m_transport = std::make_unique<SimulatedTransport>(*m_scanner);
        // The script is read here once; changed front end keys take effect at the next create.
        m_front_end = std::make_unique<FrontEnd>(read_front_end_script());
        // The result of initialise() is dropped, so the handle is given out even if the scanner
        // reports a condition at this point.
        devcore::ScannerCommands commands(*m_transport);
        (void)commands.initialise();
        *handle_out = kScannerHandle;
        record(format("QVdCreateScannerObject vendor=%x product=%x", scanner_record->VendorId, scanner_record->ProductId));
        return QVD_OK;
    }
    return QVD_NO_DEVICE;
}

// Skips ready() on purpose of its result: a second release, or one with no scanner, also succeeds
// and is recorded. The handle's value is not checked, and a null pointer is accepted.
int32_t UsbDeviceModule::release_scanner_object(uint32_t* handle) {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Transport first, because it holds a reference to the scanner.
    m_transport.reset();
    m_scanner.reset();
    m_front_end.reset();
    m_strip.clear();
    m_strip_window = false;
    if (handle != nullptr)
        *handle = 0;
    record("QVdReleaseScannerObject");
    return QVD_OK;
}

int32_t UsbDeviceModule::reserve_scanner(uint32_t handle) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    // A fresh ScannerCommands wraps the shared transport for the one command, as in most methods
    // below.
    return devcore::ScannerCommands(*m_transport).reserve_unit();
}

int32_t UsbDeviceModule::release_scanner(uint32_t handle) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    return devcore::ScannerCommands(*m_transport).release_unit();
}

// Takes one of two paths. A calibration window only prepares a strip in memory and never reaches
// the scanner; any other window is converted to the scanner's units and sent to it.
int32_t UsbDeviceModule::set_scan_frame_parameter(uint32_t handle, ScanFrameParameters* frame) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (frame == nullptr)
        return QVD_BAD_ARGUMENT;
    // Recorded before the scripted status is looked up, so a frame that is made to fail still
    // shows in the log.
    record(format("QVdSetScanFrameParameter left=%u top=%u width=%u length=%u x=%u y=%u source=%u halftone=%u",
                  frame->UpperLeftX, frame->UpperLeftY, frame->Width, frame->Length, frame->ResolutionX,
                  frame->ResolutionY, frame->Source, frame->HalftoneSelector));
    // Returns ahead of the strip reset, so a scripted failure leaves the previous window in force.
    if (int32_t scripted = script_int(kSection, "WindowStatus", 0); scripted != QVD_OK)
        return scripted;
    // Forgets any earlier strip, so an ordinary window after calibration reads from the scanner
    // again.
    m_strip.clear();
    m_strip_read = 0;
    m_strip_window = FrontEnd::is_reference_window(*frame) || FrontEnd::is_shading_window(*frame);
    if (m_strip_window) {
        // The reference strip is one byte per pixel, 1200 x 180 = 216000 bytes; the shading strip
        // has three per pixel when ColorMode is 1.
        m_strip = FrontEnd::is_reference_window(*frame)
                      ? m_front_end->reference_image(frame->Width, frame->Length)
                      : m_front_end->shading_image(frame->Width, frame->Length, frame->ColorMode == 1);
        return QVD_OK;
    }
    // Both resolutions are divisors below. The strip path has already returned and does not need
    // them.
    if (frame->ResolutionX == 0 || frame->ResolutionY == 0)
        return QVD_BAD_ARGUMENT;
    // These modules take the width in pixels and the length in lines; the
    // scanner's window wants both in 1/1200 inch.
    ScanFrameParameters window = *frame;
    // A width of 2550 pixels at 300 dpi becomes 2550 * 1200 / 300 = 10200. The product is taken in
    // 64 bits because it can exceed 32, and the division rounds down.
    window.Width = static_cast<uint32_t>(uint64_t{frame->Width} * 1200 / frame->ResolutionX);
    window.Length = static_cast<uint32_t>(uint64_t{frame->Length} * 1200 / frame->ResolutionY);
    // Zero counts as not given. The fallback is the caller's pixel count, not window.Width, which
    // is in 1/1200 inch by now.
    if (window.PixelsPerLine == 0)
        window.PixelsPerLine = frame->Width;
    if (window.Lines == 0)
        window.Lines = frame->Length;
    devcore::ScannerCommands commands(*m_transport);
    uint8_t inquiry[devcore::kInquirySize] = {};
    // Asked for on each ordinary window, since the inquiry data holds the descriptor length the
    // window list is built to.
    if (int32_t rc = commands.inquiry(inquiry, sizeof inquiry); rc != QVD_OK)
        return rc;
    devcore::WindowList list;
    const uint32_t descriptor_length = devcore::big_endian16(inquiry + devcore::kInquiryDescriptorLength);
    if (!devcore::build_window_list(window, descriptor_length, devcore::WindowFlavour::LineScanner, list))
        return QVD_FAILURE;
    return commands.set_window(list.bytes, list.length);
}

int32_t UsbDeviceModule::scan(uint32_t handle, uint32_t flags) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    record(format("QVdScan flags=%#x", flags));
    // The strip already lies in memory, so the simulated scanner is not started.
    if (m_strip_window)
        return QVD_OK;
    return devcore::ScannerCommands(*m_transport).scan(devcore::scan_control_byte(flags, 0));
}

// Three sources: sense data, the prepared strip for image reads while a calibration window is set,
// and the scanner for everything else.
int32_t UsbDeviceModule::raw_read(uint32_t handle, uint8_t* buffer, uint32_t* length, uint32_t type) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (buffer == nullptr || length == nullptr)
        return QVD_BAD_ARGUMENT;
    devcore::ScannerCommands commands(*m_transport);
    // Here *length only limits the request, together with the sense length; it is not written
    // back.
    if (type == QVD_DATA_SENSE)
        return commands.request_sense(buffer, std::min<uint32_t>(*length, QV_SCSI_SENSE_LENGTH));
    if (type == QVD_DATA_IMAGE && m_strip_window) {
        // Successive reads walk through the strip. Reading 216000 bytes in blocks of 65536 gives
        // three full blocks, then 19392 bytes, then a length of 0 with QVD_FAILURE, which marks
        // the end.
        const size_t left = m_strip.size() - m_strip_read;
        const size_t n = std::min<size_t>(*length, left);
        std::memcpy(buffer, m_strip.data() + m_strip_read, n);
        m_strip_read += n;
        *length = static_cast<uint32_t>(n);
        return n > 0 ? QVD_OK : QVD_FAILURE;
    }
    return commands.read(buffer, length, type);
}

int32_t UsbDeviceModule::get_scanner_capabilities(uint32_t handle, ScannerCapabilities* caps) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (caps == nullptr)
        return QVD_BAD_ARGUMENT;
    uint8_t inquiry[devcore::kInquirySize] = {};
    if (int32_t rc = devcore::ScannerCommands(*m_transport).inquiry(inquiry, sizeof inquiry); rc != QVD_OK)
        return rc;
    devcore::parse_inquiry(inquiry, *caps);
    // Both lists hold the same six fixed values, whatever model is simulated.
    devcore::set_resolution_lists(*caps, {1200, 600, 300, 150, 100, 75}, {1200, 600, 300, 150, 100, 75});
    // Where the front end's optical black pixels lie, and where the shield
    // search starts.
    caps->Network86 = m_front_end->script().black_start;
    caps->Network88 = m_front_end->script().black_end;
    caps->Network90 = m_front_end->script().shield_start;
    return QVD_OK;
}

// Changes nothing in the scanner or front end; the call only leaves its line in the record.
int32_t UsbDeviceModule::set_status(uint32_t handle, uint32_t id, void* data, uint32_t length) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    uint32_t value = 0;
    // Copied with memcpy because the caller's pointer need not be aligned. Null or fewer than four
    // bytes is recorded as value 0.
    if (data != nullptr && length >= sizeof value)
        std::memcpy(&value, data, sizeof value);
    record(format("QVdSetStatus id=%u value=%u", id, value));
    return QVD_OK;
}

int32_t UsbDeviceModule::get_status(uint32_t handle, uint32_t type, uint8_t* out, uint32_t* length) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (out == nullptr || length == nullptr)
        return QVD_BAD_ARGUMENT;
    if (type == kQueryPending) {
        const uint32_t value = static_cast<uint32_t>(script_int(kSection, "ButtonValue", 0x0A35));
        // Checked before the copy, so a short buffer is refused with nothing written.
        if (*length < sizeof value)
            return QVD_BAD_ARGUMENT;
        // Four bytes in the machine's own order: the default 0x0A35 arrives as 35 0A 00 00 on a
        // little-endian one.
        std::memcpy(out, &value, sizeof value);
        *length = sizeof value;
        return QVD_OK;
    }
    if (type != kQueryWaitReady)
        return QVD_STATUS_TYPE_UNAVAILABLE;
    const int32_t rc = devcore::ScannerCommands(*m_transport).test_unit_ready();
    // The flag byte is written only when the scanner is ready. With a length of 0 the call still
    // reports success but writes nothing.
    if (rc == QVD_OK && *length >= 1) {
        out[0] = 1;
        *length = 1;
    }
    return rc;
}

int32_t UsbDeviceModule::raw_write(uint32_t handle, void* data, uint32_t* length, uint32_t type) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (data == nullptr || length == nullptr)
        return QVD_BAD_ARGUMENT;
    // Logged ahead of the transfer, so the line shows the length the caller asked for; send() is
    // handed the pointer itself.
    record(format("QVdRawWrite type=%u length=%u", type, *length));
    return devcore::ScannerCommands(*m_transport).send(data, length, type);
}

int32_t UsbDeviceModule::send_command(uint32_t handle, uint32_t code, DriverCommandRecord* command) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    if (command == nullptr)
        return QVD_BAD_ARGUMENT;
    // The lock is held across this call, and std::mutex is not recursive, so send_locked() must
    // not take it again.
    return send_locked(code, *command);
}

// Carries out the calibration commands on the front end instead of sending them to the simulated
// scanner. The caller must hold m_mutex and have passed ready(), as m_front_end is dereferenced at
// once.
int32_t UsbDeviceModule::send_locked(uint32_t code, DriverCommandRecord& c) {
    FrontEnd& fe = *m_front_end;
    // Tests all three pointers before writing through one, so a refused query changes nothing. The
    // order is upper, start, lower.
    auto cells = [&c](const uint32_t range[3]) {
        if (c.InOut16 == nullptr || c.InOut20 == nullptr || c.InOut24 == nullptr)
            return false;
        *c.InOut16 = range[0];
        *c.InOut20 = range[1];
        *c.InOut24 = range[2];
        return true;
    };
    switch (code) {
    case QV_AFE_CMD_CHANNEL_TABLE:
        record(format("800 channel=%u count=%u width=%u data=%s", c.ColorChannel, c.Value52, c.Value64,
                      c.Data != nullptr ? "set" : "null"));
        return QVD_OK;
    case QV_AFE_CMD_SET_OFFSET:
        // Stored as given, without a check against the reported range; limits apply only when a
        // level is computed. Value32 is recorded but not used.
        fe.set_offset(c.ColorChannel, c.Value28);
        record(format("802 channel=%u offset=%u,%u", c.ColorChannel, c.Value28, c.Value32));
        return QVD_OK;
    case QV_AFE_CMD_SET_GAIN:
        fe.set_gain(c.ColorChannel, c.Value36);
        record(format("803 channel=%u gain=%u", c.ColorChannel, c.Value36));
        return QVD_OK;
    case QV_AFE_CMD_SHADING: {
        // Only a Value64 of 2 means two-byte samples; any other width is summed as single bytes.
        const size_t sample = c.Value64 == 2 ? 2 : 1;
        const size_t bytes = c.Data == nullptr ? 0 : std::min<size_t>(size_t{c.Value52} * sample, c.DataLength);
        uint64_t sum = 0;
        const auto* d = static_cast<const uint8_t*>(c.Data);
        // Stops before an incomplete sample, so an odd last byte is left out. Two-byte samples are
        // low byte first: 0x34, 0x12 adds 0x1234, or 4660.
        for (size_t i = 0; i + sample <= bytes; i += sample)
            sum += sample == 2 ? uint32_t{d[i]} | uint32_t{d[i + 1]} << 8 : d[i];
        // The record holds the sum in place of the table, enough to tell one set of shading values
        // from another in most cases.
        record(format("804 channel=%u target=%u count=%u width=%u sum=%llu", c.ColorChannel, c.Value40, c.Value52,
                      c.Value64, static_cast<unsigned long long>(sum)));
        return QVD_OK;
    }
    case 801:
    case QV_AFE_CMD_OFFSET_DONE:
        record(format("%u", code));
        return QVD_OK;
    case QV_AFE_CMD_GAIN_RANGE:
        record("806");
        // Recorded first, so a query refused for a null pointer still appears in the log.
        return cells(fe.script().gain_range) ? QVD_OK : QVD_BAD_ARGUMENT;
    case QV_AFE_CMD_OFFSET_RANGE:
        record("807");
        return cells(fe.script().offset_range) ? QVD_OK : QVD_BAD_ARGUMENT;
    case QV_AFE_CMD_MOVE:
        // No carriage position is kept, so a move does not alter what later line reads return.
        record(format("808 direction=%u distance=%u", QV_AFE_DIRECTION(&c), c.LineCount));
        return QVD_OK;
    case QV_AFE_CMD_FINISH:
        record(format("809 finish=%u reset=%u", QV_AFE_FINISH_FLAG(&c), QV_AFE_RESET_FLAG(&c)));
        return QVD_OK;
    case QV_AFE_CMD_READ_LINE:
        record(format("810 pixels=%u dpi=%u start=%u mode=%u channel=%u", c.Value52, c.Value56, c.Value58,
                      QV_AFE_READ_MODE(&c), c.ColorChannel));
        // Fills the caller's block from the current offsets and gains, and moves the flicker count
        // on by one line.
        fe.read_line(c);
        return QVD_OK;
    case QV_AFE_CMD_POSITION:
        // Overwrites the caller's field with the scripted distance, 12 unless the script changes
        // it.
        c.LineCount = fe.script().distance;
        record("824");
        return QVD_OK;
    case QV_AFE_CMD_PREPARE:
        record("826");
        return QVD_OK;
    default:
        // An unknown code is logged by number, then refused.
        record(format("command %u", code));
        return QVD_UNSUPPORTED;
    }
}

int32_t UsbDeviceModule::stop_io(uint32_t handle) {
    std::lock_guard<std::mutex> guard(m_mutex);
    if (int32_t rc = ready(handle); rc != QVD_OK)
        return rc;
    record("QVdStopIO");
    // Leaves the strip and its read position alone, so an image read may go on after a stop. The
    // status is 0 unless scripted.
    return script_int(kSection, "StopStatus", 0);
}

}  // namespace outside
