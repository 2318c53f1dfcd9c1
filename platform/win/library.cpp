#include "platform/win/library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>

#include "platform/win/last_error.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace platform {
namespace {

constexpr char kSourceManagerName[] = "twain_32";

// The C library orders dlopen and dlclose under a lock that ThreadSanitizer
// cannot see, so a library loaded again where an unloaded one lay looks as if
// its start-up raced with the old one's last users (its destructors
// included). Each load and unload of the process's one loader is ordered
// after the ones before it through one address. Nothing happens in other
// builds.
#if defined(__SANITIZE_THREAD__)
char g_loader_order;
#endif

void loader_order_acquire() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&g_loader_order);
#endif
}

void loader_order_release() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&g_loader_order);
#endif
}

void* open_library(const char* path, int flags) {
    loader_order_acquire();
    void* dl = ::dlopen(path, flags);
    loader_order_release();
    return dl;
}

void close_library(void* dl) {
    loader_order_acquire();
    ::dlclose(dl);
    loader_order_release();
}
constexpr char kSourceManagerStem[] = "twaindsm";

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct FakeRegistration {
    std::vector<FakeEntry> entries;
    FakeModuleStats stats;
};

struct Module {
    bool fake = false;
    std::string fake_key;  // lower-case normalised name, for fakes
    void* dl = nullptr;
    int references = 0;
};

struct Loader {
    std::mutex mutex;
    std::map<std::string, FakeRegistration> fakes;  // by lower-case normalised name
    std::set<Module*> modules;
};

Loader& loader() {
    static Loader l;
    return l;
}

