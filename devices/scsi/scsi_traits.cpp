#include "devices/scsi/scsi_traits.h"

#include "devices/scsi/address_check.h"

namespace scsi {

devcore::StiModuleTraits scsi_traits() {
    devcore::StiModuleTraits t;
    t.lock_name = "QVScsi";
    t.connection_type = QV_CONNECTION_SCSI;
    t.upper_case_texts = true;
    t.port_check = [](const ScannerListRecord& record, const std::string& port) {
        return address_matches(record, port);
    };
    t.flavour = devcore::WindowFlavour::Scsi;
    t.pass_caller_scan_flags = true;
    t.scan_base = 0x20;
    t.sleep_after_scan_ms = 3000;
    t.ready_polls = 300;
    t.ready_poll_ms = 100;
    t.ready_retries_on_failure = true;
    t.sense_from_copy = true;
    t.split_large_reads = true;
    t.reader_poll_retries = 102;
    t.reader_finish_with_last_chunk = true;
    t.reader_reads_sense = true;
    return t;
}

}  // namespace scsi

devcore::ModuleFront& devcore::this_module() {
    static devcore::StiModule instance(scsi::scsi_traits());
    return instance;
}
