#include "devices/core/sti_module.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "devices/core/inquiry_parse.h"
#include "devices/core/status_mapping.h"

namespace devcore {
namespace {

constexpr uint32_t kMaxScsiPiece = 60000;

void upper_case(char* text, size_t size) {
    for (size_t i = 0; i < size && text[i]; ++i)
        text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
}

}  // namespace

int model_variant(const ScannerCapabilities& caps) {
    // Product and revision lie back to back and are read as one text.
    std::string text(caps.ProductId, sizeof caps.ProductId + sizeof caps.ProductRevision);
    text = text.c_str();
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text.find("LUMORA") == std::string::npos)
        return 0;
    if (text.find("525") != std::string::npos)
        return 1;
    if (text.find("510") != std::string::npos)
        return 2;
    return 0;
}

FrontRules StiModule::front_rules(const StiModuleTraits& traits) {
    FrontRules rules;
    rules.lock_name = traits.lock_name;
    rules.unavailable_status = QVD_STATUS_TYPE_UNAVAILABLE;
    rules.status_needs_device = true;
    rules.window_needs_open_device = false;
    rules.flavour = traits.flavour;
    return rules;
}

StiModule::StiModule(StiModuleTraits traits) : ModuleFront(front_rules(traits)), m_traits(std::move(traits)) {}

StiModule::~StiModule() { end_reader(); }

void StiModule::end_reader() {
    // The reader's flag first, so a command the stop cuts short ends the
    // reader without a failure report.
    m_reader.request_stop();
    if (m_object)
        m_object->stop();
    m_reader.stop();
}

int32_t StiModule::unknown_sense(const uint8_t* sense) {
    if (m_variant != 2)
        return QVD_COMMAND_FAILED;
    const SenseFields s = sense_fields(sense);
    if (s.key == QVD_SENSE_KEY_VENDOR && s.code == QVD_SENSE_CODE_VENDOR &&
        s.qualifier == QVD_SENSE_CALIBRATION_PENDING && !m_in_sense_rule && m_object) {
        // The scanner waits for its calibration data: keep that sense for
        // the engine's next sense read.
        m_in_sense_rule = true;
        m_object->sleep(500);
        (void)m_object->commands().request_sense(m_variant2_sense, sizeof m_variant2_sense);
        m_in_sense_rule = false;
    }
    return QVD_BUSY;
}

int32_t StiModule::open_object(const ScannerListRecord& record) {
    StiScannerObject& object = *m_object;
    object.transport().set_unknown_sense_rule(
        [this](const uint8_t* sense) { return unknown_sense(sense); });
    StiTransport::PortCheck port_check;
    if (m_traits.port_check)
        port_check = [this, &record](const std::string& port) {
            return m_traits.port_check(record, port);
        };
    StiTransport::OpenedCheck opened_check;
    if (m_traits.opened_check)
        opened_check = [this, &record, &object](StiTransport& transport) {
            return m_traits.opened_check(record, transport, object.commands(), std::string());
        };
    const int32_t status = object.transport().open(port_check, opened_check);
    object.set_open_status(status);
    return status;
}

int32_t StiModule::initialise() {
    if (m_object->open_status() != QVD_OK)
        return m_object->open_status();
    return m_object->commands().initialise();
}

int32_t StiModule::check_record(const ScannerListRecord* record) const {
    return record ? QVD_OK : QVD_BAD_ARGUMENT;
}

int32_t StiModule::accept_record(ScannerListRecord* record) {
    if (m_traits.upper_case_texts) {
        upper_case(record->VendorText, sizeof record->VendorText);
        upper_case(record->ProductText, sizeof record->ProductText);
    }
    if (record->ConnectionType != m_traits.connection_type)
        return QVD_WRONG_RECORD;
    if (m_traits.check_vendor_id && record->VendorId != QV_MAKER_1394_VENDOR_ID)
        return QVD_WRONG_RECORD;
    return QVD_OK;
}

int32_t StiModule::open_device(const ScannerListRecord* record) {
    m_object.reset();
    m_object = std::make_shared<StiScannerObject>();
    m_variant = 0;
    (void)open_object(*record);
    return initialise();
}

int32_t StiModule::after_open() {
    if (!m_traits.model_variants)
        return QVD_OK;
    ScannerCapabilities caps;
    uint8_t inquiry[kInquirySize] = {};
    if (m_object->commands().inquiry(inquiry, sizeof inquiry) == QVD_OK) {
        parse_inquiry(inquiry, caps);
        m_variant = model_variant(caps);
    }
    return QVD_OK;
}

void StiModule::drop_device() {
    m_object.reset();
    m_colour.disable();
    m_colour_reassembly = false;
    m_variant = 0;
}

void StiModule::set_up_reassembly(ScanFrameParameters& frame) {
    m_colour_reassembly = false;
    if (m_variant == 1 && frame.ColorMode == 1) {
        m_colour.setup(frame);
        m_colour_reassembly = true;
    } else {
        m_colour.disable();
    }
}

