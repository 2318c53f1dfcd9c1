/*
 * Flattens one configured device into the fixed-size record handed across the module's C
 * interface. Settings and scripted failures are copied field by field, while the model's identity
 * strings come from a separate lookup in the configuration by model name.
 */
#include "simulated/module/device_description.h"

#include <cstring>
#include <string>

namespace simulated {
namespace {

template <size_t N>
void copy_text(char (&field)[N], const std::string& text) {
    // Text that does not fit is cut to leave room for the terminator: with N = 8, ten characters
    // keep their first seven and the NUL goes to index 7.
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int32_t connection_code(scanner::Connection connection) {
    switch (connection) {
    case scanner::Connection::Ieee1394: return SIM_CONNECTION_IEEE1394;
    case scanner::Connection::Usb: return SIM_CONNECTION_USB;
    case scanner::Connection::Scsi: return SIM_CONNECTION_SCSI;
    }
    return SIM_CONNECTION_IEEE1394;
}

}  // namespace

SimDeviceDescription describe_device(const scanner::SimulatorConfig& config,
                                     const scanner::SimulatedDevice& device) {
    // Zeroing first matters: when the model has no profile, ModelKnown stays 0 and Vendor, Product
    // and Revision stay empty strings.
    SimDeviceDescription d{};
    d.Index = device.index;
    d.Connection = connection_code(device.settings.connection);
    d.Present = device.present ? 1 : 0;
    d.UniqueId = device.settings.unique_id;
    d.Path = device.settings.path;
    d.Target = device.settings.target;
    d.Lun = device.settings.lun;
    d.UsbVendorId = device.usb_vendor_id;
    d.UsbProductId = device.usb_product_id;
    d.DeviceType = device.device_type;
    d.OpenFails = device.open_fails;
    d.LockFails = device.lock_fails;
    d.ResetFails = device.reset_fails;
    d.StatusFails = device.status_fails;
    d.EscapeFails = device.escape_fails;
    if (const scanner::ModelProfile* model = config.find_model(device.settings.model)) {
        d.ModelKnown = 1;
        copy_text(d.Vendor, model->vendor);
        copy_text(d.Product, model->product);
        copy_text(d.Revision, model->revision);
    }
    copy_text(d.Serial, device.settings.serial);
    copy_text(d.InstanceId, device.instance_id);
    copy_text(d.Description, device.description);
    copy_text(d.Manufacturer, device.manufacturer);
    copy_text(d.CreateFileName, device.create_file_name);
    return d;
}

}  // namespace simulated
