// A module bound by name at its first use and kept while the binding lives,
// for code that drives a module the way the system drives a device's driver
// module: bind() fills the entry table from the loaded module and says
// whether every entry was found. A failed load or bind is tried again at the
// next use, so a module put in place later is still found.
#pragma once

#include <mutex>

#include "platform/win/library.h"

namespace platform {

template <typename Proc>
Proc module_entry(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

template <typename Entries>
class ModuleBinding {
public:
    using Bind = bool (*)(HMODULE module, Entries& entries);

    // Binding here already makes the loader's own state older than this
    // object, so that it is still there when the destructor frees the module.
    ModuleBinding(const char* name, Bind bind) : m_name(name), m_bind(bind) { bind_now(); }
    ~ModuleBinding() {
        if (m_module != nullptr)
            FreeLibrary(m_module);
    }
    ModuleBinding(const ModuleBinding&) = delete;
    ModuleBinding& operator=(const ModuleBinding&) = delete;

    // Null while the module cannot be bound.
    const Entries* get() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_module == nullptr)
            bind_now();
        return m_module != nullptr ? &m_entries : nullptr;
    }

private:
    void bind_now() {
        HMODULE module = LoadLibraryA(m_name);
        if (module == nullptr)
            return;
        Entries entries{};
        if (!m_bind(module, entries)) {
            FreeLibrary(module);
            return;
        }
        m_entries = entries;
        m_module = module;
    }

    const char* m_name;
    Bind m_bind;
    std::mutex m_mutex;
    HMODULE m_module = nullptr;
    Entries m_entries{};
};

}  // namespace platform