// The file lib<stem>.so in the system folder, matched ignoring case.
std::string find_library_file(const std::string& stem) {
    const std::string folder = GetWindowsDirectory();
    const std::string wanted = "lib" + stem + ".so";
    if (::access((folder + wanted).c_str(), F_OK) == 0)
        return folder + wanted;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string found;
    while (dirent* entry = ::readdir(dir)) {
        if (equals_ignore_case(entry->d_name, wanted)) {
            found = folder + entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Caller holds the loader's mutex. A second dlopen of one object returns
// the same handle; that load shares the module and gives back its extra
// dlopen reference.
HMODULE adopt_dl(Loader& l, void* dl) {
    for (Module* module : l.modules) {
        if (!module->fake && module->dl == dl) {
            close_library(dl);
            ++module->references;
            return module;
        }
    }
    auto module = std::make_unique<Module>();
    module->dl = dl;
    module->references = 1;
    l.modules.insert(module.get());
    return module.release();
}

Module* live_module(Loader& l, HMODULE handle) {
    auto it = l.modules.find(static_cast<Module*>(handle));
    return it == l.modules.end() ? nullptr : *it;
}

// The source manager: one already loaded in the process wins over ours.
void* open_source_manager() {
    for (const char* soname : {"libtwaindsm.so.2", "libtwaindsm.so"}) {
        if (void* dl = open_library(soname, RTLD_NOW | RTLD_NOLOAD))
            return dl;
    }
    const std::string path = find_library_file(kSourceManagerStem);
    if (path.empty())
        return nullptr;
    return open_library(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string trim_blanks(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

std::string normalize_module_name(const std::string& name) {
    std::string stem = trim_blanks(name);
    if (stem.size() >= 4 && equals_ignore_case(stem.substr(stem.size() - 4), ".dll"))
        stem.erase(stem.size() - 4);
    stem = trim_blanks(stem);
    // A module name never reaches outside the system folder.
    if (stem.empty() || stem.find_first_of("/\\") != std::string::npos ||
        stem.find("..") != std::string::npos)
        return {};
    return stem;
}

HMODULE LoadLibraryA(LPCSTR name) {
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string stem = normalize_module_name(name);
    if (stem.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    const std::string key = lower(stem);
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.mutex);

    auto fake = l.fakes.find(key);
    if (fake != l.fakes.end()) {
        ++fake->second.stats.loads;
        for (Module* module : l.modules) {
            if (module->fake && module->fake_key == key) {
                ++module->references;
                return module;
            }
        }
        auto module = std::make_unique<Module>();
        module->fake = true;
        module->fake_key = key;
        module->references = 1;
        l.modules.insert(module.get());
        return module.release();
    }

    void* dl = nullptr;
    if (key == kSourceManagerName) {
        dl = open_source_manager();
    } else {
        const std::string path = find_library_file(stem);
        if (!path.empty())
            dl = open_library(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return adopt_dl(l, dl);
}

void* GetProcAddress(HMODULE handle, LPCSTR entry_name) {
    if (!handle || !entry_name) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.mutex);
    Module* module = live_module(l, handle);
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!module->fake) {
        void* address = ::dlsym(module->dl, entry_name);
        if (!address)
            SetLastError(ERROR_PROC_NOT_FOUND);
        return address;
    }
    auto fake = l.fakes.find(module->fake_key);
    if (fake == l.fakes.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    ++fake->second.stats.lookups[entry_name];
    for (const FakeEntry& entry : fake->second.entries) {
        if (entry.name && std::strcmp(entry.name, entry_name) == 0)
            return entry.address;
    }
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL FreeLibrary(HMODULE handle) {
    Loader& l = loader();
    void* dl = nullptr;
    {
        std::lock_guard<std::mutex> guard(l.mutex);
        Module* module = live_module(l, handle);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (module->fake) {
            auto fake = l.fakes.find(module->fake_key);
            if (fake != l.fakes.end())
                ++fake->second.stats.frees;
        }
        if (--module->references > 0)
            return TRUE;
        dl = module->dl;
        l.modules.erase(module);
        delete module;
    }
    // Outside the lock: a library's destructors may load or free modules.
    if (dl)
        close_library(dl);
    return TRUE;
}

BOOL GetModuleFileNameOfAddress(const void* address, std::string& path) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!::dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return FALSE;
    const char* name = map->l_name;
    // The executable's own entry has an empty name.
    if (!name || !*name) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return FALSE;
        path.assign(buffer, static_cast<size_t>(n));
        return TRUE;
    }
    char resolved[PATH_MAX];
    path = ::realpath(name, resolved) ? resolved : name;
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE handle, char* out, DWORD size) {
    std::string path;
    if (!handle) {
        if (!GetModuleFileNameOfAddress(reinterpret_cast<const void*>(&GetModuleFileNameA), path))
            return 0;
    } else {
        Loader& l = loader();
        std::lock_guard<std::mutex> guard(l.mutex);
        Module* module = live_module(l, handle);
        if (!module) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        if (module->fake) {
            path = GetWindowsDirectory() + "lib" + module->fake_key + ".so";
        } else {
            link_map* map = nullptr;
            if (::dlinfo(module->dl, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
                return 0;
            path = map->l_name;
        }
    }
    if (!out || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    if (path.size() >= size) {
        std::memcpy(out, path.data(), size - 1);
        out[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

void register_fake_module(const std::string& name, std::vector<FakeEntry> entries) {
    const std::string key = lower(normalize_module_name(name));
    if (key.empty())
        return;
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.mutex);
    FakeRegistration& registration = l.fakes[key];
    registration.entries = std::move(entries);
    registration.stats = FakeModuleStats{};
}

void unregister_fake_module(const std::string& name) {
    const std::string key = lower(normalize_module_name(name));
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.mutex);
    l.fakes.erase(key);
}

FakeModuleStats fake_module_stats(const std::string& name) {
    const std::string key = lower(normalize_module_name(name));
    Loader& l = loader();
    std::lock_guard<std::mutex> guard(l.mutex);
    auto it = l.fakes.find(key);
    return it == l.fakes.end() ? FakeModuleStats{} : it->second.stats;
}

}  // namespace platform
