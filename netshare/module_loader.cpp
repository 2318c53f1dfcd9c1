/*
 * Finds the module that serves a scanner by loading candidates and trying to create a scanner
 * object in them. Load takes its first module from select_and_load_module and, for USB records,
 * moves on through the later candidates until a creation succeeds; ProbeModulePath wraps it and
 * undoes what was created. The steps share one module handle and one object handle, so an object
 * has to be released before its module is freed.
 */
#include "netshare/module_loader.h"

#include "interfaces/device_module.h"
#include "interfaces/status.h"
#include "platform/win/library.h"

namespace netshare {

CModuleLoader::~CModuleLoader() {
    free_module();
}

void CModuleLoader::free_module() {
    if (m_module)
        platform::FreeLibrary(m_module);
    // Cleared so that a second call, such as the destructor's after a probe, does not free the
    // module twice.
    m_module = nullptr;
}

int32_t CModuleLoader::create_once(ScannerListRecord& record) {
    auto create = reinterpret_cast<QVdCreateScannerObjectProc>(
        platform::GetProcAddress(m_module, "QVdCreateScannerObject"));
    if (!create)
        return status::kDeviceFailure;
    m_handle = 0;
    const int32_t result = create(&m_handle, &record);
    if (result != status::kOk) {
        // A refused creation may still hold the module's device lock.
        auto release = reinterpret_cast<QVdReleaseScannerObjectProc>(
            platform::GetProcAddress(m_module, "QVdReleaseScannerObject"));
        if (release)
            (void)release(&m_handle);
    }
    return result;
}

int32_t CModuleLoader::Load(const ScannerListRecord& record) {
    free_module();
    m_selection = ModuleSelection{};
    m_module = select_and_load_module(record, m_ids, &m_selection, &m_path);
    if (!m_module)
        return status::kLibraryNotLoaded;
    // The creation call takes a writable record, so each attempt gets a fresh copy of the
    // caller's.
    ScannerListRecord copy = record;
    int32_t result = create_once(copy);
    if (result == status::kOk || record.ConnectionType != QV_CONNECTION_USB)
        return result;
    // The position is raised before use: with 3 candidates and the first one refused, this tries
    // 2, then 3, and stops.
    while (m_selection.candidate_position < m_selection.candidate_count) {
        ++m_selection.candidate_position;
        const std::string file = candidate_module_file(record, m_selection.candidate_position);
        free_module();
        m_module = platform::LoadLibraryA(file.c_str());
        // A candidate that does not load leaves the status and path of the last one that did.
        if (!m_module)
            continue;
        m_path = module_path(file);
        copy = record;
        result = create_once(copy);
        if (result == status::kOk)
            break;
    }
    return result;
}

std::string CModuleLoader::ProbeModulePath(const ScannerListRecord& record) {
    // Load leaves the path alone when nothing loads, so an earlier probe's path would otherwise be
    // returned.
    m_path.clear();
    // A refused creation was released where it failed; only a created
    // object is left to release.
    if (Load(record) == status::kOk && m_module) {
        auto release = reinterpret_cast<QVdReleaseScannerObjectProc>(
            platform::GetProcAddress(m_module, "QVdReleaseScannerObject"));
        if (release)
            (void)release(&m_handle);
    }
    free_module();
    return m_path;
}

}  // namespace netshare
