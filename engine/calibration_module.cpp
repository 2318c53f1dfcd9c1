/*
 * Decides whether a calibration module may be loaded and runs one calibration with it. A name
 * passes when, trimmed, it is a plain file name that some section of the module ini gives as its
 * CALIBMODULE value. run_calibration_module repeats that check, loads the library, looks up both
 * entry points, and passes the device library's handle over before it asks for the calibration.
 * Two small owner types release the libraries on each return, so the steps in between can simply
 * leave with a status.
 */
#include "engine/calibration_module.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "engine/library_loader.h"
#include "engine/module_binding.h"
#include "interfaces/status.h"
#include "platform/win/library.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace engine {

namespace {

constexpr char kModuleIni[] = "NeloModules.ini";
constexpr size_t kTextSize = 260;
// Room for every section name of the module ini at once.
constexpr size_t kSectionListSize = 32768;

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

bool plain_file_name(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name.find("..") == std::string::npos;
}

bool listed_in_module_ini(const std::string& name) {
    const std::string ini = system_folder() + kModuleIni;
    std::vector<char> sections(kSectionListSize);
    const DWORD length = platform::GetPrivateProfileStringA(nullptr, nullptr, "", sections.data(),
                                                            static_cast<DWORD>(sections.size()), ini.c_str());
    // With no section given, the call returns the section names, each ended by a zero byte: for A
    // and BC, at goes 0, 2, 5 and stops at the closing zero.
    for (size_t at = 0; at < length && sections[at] != '\0';) {
        const std::string section(sections.data() + at);
        at += section.size() + 1;
        char value[kTextSize] = {};
        platform::GetPrivateProfileStringA(section.c_str(), "CALIBMODULE", "", value, sizeof value, ini.c_str());
        // Only the ini's value is trimmed here, so name must come trimmed already; letter case
        // does not matter.
        if (value[0] != '\0' && platform::equals_ignore_case(trimmed(value), name))
            return true;
    }
    return false;
}

// The loader's module, freed on every way out.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& name) : m_module(load_system_library(name)) {}
    ~LoadedModule() {
        if (m_module != nullptr)
            platform::FreeLibrary(m_module);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

// The dlopen handle of the bound device module, which the calibration
// module resolves its device calls from; an extra reference held for the
// call. Null for a module that is not a library file (a test's fake).
class DeviceLibraryHandle {
public:
    DeviceLibraryHandle() {
        char path[4096] = {};
        HMODULE module = bound_module_library();
        if (module == nullptr)
            return;
        const DWORD n = platform::GetModuleFileNameA(module, path, sizeof path);
        // A length equal to the buffer size means the path was cut off, so it is not used.
        if (n == 0 || n >= sizeof path)
            return;
        // RTLD_NOLOAD gives a handle only when the library is already loaded, so nothing new is
        // loaded here; the reference it adds is what dlclose gives back.
        m_handle = ::dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    }
    ~DeviceLibraryHandle() {
        if (m_handle != nullptr)
            ::dlclose(m_handle);
    }
    DeviceLibraryHandle(const DeviceLibraryHandle&) = delete;
    DeviceLibraryHandle& operator=(const DeviceLibraryHandle&) = delete;
    void* get() const { return m_handle; }

private:
    void* m_handle = nullptr;
};

}  // namespace

bool calibration_module_allowed(const std::string& name) {
    const std::string plain = trimmed(name);
    return plain_file_name(plain) && listed_in_module_ini(plain);
}

int32_t run_calibration_module(const std::string& name, CalibrateScannerRecord& record) {
    if (!calibration_module_allowed(name))
        return status::kLibraryNotLoaded;
    LoadedModule module(trimmed(name));
    if (module.get() == nullptr)
        return status::kLibraryNotLoaded;
    auto set_handle = reinterpret_cast<QVSetLLHandleProc>(platform::GetProcAddress(module.get(), "QVSetLLHandle"));
    auto calibrate =
        reinterpret_cast<QVeCallibrateScannerProc>(platform::GetProcAddress(module.get(), "QVeCallibrateScanner"));
    if (set_handle == nullptr || calibrate == nullptr)
        return status::kError;
    // Declared after module, so it is destroyed first: the device reference goes before the
    // calibration module is freed, and both go after calibrate has returned.
    DeviceLibraryHandle device;
    if (set_handle(device.get()) != 0)
        return status::kError;
    if (calibrate(&record) != 0)
        return status::kError;
    return status::kOk;
}

}  // namespace engine
