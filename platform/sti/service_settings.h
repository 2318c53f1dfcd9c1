// The still-image service's own settings, keys of [Service] in
// SimScanner.ini of the system folder (the file the simulated devices are
// listed in): which backends it lists, Backend=Simulated (the default),
// ScsiGeneric or Both, and where sysfs lies, SysfsRoot= ("/sys").
#pragma once

#include <string>

namespace sti {

enum class Backend { Simulated, ScsiGeneric, Both };

struct ServiceSettings {
    Backend backend = Backend::Simulated;
    std::string sysfs_root = "/sys";

    bool lists_simulated() const { return backend != Backend::ScsiGeneric; }
    bool lists_scsi_generic() const { return backend != Backend::Simulated; }
};

// Read at each call; the defaults without the file or the keys.
ServiceSettings read_service_settings();

}  // namespace sti
