// The still-image device modules (QVScsi, QVFireWire) on the module front:
// one device object over the still-image transport, the model variants and
// their colour reassembly. What differs between the two modules is a
// StiModuleTraits value; each module names its own StiModule as the front
// its entries run on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "devices/core/colour_reassembly.h"
#include "devices/core/module_front.h"
#include "devices/core/sti_scanner_object.h"
#include "devices/core/window_builder.h"
#include "interfaces/device_module.h"

namespace devcore {

struct StiModuleTraits {
    std::string lock_name;
    uint32_t connection_type = QV_CONNECTION_IEEE1394;
    bool check_vendor_id = false;       // QVFireWire: the maker's company id
    bool upper_case_texts = false;      // QVScsi: the record's vendor and product texts
    // Candidate checks of the opening (either may be empty).
    std::function<bool(const ScannerListRecord& record, const std::string& port)> port_check;
    std::function<bool(const ScannerListRecord& record, StiTransport& transport,
                       ScannerCommands& commands, const std::string& port)>
        opened_check;
    WindowFlavour flavour = WindowFlavour::LineScanner;
    bool model_variants = false;        // QVFireWire's variants 1 and 2
    bool pass_caller_scan_flags = false;
    uint8_t scan_base = 0;
    uint64_t sleep_after_scan_ms = 0;
    // QVdGetStatus type 3: retry while busy (and, for QVScsi, on 5).
    int ready_polls = 30;
    uint64_t ready_poll_ms = 1000;
    bool ready_retries_on_failure = false;
    bool sense_from_copy = false;       // QVScsi: type 130 hands the last sense on
    bool split_large_reads = false;     // QVScsi: reads over 60000 bytes in even pieces
    int reader_poll_retries = 0;
    bool reader_finish_with_last_chunk = false;
    bool reader_reads_sense = false;    // QVScsi runs type 130 on the reader as well
};

class StiModule : public ModuleFront {
public:
    explicit StiModule(StiModuleTraits traits);
    ~StiModule() override;

private:
    static FrontRules front_rules(const StiModuleTraits& traits);

    bool has_device() const override { return m_object != nullptr; }
    ScannerCommands& commands() override { return m_object->commands(); }
    int32_t open_status() const override { return m_object->open_status(); }
    uint8_t take_pending_status() override { return m_object->take_pending_status(); }

    int32_t check_record(const ScannerListRecord* record) const override;
    int32_t accept_record(ScannerListRecord* record) override;
    int32_t open_device(const ScannerListRecord* record) override;
    int32_t after_open() override;
    void drop_device() override;
    void end_reader() override;

    void set_up_reassembly(ScanFrameParameters& frame) override;
    bool delays_lines() const override { return m_variant == 2; }
    int32_t after_window(const ScanFrameParameters& frame, const uint8_t* inquiry, int32_t status) override;
    uint8_t scan_control(uint32_t caller_flags) const override;
    void after_scan() override;

    int32_t read_data(uint8_t* buffer, uint32_t* length, uint32_t type) override;
    int32_t read_plain(uint8_t* buffer, uint32_t* length, uint32_t type) override;
    int32_t read_sense(uint8_t* buffer, uint32_t length) override;
    bool senses_on_caller_thread() const override { return !m_traits.reader_reads_sense; }
    ReaderHooks reader_hooks() override;
    bool sleep(uint64_t ms) override { return m_object->sleep(ms); }

    void adjust_capabilities(ScannerCapabilities& caps) const override;
    int32_t wait_ready(ReadyWait wait) override;

    int32_t open_object(const ScannerListRecord& record);
    int32_t initialise();
    int32_t unknown_sense(const uint8_t* sense);

    StiModuleTraits m_traits;
    std::shared_ptr<StiScannerObject> m_object;
    int m_variant = 0;
    bool m_colour_reassembly = false;
    bool m_in_sense_rule = false;
    ColourReassembly m_colour;
    uint8_t m_variant2_sense[QV_SCSI_SENSE_LENGTH] = {};
};

// The model variant from the capabilities' product and revision text.
int model_variant(const ScannerCapabilities& caps);

}  // namespace devcore
