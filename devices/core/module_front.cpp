#include "devices/core/module_front.h"

#include <cstring>
#include <utility>

#include "devices/core/bit_reverse.h"
#include "devices/core/inquiry_parse.h"

namespace devcore {
namespace {

// A sense read on the caller's thread waits this long for the scanner to
// settle after the ready poll.
constexpr uint64_t kSenseSettleMs = 5000;

}  // namespace

ModuleFront::ModuleFront(FrontRules rules) : m_rules(std::move(rules)), m_lock(m_rules.lock_name) {}

ModuleFront::~ModuleFront() = default;

int32_t ModuleFront::create_scanner_object(uint32_t*, ScannerListRecord* record) {
    if (!usable())
        return QVD_FAILURE;
    const int32_t checked = check_record(record);
    if (checked != QVD_OK)
        return checked;
    const int32_t locked = m_lock.take();
    if (locked != QVD_OK)
        return locked;
    const int32_t accepted = accept_record(record);
    if (accepted != QVD_OK)
        return accepted;
    int32_t result = QVD_FAILURE;
    for (int attempt = 0; attempt < 3; ++attempt) {
        result = open_device(record);
        if (result == QVD_OK)
            break;
    }
    if (result != QVD_OK)
        return result;
    return after_open();
}

int32_t ModuleFront::release_scanner_object(uint32_t*) {
    m_lock.clear();
    end_reader();
    drop_device();
    m_line_delay = false;
    return QVD_OK;
}

int32_t ModuleFront::device_ready() const {
    if (!usable())
        return QVD_FAILURE;
    if (!has_device())
        return QVD_NO_DEVICE;
    return open_status();
}

int32_t ModuleFront::reserve_scanner() {
    const int32_t ready = device_ready();
    return ready != QVD_OK ? ready : commands().reserve_unit();
}

int32_t ModuleFront::release_scanner() {
    const int32_t ready = device_ready();
    return ready != QVD_OK ? ready : commands().release_unit();
}

int32_t ModuleFront::read_inquiry(uint8_t* inquiry) {
    std::memset(inquiry, 0, kInquirySize);
    return commands().inquiry(inquiry, kInquirySize);
}

int32_t ModuleFront::set_scan_frame_parameter(ScanFrameParameters* frame) {
    if (!usable())
        return QVD_FAILURE;
    if (!frame)
        return QVD_BAD_ARGUMENT;
    const int32_t present =
        m_rules.window_needs_open_device ? device_ready() : (has_device() ? QVD_OK : QVD_NO_DEVICE);
    if (present != QVD_OK)
        return present;
    uint8_t inquiry[kInquirySize];
    m_line_delay = false;
    m_line_art = frame->ColorMode == 3;
    set_up_reassembly(*frame);
    if (delays_lines() && !m_line_art) {
        const int32_t status = read_inquiry(inquiry);
        if (status != QVD_OK)
            return status;
        m_delay.setup(*frame, inquiry);
        m_line_delay = true;
    }
    // The first INQUIRY only primes the scanner; the window is built from
    // the second.
    ScannerCapabilities scratch;
    int32_t status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    parse_inquiry(inquiry, scratch);
    status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    WindowList list;
    const uint32_t descriptor_length = big_endian16(inquiry + kInquiryDescriptorLength);
    if (!build_window_list(*frame, descriptor_length, m_rules.flavour, list))
        return QVD_FAILURE;
    if (open_status() != QVD_OK)
        return open_status();
    status = commands().set_window(list.bytes, list.length);
    return after_window(*frame, inquiry, status);
}

int32_t ModuleFront::scan(uint32_t flags) {
    const int32_t ready = device_ready();
    if (ready != QVD_OK)
        return ready;
    const int32_t result = commands().scan(scan_control(flags));
    after_scan();
    return result;
}

int32_t ModuleFront::read_image(uint8_t* buffer, uint32_t length) {
    if (open_status() != QVD_OK)
        return open_status();
    return commands().read(buffer, &length, QVD_DATA_IMAGE);
}

int32_t ModuleFront::read_plain(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (open_status() != QVD_OK)
        return open_status();
    return commands().read(buffer, length, type);
}

int32_t ModuleFront::read_data(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (type == QVD_DATA_IMAGE && m_line_delay && !m_line_art) {
        const RawReader reader = [this](uint8_t* into, uint32_t count) { return read_image(into, count); };
        return m_delay.read(buffer, *length, reader);
    }
    return read_plain(buffer, length, type);
}

int32_t ModuleFront::read_sense(uint8_t* buffer, uint32_t length) {
    return commands().request_sense(buffer, length);
}

int32_t ModuleFront::raw_read(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (!usable())
        return QVD_FAILURE;
    if (!buffer || !length)
        return QVD_BAD_ARGUMENT;
    if (!has_device())
        return QVD_NO_DEVICE;
    if (type == QVD_DATA_SENSE) {
        if (*length == 0)
            return QVD_BAD_ARGUMENT;
        return read_sense(buffer, *length);
    }
    const int32_t result = read_data(buffer, length, type);
    if (result == QVD_OK && m_line_art)
        reverse_bits_in_place(buffer, *length);
    return result;
}

int32_t ModuleFront::sense_on_caller_thread(uint8_t* buffer, uint32_t chunk, RawReadCallback callback) {
    callback(nullptr, 0, QVD_READ_STARTED);
    uint8_t ready = 0;
    uint32_t ready_length = 1;
    (void)get_status(3, &ready, &ready_length);
    (void)sleep(kSenseSettleMs);
    uint32_t length = chunk;
    const int32_t result = raw_read(buffer, &length, QVD_DATA_SENSE);
    if (result == QVD_OK)
        callback(buffer, static_cast<int32_t>(length), QVD_READ_DATA);
    else
        callback(nullptr, 0, QVD_READ_FAILED);
    callback(nullptr, 0, QVD_READ_FINISHED);
    return result;
}

int32_t ModuleFront::raw_read_async(uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                                    RawReadCallback callback) {
    if (!usable())
        return QVD_FAILURE;
    if (chunk == 0 || total == 0 || !buffer || !callback)
        return QVD_BAD_ARGUMENT;
    if (!has_device())
        return QVD_NO_DEVICE;
    if (type == QVD_DATA_SENSE && senses_on_caller_thread())
        return sense_on_caller_thread(buffer, chunk, callback);
    const ReaderRequest request{buffer, chunk, total, type, callback};
    return m_reader.start(request, reader_hooks());
}

int32_t ModuleFront::get_scanner_capabilities(ScannerCapabilities* caps) {
    if (!usable())
        return QVD_FAILURE;
    if (!caps)
        return QVD_BAD_ARGUMENT;
    std::memset(caps, 0, sizeof *caps);
    if (!has_device())
        return QVD_NO_DEVICE;
    uint8_t inquiry[kInquirySize];
    const int32_t status = read_inquiry(inquiry);
    if (status != QVD_OK)
        return status;
    parse_inquiry(inquiry, *caps);
    adjust_capabilities(*caps);
    return QVD_OK;
}

int32_t ModuleFront::test_unit_ready() {
    if (!has_device())
        return QVD_NO_DEVICE;
    return commands().test_unit_ready();
}

int32_t ModuleFront::get_status(uint32_t type, uint8_t* out, uint32_t* length) {
    if (!usable())
        return QVD_FAILURE;
    if (type <= 3 && (!out || !length))
        return QVD_BAD_ARGUMENT;
    if (m_rules.status_needs_device && !has_device() && (type <= 3 || type == 7))
        return QVD_NO_DEVICE;
    switch (type) {
    case 0:
    case 1:
        *out = 0;
        *length = 1;
        return m_rules.unavailable_status;
    case 2: {
        if (test_unit_ready() != QVD_OK)
            return QVD_FAILURE;
        *out = take_pending_status();
        *length = 1;
        return QVD_OK;
    }
    case 3: {
        const int32_t result = wait_ready(ReadyWait::UntilReady);
        *out = result == QVD_OK ? 1 : 0;
        *length = 1;
        return result;
    }
    case 7:
        return wait_ready(ReadyWait::Short);
    default:
        return QVD_OK;
    }
}

int32_t ModuleFront::raw_write(void* data, uint32_t* length, uint32_t type) {
    if (!usable())
        return QVD_FAILURE;
    if (!data || !length)
        return QVD_BAD_ARGUMENT;
    if (!has_device())
        return QVD_NO_DEVICE;
    return commands().send(data, length, type);
}

int32_t ModuleFront::stop_io() {
    if (!usable())
        return QVD_FAILURE;
    if (!has_device())
        return QVD_NO_DEVICE;
    const int32_t result = commands().release_unit();
    if (result != QVD_OK)
        return result;
    return commands().object_position();
}

}  // namespace devcore
