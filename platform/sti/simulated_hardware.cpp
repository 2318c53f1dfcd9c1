#include "platform/sti/simulated_hardware.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/win/module_binding.h"

namespace sti {
namespace {

bool starts_with_ci(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](unsigned char a, unsigned char b) {
               return std::tolower(a) == std::tolower(b);
           });
}

bool bind_entries(HMODULE module, SimulatedHardware& e) {
    using platform::module_entry;
    e.list_devices = module_entry<SimListDevicesProc>(module, "SimListDevices");
    e.open_device = module_entry<SimOpenDeviceProc>(module, "SimOpenDevice");
    e.execute = module_entry<SimExecuteProc>(module, "SimExecute");
    e.reset_device = module_entry<SimResetDeviceProc>(module, "SimResetDevice");
    e.close_device = module_entry<SimCloseDeviceProc>(module, "SimCloseDevice");
    return e.list_devices && e.open_device && e.execute && e.reset_device && e.close_device;
}

}  // namespace

const SimulatedHardware* simulated_hardware() {
    static platform::ModuleBinding<SimulatedHardware> binding(SIM_HARDWARE_MODULE, bind_entries);
    return binding.get();
}

std::vector<SimDeviceDescription> simulated_devices() {
    const SimulatedHardware* hardware = simulated_hardware();
    if (hardware == nullptr)
        return {};
    uint32_t count = 0;
    if (hardware->list_devices(nullptr, 0, &count) != 0 || count == 0)
        return {};
    std::vector<SimDeviceDescription> devices(count);
    if (hardware->list_devices(devices.data(), count, &count) != 0)
        return {};
    // The ini may have been rewritten between the two calls.
    devices.resize(std::min<size_t>(count, devices.size()));
    return devices;
}

const SimDeviceDescription* find_simulated(const std::vector<SimDeviceDescription>& devices, int index) {
    for (const auto& d : devices)
        if (d.Index == index)
            return &d;
    return nullptr;
}

std::string simulated_port_name(int index) {
    return "\\\\.\\SimScan" + std::to_string(index);
}

int simulated_port_index(const std::string& port) {
    std::string rest = port;
    if (starts_with_ci(rest, "\\\\.\\"))
        rest = rest.substr(4);
    if (!starts_with_ci(rest, "SimScan"))
        return -1;
    rest = rest.substr(7);
    if (rest.empty() || rest.size() > 3 ||
        !std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isdigit(c); }))
        return -1;
    return std::atoi(rest.c_str());
}

}  // namespace sti
