#include "source/twain/common/common_helpers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/ui/message_queue.h"
#include "platform/win/disk.h"
#include "platform/win/library.h"
#include "platform/win/memory.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"

BOOL GlobalBufferAlloc(HGLOBAL* handle, void** data, DWORD bytes) {
    *handle = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (*handle == nullptr)
        return 0;
    *data = platform::GlobalLock(*handle);
    if (*data == nullptr) {
        platform::GlobalFree(*handle);
        *handle = nullptr;
        return 0;
    }
    return 1;
}

BOOL GlobalBufferFree(HGLOBAL* handle, void** data) {
    if (*handle != nullptr) {
        if (*data != nullptr)
            platform::GlobalUnlock(*handle);
        platform::GlobalFree(*handle);
        *handle = nullptr;
        *data = nullptr;
    }
    return 1;
}

uint64_t GetDiskFreeKB(int) {
    return platform::free_bytes(GetUserDir()) / 1024;
}

uint64_t GetPathFreeKB(const char* path) {
    if (path == nullptr)
        return 0;
    return platform::free_bytes(platform::normalize_path(path)) / 1024;
}

std::string GetWindowsDir() {
    std::string folder;
    GetWindowsDir(folder);
    return folder;
}

void GetWindowsDir(std::string& folder) {
    folder = platform::GetWindowsDirectory();
    if (!platform::has_trailing_separator(folder))
        folder += '/';
}

std::string GetUserDir() { return platform::user_folder_path(); }

void PumpMessages() {
    platform::PumpMessages();
}

int RgbToGray(int, int green, int) {
    return green;
}

int ColorRefToGray(const COLORREF* colour) {
    return RgbToGray(GetRValue(*colour), GetGValue(*colour), GetBValue(*colour));
}

BOOL IsFileFormatAllowed(int scan_mode, int file_format, BOOL more_bits) {
    constexpr unsigned kAll = 0x3F;
    constexpr unsigned kTiff = 1u << 1;
    constexpr unsigned kPsd = 1u << 3;
    unsigned allowed = 0;
    switch (scan_mode) {
    case 6247:
        allowed = 0x1F;  // every format but JPEG
        break;
    case 6248:
    case 6249:
    case 6250:
    case 32826:
    case 32828:
    case 32830:
    case 32832:
        allowed = kAll;
        break;
    case 6251:
    case 6252:
    case 6253:
    case 32831:
        allowed = 0x0F;  // BMP, TIFF, PCX, PSD
        break;
    case 32827:
    case 32833:
    case 32834:
    case 32829:
        allowed = kTiff | kPsd;
        break;
    default:
        allowed = 0;
        break;
    }
    if (more_bits) {
        switch (scan_mode) {
        case 6248:
        case 6249:
        case 6250:
        case 32826:
        case 32828:
        case 32830:
            allowed &= kTiff | kPsd;
            break;
        case 32829:
            allowed &= kTiff;
            break;
        default:
            break;
        }
    }
    if (file_format < 0 || file_format > 5)
        return 0;
    return (allowed >> file_format) & 1u;
}

int InterpolateHalving(float x, int low, int high) {
    const double factor = std::exp(static_cast<double>(x) * std::log(0.5));
    const int result = static_cast<int>(low + (high - low) * factor + 0.5);
    if (result < low)
        return low;
    if (result > high)
        return high;
    return result;
}

namespace {

std::vector<long> version_numbers(const char* text) {
    std::vector<long> numbers;
    while (text != nullptr && *text != '\0') {
        char* end = nullptr;
        numbers.push_back(std::strtol(text, &end, 10));
        if (end == text || *end != '.')
            break;
        text = end + 1;
    }
    return numbers;
}

}  // namespace

BOOL IsFileVersionAtLeast(const char* path, const char* minimum) {
    if (path == nullptr || minimum == nullptr)
        return 0;
    // Libraries load only by name from the system folder, so the file name is
    // what counts, wherever the caller says it lies.
    HMODULE module = platform::LoadLibraryA(platform::file_name_of(path).c_str());
    if (module == nullptr)
        return 0;
    const auto* version = static_cast<const char* const*>(platform::GetProcAddress(module, kFileVersionSymbol));
    BOOL result = 0;
    if (version != nullptr && *version != nullptr) {
        std::vector<long> have = version_numbers(*version);
        std::vector<long> want = version_numbers(minimum);
        have.resize(std::max(have.size(), want.size()), 0);
        want.resize(have.size(), 0);
        result = have >= want ? 1 : 0;
    }
    platform::FreeLibrary(module);
    return result;
}
