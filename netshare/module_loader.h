// CModuleLoader: learns which module file serves a scanner by the same
// selection the scan server runs, with one creation attempt per candidate,
// for the settings pages that show the module's path.
#pragma once

#include <cstdint>
#include <string>

#include "netshare/module_selection.h"

namespace netshare {

class CModuleLoader {
public:
    explicit CModuleLoader(UsbAs1394Ids ids) : m_ids(ids) {}
    ~CModuleLoader();
    CModuleLoader(const CModuleLoader&) = delete;
    CModuleLoader& operator=(const CModuleLoader&) = delete;

    // 0; -22 when the selection fails; 5 when the module lacks
    // QVdCreateScannerObject; else the last status of the creation.
    int32_t Load(const ScannerListRecord& record);
    // Load, release the created object, free the module: the path of the
    // module loaded last, "" when none loaded.
    std::string ProbeModulePath(const ScannerListRecord& record);

private:
    void free_module();
    int32_t create_once(ScannerListRecord& record);

    HMODULE m_module = nullptr;
    uint32_t m_handle = 0;
    UsbAs1394Ids m_ids;
    ModuleSelection m_selection;
    std::string m_path;
};

}  // namespace netshare
