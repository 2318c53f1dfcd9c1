#include "devices/usbbridge/bridge_module.h"

#include <cstring>

#include "devices/core/bit_reverse.h"
#include "devices/core/inquiry_parse.h"
#include "devices/core/window_builder.h"
#include "devices/usbbridge/pause.h"

namespace bridge {
namespace {

constexpr uint64_t kPollMs = 100;
constexpr uint64_t kSenseSettleMs = 5000;

bool retried(int32_t result, bool retry_on_failure) {
    return result == QVD_BUSY || result == QVD_DEVICE_TIMEOUT || (retry_on_failure && result == QVD_FAILURE);
}

}  // namespace

BridgeModule::BridgeModule() : m_lock("QVBridgeUSB") {}

BridgeModule::~BridgeModule() { end_reader(); }

void BridgeModule::end_reader() {
    m_reader.request_stop();
    m_stop.request_stop();
    m_transport.stop();
    m_reader.stop();
    m_stop.reset();
}

int32_t BridgeModule::create_scanner_object(uint32_t*, ScannerListRecord*) {
    if (!usable())
        return QVD_FAILURE;
    const int32_t locked = m_lock.take();
    if (locked != QVD_OK)
        return locked;
    // The record says nothing the bridge could check: the scanner is the
    // one behind the maker's bridge.
    int32_t result = QVD_FAILURE;
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_object.reset();
        m_object = std::make_unique<BridgeScannerObject>(m_transport);
        result = m_object->open_status();
        if (result == QVD_OK)
            break;
    }
    return result;
}

int32_t BridgeModule::release_scanner_object(uint32_t*) {
    m_lock.clear();
    end_reader();
    m_object.reset();
    m_line_art = m_line_delay = false;
    return QVD_OK;
}

int32_t BridgeModule::device_ready() const {
    if (!usable())
        return QVD_FAILURE;
    if (!m_object)
        return QVD_NO_DEVICE;
    return m_object->open_status();
}

int32_t BridgeModule::reserve_scanner() {
    const int32_t ready = device_ready();
    return ready != QVD_OK ? ready : m_object->commands().reserve_unit();
}

int32_t BridgeModule::release_scanner() {
    const int32_t ready = device_ready();
    return ready != QVD_OK ? ready : m_object->commands().release_unit();
}

int32_t BridgeModule::read_inquiry(uint8_t* inquiry) {
    std::memset(inquiry, 0, devcore::kInquirySize);
    return m_object->commands().inquiry(inquiry, devcore::kInquirySize);
}

int32_t BridgeModule::set_scan_frame_parameter(ScanFrameParameters* frame) {
    if (!usable())
        return QVD_FAILURE;
    if (!frame)
        return QVD_BAD_ARGUMENT;
    const int32_t ready = device_ready();
    if (ready != QVD_OK)
        return ready;
    uint8_t inquiry[devcore::kInquirySize];
    m_line_delay = false;
    m_line_art = frame->ColorMode == 3;
    if (!m_line_art) {
        const int32_t status = read_inquiry(inquiry);
        if (status != QVD_OK)
            return status;
        m_delay.setup(*frame, inquiry);
        m_line_delay = true;
    }
    ScannerCapabilities scratch;
    int32_t status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    devcore::parse_inquiry(inquiry, scratch);
    status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    devcore::WindowList list;
    const uint32_t descriptor_length = devcore::big_endian16(inquiry + devcore::kInquiryDescriptorLength);
    if (!devcore::build_window_list(*frame, descriptor_length, devcore::WindowFlavour::LineScanner, list))
        return QVD_FAILURE;
    // The bridge's scanner is ready for the scan once the window is taken.
    return m_object->commands().set_window(list.bytes, list.length);
}

int32_t BridgeModule::scan(uint32_t) {
    const int32_t ready = device_ready();
    if (ready != QVD_OK)
        return ready;
    const uint32_t flags = m_line_art ? 0 : QVD_SCAN_FLAG_1000;
    return m_object->commands().scan(devcore::scan_control_byte(flags, 0));
}

int32_t BridgeModule::read_sense(uint8_t* buffer, uint32_t length) {
    if (length == 0)
        return QVD_BAD_ARGUMENT;
    return m_object->commands().request_sense(buffer, length);
}

int32_t BridgeModule::raw_read(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (!usable())
        return QVD_FAILURE;
    if (!buffer || !length)
        return QVD_BAD_ARGUMENT;
    if (!m_object)
        return QVD_NO_DEVICE;
    if (type == QVD_DATA_SENSE)
        return read_sense(buffer, *length);
    if (m_object->open_status() != QVD_OK)
        return m_object->open_status();
    devcore::ScannerCommands& commands = m_object->commands();
    int32_t result;
    if (type == QVD_DATA_IMAGE && m_line_delay && !m_line_art) {
        const devcore::RawReader reader = [&commands](uint8_t* into, uint32_t count) {
            return commands.read(into, &count, QVD_DATA_IMAGE);
        };
        result = m_delay.read(buffer, *length, reader);
    } else {
        result = commands.read(buffer, length, type);
    }
    if (result == QVD_OK && m_line_art)
        devcore::reverse_bits_in_place(buffer, *length);
    return result;
}

