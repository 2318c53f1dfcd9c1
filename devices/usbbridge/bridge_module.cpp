#include "devices/usbbridge/bridge_module.h"

#include <cstring>

#include "devices/core/inquiry_parse.h"
#include "devices/core/window_builder.h"
#include "devices/usbbridge/pause.h"

namespace bridge {
namespace {

constexpr uint64_t kPollMs = 100;

bool retried(int32_t result, bool retry_on_failure) {
    return result == QVD_BUSY || result == QVD_DEVICE_TIMEOUT || (retry_on_failure && result == QVD_FAILURE);
}

devcore::FrontRules front_rules() {
    devcore::FrontRules rules;
    rules.lock_name = "QVBridgeUSB";
    rules.unavailable_status = QVD_NO_INTERFACE;
    // The device is asked even without an object; it answers 8 itself.
    rules.status_needs_device = false;
    rules.window_needs_open_device = true;
    rules.flavour = devcore::WindowFlavour::LineScanner;
    return rules;
}

}  // namespace

BridgeModule::BridgeModule() : ModuleFront(front_rules()) {}

BridgeModule::~BridgeModule() { end_reader(); }

void BridgeModule::end_reader() {
    m_reader.request_stop();
    m_stop.request_stop();
    m_transport.stop();
    m_reader.stop();
    m_stop.reset();
}

int32_t BridgeModule::open_device(const ScannerListRecord*) {
    // The record says nothing the bridge could check: the scanner is the
    // one behind the maker's bridge.
    m_object.reset();
    m_object = std::make_unique<BridgeScannerObject>(m_transport);
    return m_object->open_status();
}

void BridgeModule::drop_device() {
    m_object.reset();
    m_line_art = false;
}

uint8_t BridgeModule::scan_control(uint32_t) const {
    return devcore::scan_control_byte(m_line_art ? 0 : QVD_SCAN_FLAG_1000, 0);
}

int32_t BridgeModule::read_data(uint8_t* buffer, uint32_t* length, uint32_t type) {
    if (m_object->open_status() != QVD_OK)
        return m_object->open_status();
    const BridgeTransport::SettingsPin pin(m_transport);
    return ModuleFront::read_data(buffer, length, type);
}

devcore::ReaderHooks BridgeModule::reader_hooks() {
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
    return hooks;
}

bool BridgeModule::sleep(uint64_t ms) { return pause(m_stop, ms); }

void BridgeModule::adjust_capabilities(ScannerCapabilities& caps) const {
    devcore::set_resolution_lists(caps, {2400, 1200, 600, 300, 150, 75}, {2400, 1200, 600, 300, 150, 75});
}

int32_t BridgeModule::wait_ready(devcore::ReadyWait wait) {
    // At most 301 polls until ready, 31 for the short wait.
    const bool until_ready = wait == devcore::ReadyWait::UntilReady;
    const int polls = until_ready ? 300 : 30;
    int32_t result = test_unit_ready();
    for (int done = 0; retried(result, until_ready); ++done) {
        if (done == polls || !pause(m_stop, kPollMs))
            return QVD_FAILURE;
        result = test_unit_ready();
    }
    return result;
}

BridgeModule& module() {
    static BridgeModule instance;
    return instance;
}

}  // namespace bridge

devcore::ModuleFront& devcore::this_module() { return bridge::module(); }
