// Reading SimScanner.ini into the simulator's models and devices.
#include "simulated/scanner/simulator_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/win/ini_document.h"
#include "platform/win/system_folder.h"

namespace scanner {
namespace {

// Cuts blanks at both ends only. A string of nothing but blanks comes out empty.
std::string trim(std::string s) {
    const auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    // base() of the reverse match points one past the last non-blank character, so blanks inside
    // the text stay.
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

std::string lower(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The size test comes first, so a name shorter than the prefix never matches.
bool starts_with_ci(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

// Reads the keys of one named section. A missing key leaves the caller's variable as it was, which
// is how built-in rows and struct defaults survive a partial section. The document is held by
// reference and must outlive the Section.
class Section {
public:
    Section(const platform::ini::IniDocument& doc, std::string name) : m_doc(doc), m_name(std::move(name)) {}
    // A key that is present but blank still counts as found and sets out to an empty string.
    bool text(const char* key, std::string& out) const {
        const auto v = m_doc.value(m_name, key);
        if (!v)
            return false;
        out = trim(*v);
        return true;
    }
    // Base 0 takes the base from the text: "0x24" is 36 and "010" is 8. Empty text or text with no
    // leading number keeps the old value, and anything after the digits is ignored.
    template <typename T>
    void number(const char* key, T& out, int base = 0) const {
        std::string v;
        if (!text(key, v) || v.empty())
            return;
        char* end = nullptr;
        // The parsed value is cast to T without a range check, so 300 read into a uint8_t becomes
        // 44.
        const unsigned long long n = std::strtoull(v.c_str(), &end, base);
        if (end != v.c_str())
            out = static_cast<T>(n);
    }
    // Goes through number(), so any non-zero number that fits an int means true, while words such
    // as "yes" have no digits and keep the current setting.
    void flag(const char* key, bool& out) const {
        int v = out ? 1 : 0;
        number(key, v);
        out = v != 0;
    }

private:
    const platform::ini::IniDocument& m_doc;
    std::string m_name;
};

// Works on a built-in profile or a fresh one alike, because only the keys found in the section are
// written.
void read_model(const Section& s, ModelProfile& m) {
    s.text("Vendor", m.vendor);
    s.text("Product", m.product);
    s.text("Revision", m.revision);
    std::string layout;
    // A Layout key with an unknown or blank value selects Plain; without the key the profile keeps
    // the layout it had.
    if (s.text("Layout", layout)) {
        if (lower(layout) == "colourdelay")
            m.layout = LineLayout::ColourDelay;
        else if (lower(layout) == "linedelay")
            m.layout = LineLayout::LineDelay;
        else
            m.layout = LineLayout::Plain;
    }
    s.number("BaseResolution", m.base_resolution);
    s.number("OpticalX", m.optical_x);
    s.number("OpticalY", m.optical_y);
    s.number("FlatbedWidth", m.flatbed_width);
    s.number("FlatbedLength", m.flatbed_length);
    s.number("TransparencyLeft", m.transparency[0]);
    s.number("TransparencyTop", m.transparency[1]);
    s.number("TransparencyWidth", m.transparency[2]);
    s.number("TransparencyLength", m.transparency[3]);
    s.number("SecondAreaX", m.second_area[0]);
    s.number("SecondAreaY", m.second_area[1]);
    s.number("SecondAreaWidth", m.second_area[2]);
    s.number("SecondAreaLength", m.second_area[3]);
    s.number("LineAverage", m.line_average);
    s.number("Stagger", m.stagger);
    s.number("RowGap", m.row_gap);
    s.number("WindowReady", m.window_ready);
    s.number("DescriptorLength", m.descriptor_length);
    s.number("Flags36", m.flags36);
    s.number("Flags97", m.flags97);
    s.number("Flags130", m.flags130);
    s.number("Depth102", m.depth102);
    s.number("Byte96", m.byte96);
    s.number("Shading154", m.shading154);
    s.number("CalibrationFormat", m.calibration_format);
    s.number("MaxResolution", m.max_resolution);
}

// The numbers use base 0, so a command can be written as 0x28 or as 40.
void read_faults(const Section& s, FaultSettings& f) {
    s.number("BusyPolls", f.busy_polls);
    s.number("WarmUpPolls", f.warm_up_polls);
    s.number("PollsFromCommand", f.polls_from_command);
    s.number("WindowBusyPolls", f.window_busy_polls);
    s.number("SenseErrorOnCommand", f.sense_error_on_command);
    s.number("SenseErrorKey", f.sense_error_key);
    s.number("SenseErrorAsc", f.sense_error_asc);
    s.number("SenseErrorAscq", f.sense_error_ascq);
    s.number("SelectionTimeoutOnCommand", f.selection_timeout_on_command);
    s.number("ShortReadBytes", f.short_read_bytes);
    s.number("CutOffAfterReads", f.cut_off_after_reads);
    s.number("HangOnCommand", f.hang_on_command);
    s.flag("UnitAttentionAfterReset", f.unit_attention_after_reset);
    s.flag("CalibrationPending", f.calibration_pending);
    s.flag("CalibrationReportedOnce", f.calibration_reported_once);
    s.number("CalibrationLines", f.calibration_lines);
    s.number("CalibrationLength", f.calibration_length);
    s.flag("WrongUniqueId", f.wrong_unique_id);
}

// Four spellings select IEEE 1394. Unknown or empty text gives the fallback, so a mistyped kind
// leaves the setting unchanged.
Connection connection_of(const std::string& text, Connection fallback) {
    const std::string t = lower(text);
    if (t == "ieee1394" || t == "1394" || t == "firewire" || t == "sbp2")
        return Connection::Ieee1394;
    if (t == "usb")
        return Connection::Usb;
    if (t == "scsi")
        return Connection::Scsi;
    return fallback;
}

// Expects the index and the default unique id to be set already, since UniqueId overwrites the
// latter only when given.
void read_device(const Section& s, SimulatedDevice& d) {
    s.text("Model", d.settings.model);
    std::string text;
    if (s.text("Connection", text))
        d.settings.connection = connection_of(text, d.settings.connection);
    s.number("Path", d.settings.path);
    s.number("Target", d.settings.target);
    s.number("Lun", d.settings.lun);
    // Always hexadecimal, with or without a 0x prefix: "10" is sixteen. The two USB ids below are
    // read the same way.
    s.number("UniqueId", d.settings.unique_id, 16);
    s.text("Serial", d.settings.serial);
    if (s.text("FineMode", text)) {
        const std::string t = lower(text);
        // Any text other than on or off means Auto.
        d.settings.fine_mode = t == "on" ? FineMode::On : t == "off" ? FineMode::Off : FineMode::Auto;
    }
    read_faults(s, d.settings.faults);
    s.text("InstanceId", d.instance_id);
    s.number("DeviceType", d.device_type);
    s.text("Description", d.description);
    s.text("Manufacturer", d.manufacturer);
    s.text("CreateFileName", d.create_file_name);
    s.flag("Present", d.present);
    s.number("OpenFails", d.open_fails);
    s.number("LockFails", d.lock_fails);
    s.number("ResetFails", d.reset_fails);
    s.number("StatusFails", d.status_fails);
    s.number("EscapeFails", d.escape_fails);
    s.number("UsbVendorId", d.usb_vendor_id, 16);
    s.number("UsbProductId", d.usb_product_id, 16);
}

// Everything is derived from the index: device 3 gets target 3, serial "SIM3" and unique id
// 0x0C0DE50005100003.
SimulatedDevice default_device(int index, const ModelProfile& model) {
    SimulatedDevice d;
    d.index = index;
    d.settings.model = model.name;
    d.settings.unique_id = default_unique_id(index);
    d.settings.target = static_cast<uint8_t>(index);
    d.settings.serial = "SIM" + std::to_string(index);
    // Models not named here keep the connection that DeviceSettings starts with.
    if (model.name == "Lumora 800" || model.name == "Lumora 900")
        d.settings.connection = Connection::Scsi;
    else if (model.name == "Lumora 530U")
        d.settings.connection = Connection::Usb;
    return d;
}

}  // namespace

// The name must match exactly, including case. The pointer leads into the models vector, so adding
// or removing profiles can invalidate it; an unknown name gives nullptr.
const ModelProfile* SimulatorConfig::find_model(const std::string& name) const {
    for (const auto& m : models)
        if (m.name == name)
            return &m;
    return nullptr;
}

const SimulatedDevice* SimulatorConfig::find_device(int index) const {
    for (const auto& d : devices)
        if (d.index == index)
            return &d;
    return nullptr;
}

SimulatorConfig default_simulator_config() {
    SimulatorConfig config;
    config.models = builtin_model_profiles();
    // The device number is the position of the model in the built-in list.
    for (size_t i = 0; i < config.models.size(); ++i)
        config.devices.push_back(default_device(static_cast<int>(i), config.models[i]));
    return config;
}

// Any load result other than Loaded gives the defaults. A file that loads but has no device
// sections gives an empty device list.
SimulatorConfig load_simulator_config_file(const std::string& path) {
    platform::ini::IniDocument doc;
    if (doc.load(path) != platform::ini::LoadResult::Loaded)
        return default_simulator_config();
    SimulatorConfig config;
    config.models = builtin_model_profiles();
    const Section service(doc, "Service");
    // Must be read before the device loop, which uses it to decide on log files.
    service.flag("LogCommands", config.log_commands);
    for (const auto& name : doc.section_names()) {
        if (!starts_with_ci(name, "Model "))
            continue;
        // Six is the length of "Model ", so "Model Lumora 800" names the profile "Lumora 800". The
        // prefix ignores case, but the comparison below does not.
        const std::string model_name = trim(name.substr(6));
        ModelProfile* model = nullptr;
        for (auto& m : config.models)
            if (m.name == model_name)
                model = &m;
        if (model == nullptr) {
            config.models.emplace_back();
            // Taken after emplace_back, which may move the whole vector. The pointer is not kept
            // beyond this pass of the loop.
            model = &config.models.back();
            model->name = model_name;
            model->product = model_name;
        }
        read_model(Section(doc, name), *model);
    }
    const std::string log_folder = platform::user_folder();
    for (const auto& name : doc.section_names()) {
        if (!starts_with_ci(name, "Device "))
            continue;
        char* end = nullptr;
        const std::string number = trim(name.substr(7));
        const long index = std::strtol(number.c_str(), &end, 10);
        // "Device 7" gives 7. A name without a leading number, or with one outside 0 to 255, is
        // skipped.
        if (end == number.c_str() || index < 0 || index > 255)
            continue;
        SimulatedDevice device;
        device.index = static_cast<int>(index);
        // Unlike default_device, only the unique id follows from the number here; target, serial
        // and connection start at the DeviceSettings values until the section sets them.
        device.settings.unique_id = default_unique_id(device.index);
        read_device(Section(doc, name), device);
        if (config.log_commands)
            device.settings.log_file = log_folder + "SimScanner" + std::to_string(index) + ".log";
        config.devices.push_back(device);
    }
    // Sections may stand in any order in the file. Users that take the first fitting device, such
    // as the USB bridge, thereby get the lowest number.
    std::sort(config.devices.begin(), config.devices.end(),
              [](const SimulatedDevice& a, const SimulatedDevice& b) { return a.index < b.index; });
    return config;
}

// Reads the file again on each call; nothing is cached here.
SimulatorConfig load_simulator_config() {
    return load_simulator_config_file(platform::GetWindowsDirectory() + kConfigFileName);
}

}  // namespace scanner
