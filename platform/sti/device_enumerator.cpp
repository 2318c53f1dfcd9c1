// The present imaging devices: a test's fixture, else the simulated devices
// of SimScanner.ini, then (unless the simulated backend alone is chosen)
// what sysfs shows of SCSI generic, USB and FireWire.
#include "platform/sti/device_enumerator.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>

#include "platform/sti/service_settings.h"
#include "platform/sti/sg_backend.h"
#include "platform/sti/simulated_hardware.h"

namespace sti {
namespace {

std::mutex g_mutex;
std::optional<std::vector<EnumeratedDevice>> g_fixture;
std::string g_sysfs_root;

std::string upper_id_text(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out += c == ' ' ? '_' : static_cast<char>(std::toupper(c));
    return out;
}

std::string hex(uint64_t value, int digits) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

std::string read_line(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string simulated_instance_id(const SimDeviceDescription& d) {
    switch (d.Connection) {
    case SIM_CONNECTION_IEEE1394:
        return "SBP2\\" + upper_id_text(d.Vendor) + "&" + upper_id_text(d.Product) + "&LUN0\\" +
               hex(d.UniqueId, 16);
    case SIM_CONNECTION_USB:
        return "USB\\VID_" + hex(d.UsbVendorId, 4) + "&PID_" + hex(d.UsbProductId, 4) + "\\" +
               (d.Serial[0] ? std::string(d.Serial) : "5&SIM&0&" + std::to_string(d.Index));
    case SIM_CONNECTION_SCSI:
        return "SCSI\\SCANNER&VEN_" + upper_id_text(d.Vendor) + "&PROD_" + upper_id_text(d.Product) +
               "&REV_" + upper_id_text(d.Revision) + "\\" + std::to_string(d.Path) + "&" +
               std::to_string(d.Target) + "&" + std::to_string(d.Lun) + "&SIM" + std::to_string(d.Index);
    }
    return {};
}

void add_simulated(std::vector<EnumeratedDevice>& out) {
    for (const auto& d : simulated_devices()) {
        if (!d.Present || !d.ModelKnown)
            continue;
        EnumeratedDevice e;
        e.instance_id = d.InstanceId[0] ? std::string(d.InstanceId) : simulated_instance_id(d);
        e.device_type = d.DeviceType;
        e.description = d.Description[0] ? d.Description : d.Product;
        e.manufacturer = d.Manufacturer[0] ? d.Manufacturer : d.Vendor;
        if (d.CreateFileName[0])
            e.create_file_name = d.CreateFileName;
        else if (d.Connection != SIM_CONNECTION_USB)
            e.create_file_name = simulated_port_name(d.Index);
        out.push_back(e);
    }
}

void add_sysfs(const std::string& root, std::vector<EnumeratedDevice>& out) {
    for (const auto& node : list_sg_scanners(root)) {
        EnumeratedDevice e;
        e.instance_id = "SCSI\\SCANNER&VEN_" + upper_id_text(node.vendor) + "&PROD_" +
                        upper_id_text(node.model) + "\\SG" + std::to_string(node.index);
        e.description = node.model;
        e.manufacturer = node.vendor;
        e.create_file_name = node.device_path;
        out.push_back(e);
    }
    const std::string usb = root + "/bus/usb/devices/";
    for (const auto& name : entries(usb)) {
        const std::string dir = usb + name + "/";
        const std::string vendor = read_line(dir + "idVendor");
        const std::string product = read_line(dir + "idProduct");
        const std::string maker = read_line(dir + "manufacturer");
        const std::string model = read_line(dir + "product");
        if (vendor.empty() || product.empty() || maker.empty() || model.empty())
            continue;
        const std::string device_class = read_line(dir + "bDeviceClass");
        EnumeratedDevice e;
        std::string serial = read_line(dir + "serial");
        if (serial.empty())
            serial = name;
        e.instance_id = "USB\\VID_" + upper_id_text(vendor) + "&PID_" + upper_id_text(product) + "\\" + serial;
        // Scanners declare their class per interface or as the vendor's own.
        e.device_type = (device_class == "00" || device_class == "ff") ? 1u : 0u;
        e.description = model;
        e.manufacturer = maker;
        out.push_back(e);
    }
    const std::string firewire = root + "/bus/firewire/devices/";
    for (const auto& name : entries(firewire)) {
        const std::string dir = firewire + name + "/";
        std::string guid = read_line(dir + "guid");
        if (guid.size() > 2 && guid[0] == '0' && (guid[1] == 'x' || guid[1] == 'X'))
            guid = guid.substr(2);
        if (guid.empty() || guid.size() > 16)
            continue;
        const std::string maker = read_line(dir + "vendor_name");
        const std::string model = read_line(dir + "model_name");
        if (maker.empty() || model.empty())
            continue;
        EnumeratedDevice e;
        e.instance_id = "SBP2\\" + upper_id_text(maker) + "&" + upper_id_text(model) + "&LUN0\\" +
                        std::string(16 - guid.size(), '0') + upper_id_text(guid);
        e.description = model;
        e.manufacturer = maker;
        out.push_back(e);
    }
}

}  // namespace

std::vector<EnumeratedDevice> DeviceEnumerator::enumerate() {
    std::string root;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_fixture)
            return *g_fixture;
        root = g_sysfs_root;
    }
    const ServiceSettings settings = read_service_settings();
    std::vector<EnumeratedDevice> devices;
    if (settings.lists_simulated())
        add_simulated(devices);
    if (settings.lists_scsi_generic())
        add_sysfs(root.empty() ? settings.sysfs_root : root, devices);
    return devices;
}

void DeviceEnumerator::set_fixture(std::vector<EnumeratedDevice> devices) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixture = std::move(devices);
}

void DeviceEnumerator::clear_fixture() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_fixture.reset();
}

void DeviceEnumerator::set_sysfs_root(const std::string& root) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sysfs_root = root;
}

}  // namespace sti
