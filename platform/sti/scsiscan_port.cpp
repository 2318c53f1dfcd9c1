// The class driver's address query on a port name of either backend.
#include "platform/sti/scsiscan_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "platform/sti/sg_backend.h"
#include "platform/sti/simulated_hardware.h"
#include "platform/win/last_error.h"

namespace sti {
namespace {

struct Port {
    uint32_t magic = kMagic;
    int simulated_index = -1;
    int fd = -1;
    static constexpr uint32_t kMagic = 0x50525453;  // "STRP"
};

std::atomic<int> g_open_ports{0};

Port* port_of(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return nullptr;
    auto* port = static_cast<Port*>(handle);
    return port->magic == Port::kMagic ? port : nullptr;
}

}  // namespace

HANDLE CreateFileA(LPCSTR port, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE template_file) {
    if (port == nullptr || *port == '\0') {
        platform::SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::string name = port;
    const int index = simulated_port_index(name);
    if (index >= 0) {
        const auto devices = simulated_devices();
        const SimDeviceDescription* device = find_simulated(devices, index);
        if (device == nullptr || !device->Present) {
            platform::SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        auto* p = new Port;
        p->simulated_index = index;
        ++g_open_ports;
        return p;
    }
    if (name.compare(0, 7, "/dev/sg") == 0 && name.find("..") == std::string::npos) {
        const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            platform::SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        auto* p = new Port;
        p->fd = fd;
        ++g_open_ports;
        return p;
    }
    platform::SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOL DeviceIoControl(HANDLE handle, DWORD code, void* in, DWORD in_size, void* out, DWORD out_size,
                     DWORD* returned, void* overlapped) {
    if (returned != nullptr)
        *returned = 0;
    Port* port = port_of(handle);
    if (port == nullptr || code != IOCTL_SCSISCAN_GET_INFO || out == nullptr ||
        out_size < SCSISCAN_INFO_SIZE || (in != nullptr && in_size < sizeof(uint32_t))) {
        platform::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SCSISCAN_INFO info;
    std::memset(&info, 0, sizeof info);
    info.Size = SCSISCAN_INFO_SIZE;
    if (port->simulated_index >= 0) {
        const auto devices = simulated_devices();
        const SimDeviceDescription* device = find_simulated(devices, port->simulated_index);
        if (device == nullptr || !device->ModelKnown) {
            platform::SetLastError(ERROR_GEN_FAILURE);
            return FALSE;
        }
        info.PathId = device->Path;
        info.TargetId = device->Target;
        info.Lun = device->Lun;
        std::strncpy(info.AdapterName, "SimScan", sizeof info.AdapterName - 1);
        std::memcpy(info.VendorId, device->Vendor, std::min(std::strlen(device->Vendor), sizeof info.VendorId));
        std::memcpy(info.ProductId, device->Product,
                    std::min(std::strlen(device->Product), sizeof info.ProductId));
    } else if (!sg_scsi_address(port->fd, info.PathId, info.TargetId, info.Lun)) {
        platform::SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    std::memcpy(out, &info, sizeof info);
    if (returned != nullptr)
        *returned = SCSISCAN_INFO_SIZE;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    Port* port = port_of(handle);
    if (port == nullptr)
        return FALSE;
    if (port->fd >= 0)
        ::close(port->fd);
    port->magic = 0;
    delete port;
    --g_open_ports;
    return TRUE;
}

int open_port_count() {
    return g_open_ports.load();
}

}  // namespace sti