int32_t BridgeModule::async_sense(uint8_t* buffer, uint32_t chunk, RawReadCallback callback) {
    callback(nullptr, 0, QVD_READ_STARTED);
    uint8_t ready = 0;
    uint32_t ready_length = 0;
    (void)get_status(3, &ready, &ready_length);
    (void)pause(m_stop, kSenseSettleMs);
    uint32_t length = chunk;
    const int32_t result = raw_read(buffer, &length, QVD_DATA_SENSE);
    if (result == QVD_OK)
        callback(buffer, static_cast<int32_t>(length), QVD_READ_DATA);
    else
        callback(nullptr, 0, QVD_READ_FAILED);
    callback(nullptr, 0, QVD_READ_FINISHED);
    return result;
}

int32_t BridgeModule::raw_read_async(uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                                     RawReadCallback callback) {
    if (!usable())
        return QVD_FAILURE;
    if (chunk == 0 || total == 0 || !buffer || !callback)
        return QVD_BAD_ARGUMENT;
    if (!m_object)
        return QVD_NO_DEVICE;
    if (type == QVD_DATA_SENSE)
        return async_sense(buffer, chunk, callback);
    devcore::ReaderRequest request;
    request.buffer = buffer;
    request.chunk = chunk;
    request.total = total;
    request.type = type;
    request.callback = callback;
    devcore::ReaderHooks hooks;
    hooks.poll_ready = [this] {
        uint8_t ready = 0;
        uint32_t length = 0;
        return get_status(3, &ready, &length);
    };
    hooks.read = [this](uint8_t* into, uint32_t* length, uint32_t read_type) {
        return raw_read(into, length, read_type);
    };
    hooks.sleep = [this](uint64_t ms) { return pause(m_stop, ms); };
    return m_reader.start(request, std::move(hooks));
}

int32_t BridgeModule::get_scanner_capabilities(ScannerCapabilities* caps) {
    if (!usable())
        return QVD_FAILURE;
    if (!caps)
        return QVD_BAD_ARGUMENT;
    std::memset(caps, 0, sizeof *caps);
    if (!m_object)
        return QVD_NO_DEVICE;
    uint8_t inquiry[devcore::kInquirySize];
    const int32_t status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    devcore::parse_inquiry(inquiry, *caps);
    devcore::set_resolution_lists(*caps, {2400, 1200, 600, 300, 150, 75}, {2400, 1200, 600, 300, 150, 75});
    return QVD_OK;
}

int32_t BridgeModule::test_unit_ready() {
    if (!m_object)
        return QVD_NO_DEVICE;
    return m_object->commands().test_unit_ready();
}

int32_t BridgeModule::wait_ready(int polls, bool retry_on_failure) {
    int32_t result = test_unit_ready();
    for (int done = 0; retried(result, retry_on_failure); ++done) {
        if (done == polls || !pause(m_stop, kPollMs))
            return QVD_FAILURE;
        result = test_unit_ready();
    }
    return result;
}

int32_t BridgeModule::get_status(uint32_t type, uint8_t* out, uint32_t* length) {
    if (!usable())
        return QVD_FAILURE;
    if (type <= 3 && (!out || !length))
        return QVD_BAD_ARGUMENT;
    switch (type) {
    case 0:
    case 1:
        *out = 0;
        *length = 1;
        return QVD_NO_INTERFACE;
    case 2: {
        if (test_unit_ready() != QVD_OK)
            return QVD_FAILURE;
        *out = m_object->take_pending_status();
        *length = 1;
        return QVD_OK;
    }
    case 3: {
        const int32_t result = wait_ready(300, true);
        *out = result == QVD_OK ? 1 : 0;
        *length = 1;
        return result;
    }
    case 7:
        // At most 31 polls in all.
        return wait_ready(30, false);
    default:
        return QVD_OK;
    }
}

int32_t BridgeModule::raw_write(void* data, uint32_t* length, uint32_t type) {
    if (!usable())
        return QVD_FAILURE;
    if (!data || !length)
        return QVD_BAD_ARGUMENT;
    if (!m_object)
        return QVD_NO_DEVICE;
    return m_object->commands().send(data, length, type);
}

int32_t BridgeModule::stop_io() {
    if (!usable())
        return QVD_FAILURE;
    if (!m_object)
        return QVD_NO_DEVICE;
    const int32_t result = m_object->commands().release_unit();
    if (result != QVD_OK)
        return result;
    return m_object->commands().object_position();
}

BridgeModule& module() {
    static BridgeModule instance;
    return instance;
}

}  // namespace bridge