int32_t StiModule::after_window(const ScanFrameParameters& frame, const uint8_t* inquiry, int32_t status) {
    if (inquiry[kInquiryWindowReady] != 0 || frame.WaitAfterWindow == 0)
        return status;
    // The scanner prepares the window; its sense says when it is done.
    uint8_t sense[QV_SCSI_SENSE_LENGTH];
    int32_t sense_status = QVD_FAILURE;
    for (int polls = 0; polls < 300; ++polls) {
        if (!m_object->sleep(100))
            return QVD_FAILURE;
        uint32_t length = sizeof sense;
        std::memset(sense, 0, sizeof sense);
        sense_status = raw_read(sense, &length, QVD_DATA_SENSE);
        const SenseFields s = sense_fields(sense);
        if (!(s.key == QVD_SENSE_KEY_VENDOR && s.code == QVD_SENSE_CODE_VENDOR &&
              s.qualifier == QVD_SENSE_WINDOW_PENDING))
            break;
    }
    return sense_status;
}

uint8_t StiModule::scan_control(uint32_t caller_flags) const {
    uint32_t passed = caller_flags;
    if (!m_traits.pass_caller_scan_flags)
        passed = (m_variant == 2 && m_line_art) ? 0 : QVD_SCAN_FLAG_1000;
    return scan_control_byte(passed, m_traits.scan_base);
}

void StiModule::after_scan() {
    if (m_traits.sleep_after_scan_ms)
        m_object->sleep(m_traits.sleep_after_scan_ms);
}

int32_t StiModule::read_plain(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (m_object->open_status() != QVD_OK)
        return m_object->open_status();
    ScannerCommands& commands = m_object->commands();
    if (!m_traits.split_large_reads || *length <= kMaxScsiPiece)
        return commands.read(buffer, length, type);
    const uint32_t total = *length;
    uint32_t pieces = 2;
    while (total / pieces > kMaxScsiPiece)
        pieces += 2;
    const uint32_t piece = total / pieces;
    for (uint32_t done = 0; done < total;) {
        // Equal pieces of total / k; a remainder follows as a last short piece.
        uint32_t part = std::min(piece, total - done);
        const int32_t result = commands.read(buffer + done, &part, type);
        if (result != QVD_OK)
            return result;
        done += part;
    }
    return QVD_OK;
}

int32_t StiModule::read_sense(uint8_t* buffer, uint32_t length) {
    if (m_traits.sense_from_copy) {
        std::memcpy(buffer, m_object->transport().sense(), std::min<uint32_t>(length, QV_SCSI_SENSE_LENGTH));
        return QVD_OK;
    }
    if (m_variant == 2) {
        std::memcpy(buffer, m_variant2_sense, std::min<uint32_t>(length, QV_SCSI_SENSE_LENGTH));
        return QVD_OK;
    }
    return m_object->commands().request_sense(buffer, length);
}

int32_t StiModule::read_data(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (type == QVD_DATA_IMAGE && m_colour_reassembly) {
        const RawReader reader = [this](uint8_t* into, uint32_t count) { return read_image(into, count); };
        return m_colour.read(buffer, *length, reader);
    }
    return ModuleFront::read_data(buffer, length, type);
}

ReaderHooks StiModule::reader_hooks() {
    ReaderHooks hooks;
    // The hooks keep the device object alive even for a reader that had to
    // be left running.
    std::shared_ptr<StiScannerObject> object = m_object;
    hooks.poll_ready = [this, object] {
        uint8_t ready = 0;
        uint32_t length = 1;
        const int32_t result = get_status(3, &ready, &length);
        return result == QVD_OK && ready == 1 ? QVD_OK : (result == QVD_OK ? QVD_FAILURE : result);
    };
    hooks.read = [this, object](uint8_t* into, uint32_t* length, uint32_t read_type) {
        return raw_read(into, length, read_type);
    };
    hooks.sleep = [object](uint64_t ms) { return object->sleep(ms); };
    hooks.poll_retries = m_traits.reader_poll_retries;
    hooks.finish_with_last_chunk = m_traits.reader_finish_with_last_chunk;
    return hooks;
}

void StiModule::adjust_capabilities(ScannerCapabilities& caps) const {
    if (!m_traits.model_variants)
        return;
    if (m_variant == 1)
        set_resolution_lists(caps, {1200, 600, 480, 240, 120, 60}, {2400, 1200, 600, 480, 240, 120, 60});
    else if (m_variant == 2)
        set_resolution_lists(caps, {2400, 1200, 600, 300, 150, 75}, {2400, 1200, 600, 300, 150, 75});
}

int32_t StiModule::wait_ready(ReadyWait wait) {
    const bool until_ready = wait == ReadyWait::UntilReady;
    const int polls = until_ready ? m_traits.ready_polls : 30;
    const uint64_t poll_ms = until_ready ? m_traits.ready_poll_ms : 100;
    const bool retry_on_failure = until_ready && m_traits.ready_retries_on_failure;
    int32_t result = m_object->commands().test_unit_ready();
    for (int poll = 0; poll < polls; ++poll) {
        const bool retry = result == QVD_BUSY || result == QVD_DEVICE_TIMEOUT ||
                           (retry_on_failure && result == QVD_FAILURE);
        if (!retry)
            return result;
        if (!m_object->sleep(poll_ms))
            return QVD_FAILURE;
        result = m_object->commands().test_unit_ready();
    }
    return result == QVD_OK ? QVD_OK : QVD_FAILURE;
}

}  // namespace devcore
