// The built-in module table and its search.
#include "engine/module_table.h"

#include "interfaces/device_module.h"

namespace engine {

namespace {

// Maps a scanner record to a module file name by walking a fixed table from the top and stopping
// at the first row that fits. How a row fits depends on the record's connection type, and a record
// with a server address gets the network client's name, but only after a row has matched. The row
// builder zeroes the entry and copies at most 63 characters, so file names stay terminated.
ModuleEntry row(const char* name, uint16_t directory, uint16_t chip, uint32_t vendor,
                          uint32_t product, uint32_t connection) {
    ModuleEntry entry{};
    for (int i = 0; i < 63 && name[i] != '\0'; ++i)
        entry.FileName[i] = name[i];
    entry.DirectoryKind = directory;
    entry.ChipVendorCode = chip;
    entry.VendorId = vendor;
    entry.ProductId = product;
    entry.ConnectionType = connection;
    return entry;
}

bool is_network(const ScannerListRecord& record) { return record.ServerAddress[0] != '\0'; }

}  // namespace

// Order matters because the first match wins. The end row must stay last: the search stops on its
// DirectoryKind before comparing its ids.
const ModuleEntry BuiltInModuleTable[8] = {
    row("brk210.dll", kWindowsDirectory, 6, 0, 0, QV_CONNECTION_USB),
    row("qvusb220.dll", kWindowsDirectory, 11, QV_MAKER_USB_VENDOR_ID, 0x70, QV_CONNECTION_USB),
    row("usq210.dll", kSystemDirectory, 7, 0, 0, QV_CONNECTION_USB),
    row("brk230.dll", kWindowsDirectory, 8, 0, 0, QV_CONNECTION_USB),
    row("QVFireWire.dll", kWindowsDirectory, 59, QV_MAKER_1394_VENDOR_ID, 0, QV_CONNECTION_IEEE1394),
    row("QVSCSI", kWindowsDirectory, 12, 0, 0, QV_CONNECTION_SCSI),
    row("usq240.dll", kSystemDirectory, 13, QV_PARTNER_USB_VENDOR_ID, 0x21, QV_CONNECTION_USB),
    row("", kEndOfTable, 0xFFFF, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu),
};

const char* find_built_in_module(const ScannerListRecord& record, const ModuleEntry** found) {
    for (const ModuleEntry& entry : BuiltInModuleTable) {
        if (entry.DirectoryKind == kEndOfTable)
            break;
        const char* name = nullptr;
        switch (record.ConnectionType) {
        case QV_CONNECTION_IEEE1394:
            // Only the vendor is compared: every scanner of the maker's
            // IEEE-1394 id takes the one module.
            if (entry.VendorId == record.VendorId)
                name = "QVFirewire.DLL";
            break;
        case QV_CONNECTION_USB:
            // Both ids must agree, so a row with zero ids fits only a record whose ids are zero
            // too.
            if (entry.VendorId == record.VendorId && entry.ProductId == record.ProductId)
                name = entry.FileName;
            break;
        case QV_CONNECTION_SCSI:
            // Neither id is compared, so any SCSI record takes this row; the name returned is the
            // literal here, not the row's FileName.
            if (entry.ConnectionType == QV_CONNECTION_SCSI)
                name = "QVSCSI.DLL";
            break;
        default:
            break;
        }
        if (name == nullptr)
            continue;
        // The row is handed out even for a network scanner, whose returned name differs from the
        // row's own.
        if (found != nullptr)
            *found = &entry;
        return is_network(record) ? "QVNetScan.Dll" : name;
    }
    return nullptr;
}

}  // namespace engine
