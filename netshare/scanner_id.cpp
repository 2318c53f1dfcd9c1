/*
 * Builds the id text by connection type; a USB tail with no terminator ends before the field's
 * last byte.
 */
#include "netshare/scanner_id.h"

#include <cstring>

namespace netshare {

std::string scanner_id_text(const ScannerListRecord& record) {
    if (record.ConnectionType == QV_CONNECTION_USB)
        return std::string(record.InstanceTail, strnlen(record.InstanceTail, sizeof record.InstanceTail - 1));
    const uint64_t id = record.UniqueId;
    return std::to_string(static_cast<int64_t>(id));
}

}  // namespace netshare
