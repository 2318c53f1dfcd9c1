// The still-image instance and device objects, in the reference-counted
// style their callers expect. Scripted failures count per device across
// objects, so "the first k opens fail" holds over retries.
#include "platform/sti/sti_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sti/service_settings.h"
#include "platform/sti/sg_backend.h"
#include "platform/sti/simulated_hardware.h"
#include "platform/win/clock.h"
#include "platform/win/unique_handle.h"

namespace sti {
namespace {

using platform::UniqueFd;

std::wstring widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// One device the service lists.
struct ServiceDevice {
    std::wstring internal_name;   // "SimScan<N>" or "sg<N>"
    std::wstring vendor;
    std::wstring description;
    std::wstring port;            // "\\.\SimScan<N>" or "/dev/sg<N>"
    DWORD device_type = StiDeviceTypeScanner << 16;
    int simulated_index = -1;     // >= 0 for a simulated device
    std::string sg_path;          // for a SCSI generic node
};

// Per simulated device, for this process: the device lock and how many of
// each scripted failure were spent.
struct DeviceState {
    std::mutex lock_mutex;
    std::condition_variable lock_released;
    const void* lock_holder = nullptr;
    int opens = 0, locks = 0, resets = 0, statuses = 0, escapes = 0;
};

std::mutex g_states_mutex;
std::map<int, std::shared_ptr<DeviceState>> g_states;

std::shared_ptr<DeviceState> state_of(int index) {
    std::lock_guard<std::mutex> guard(g_states_mutex);
    auto& slot = g_states[index];
    if (!slot)
        slot = std::make_shared<DeviceState>();
    return slot;
}

// True while the k-th call still falls within the first `fails`.
bool scripted_failure(int& counter, int fails) {
    return ++counter <= fails;
}

// The devices of the configured backends, simulated ones first.
std::vector<ServiceDevice> service_devices(const ServiceSettings& settings,
                                           const std::vector<SimDeviceDescription>& simulated) {
    std::vector<ServiceDevice> devices;
    if (settings.lists_simulated()) {
        for (const auto& d : simulated) {
            // The USB scanners sit behind the bridge or their own module.
            if (!d.Present || !d.ModelKnown || d.Connection == SIM_CONNECTION_USB)
                continue;
            ServiceDevice s;
            s.internal_name = L"SimScan" + std::to_wstring(d.Index);
            s.vendor = widen(d.Manufacturer[0] ? d.Manufacturer : d.Vendor);
            s.description = widen(d.Description[0] ? d.Description : d.Product);
            s.port = widen(d.CreateFileName[0] ? std::string(d.CreateFileName) : simulated_port_name(d.Index));
            s.device_type = (d.DeviceType << 16) | (d.Connection == SIM_CONNECTION_SCSI ? 1u : 2u);
            s.simulated_index = d.Index;
            devices.push_back(s);
        }
    }
    if (settings.lists_scsi_generic()) {
        for (const auto& node : list_sg_scanners(settings.sysfs_root)) {
            ServiceDevice s;
            s.internal_name = L"sg" + std::to_wstring(node.index);
            s.vendor = widen(node.vendor);
            s.description = widen(node.model);
            s.port = widen(node.device_path);
            s.sg_path = node.device_path;
            devices.push_back(s);
        }
    }
    return devices;
}

// The service's failures a simulated device scripts.
struct ScriptedFailures {
    int locks = 0, resets = 0, statuses = 0, escapes = 0;
};

class StiDevice final : public IStiDevice {
public:
    StiDevice(const SimulatedHardware& hardware, SimDevice* simulated, ScriptedFailures failures,
              std::shared_ptr<DeviceState> state)
        : m_hardware(&hardware), m_simulated(simulated), m_failures(failures), m_state(std::move(state)) {}
    StiDevice(UniqueFd fd) : m_sg(std::move(fd)) {}

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetStatus(STI_DEVICE_STATUS* status) override {
        if (status == nullptr)
            return STIERR_INVALID_PARAM;
        if (m_state && scripted_failure(m_state->statuses, m_failures.statuses))
            return STIERR_GENERIC;
        std::memset(status, 0, sizeof *status);
        status->dwSize = sizeof *status;
        status->StatusMask = STI_DEVSTATUS_ONLINE_STATE;
        status->dwOnlineState = STI_ONLINESTATE_OPERATIONAL;
        return S_OK;
    }

    HRESULT DeviceReset() override {
        if (m_state && scripted_failure(m_state->resets, m_failures.resets))
            return STIERR_GENERIC;
        if (m_simulated != nullptr && m_hardware->reset_device(m_simulated) != 0)
            return STIERR_GENERIC;
        return S_OK;
    }

    HRESULT Escape(DWORD function, void* in, DWORD in_size, void* out, DWORD out_size,
                   DWORD* returned) override {
        if (returned != nullptr)
            *returned = 0;
        if (function != STI_ESCAPE_SCSI_COMMAND || in == nullptr || in_size < sizeof(ScsiCommandBlock))
            return STIERR_INVALID_PARAM;
        auto& block = *static_cast<ScsiCommandBlock*>(in);
        if (block.Cdb == nullptr || (block.DataLength != 0 && block.DataBuffer == nullptr))
            return STIERR_INVALID_PARAM;
        if (m_state && scripted_failure(m_state->escapes, m_failures.escapes))
            return STIERR_GENERIC;
        block.Status = 0;
        if (m_sg.valid()) {
            run_sg_command(m_sg.get(), block);
            return S_OK;
        }
        uint32_t transferred = 0;
        if (m_hardware->execute(m_simulated, &block, reinterpret_cast<uintptr_t>(this), &transferred) != 0)
            return STIERR_GENERIC;
        const uint8_t op = block.Cdb[0];
        const bool data_in = op != 0x24 && op != 0x2A;
        if (data_in && block.DataBuffer != nullptr && transferred < block.DataLength) {
            // Bytes the device did not send are zero, never what the buffer
            // held before.
            std::memset(static_cast<uint8_t*>(block.DataBuffer) + transferred, 0,
                        block.DataLength - transferred);
        }
        return S_OK;
    }

    HRESULT LockDevice(DWORD timeout_ms) override {
        if (!m_state)
            return S_OK;
        if (scripted_failure(m_state->locks, m_failures.locks))
            return STIERR_DEVICE_LOCKED;
        std::unique_lock<std::mutex> guard(m_state->lock_mutex);
        const uint64_t deadline = platform::Clock::now_ms() + timeout_ms;
        const bool free = platform::Clock::wait_until(guard, m_state->lock_released, deadline, [this] {
            return m_state->lock_holder == nullptr || m_state->lock_holder == this;
        });
        if (!free)
            return STIERR_DEVICE_LOCKED;
        m_state->lock_holder = this;
        return S_OK;
    }

    HRESULT UnLockDevice() override {
        if (!m_state)
            return S_OK;
        std::lock_guard<std::mutex> guard(m_state->lock_mutex);
        if (m_state->lock_holder == this) {
            m_state->lock_holder = nullptr;
            m_state->lock_released.notify_all();
        }
        return S_OK;
    }

private:
    ~StiDevice() override {
        UnLockDevice();
        if (m_simulated != nullptr)
            (void)m_hardware->close_device(m_simulated);
    }

    std::atomic<ULONG> m_refs{1};
    const SimulatedHardware* m_hardware = nullptr;
    SimDevice* m_simulated = nullptr;
    ScriptedFailures m_failures;
    std::shared_ptr<DeviceState> m_state;
    UniqueFd m_sg;
};

class StillImage final : public IStillImageW {
public:
    StillImage() : m_settings(read_service_settings()) {
        if (m_settings.lists_simulated())
            m_simulated = simulated_devices();
    }

    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetDeviceList(DWORD type, DWORD flags, DWORD* count, void** list) override {
        if (count == nullptr || list == nullptr)
            return STIERR_INVALID_PARAM;
        m_devices = service_devices(m_settings, m_simulated);
        m_records.assign(m_devices.size(), STI_DEVICE_INFORMATIONW{});
        for (size_t i = 0; i < m_devices.size(); ++i) {
            auto& r = m_records[i];
            auto& d = m_devices[i];
            r.dwSize = sizeof r;
            r.DeviceType = d.device_type;
            const size_t n = std::min(d.internal_name.size(), size_t{STI_MAX_INTERNAL_NAME_LENGTH - 1});
            std::memcpy(r.szDeviceInternalName, d.internal_name.data(), n * sizeof(WCHAR));
            r.pszVendorDescription = d.vendor.data();
            r.pszDeviceDescription = d.description.data();
            r.pszPortName = d.port.data();
            r.pszLocalName = d.description.data();
        }
        *count = static_cast<DWORD>(m_records.size());
        *list = m_records.empty() ? nullptr : m_records.data();
        return S_OK;
    }

    HRESULT CreateDevice(LPCWSTR internal_name, DWORD mode, IStiDevice** device, void* outer) override {
        if (device == nullptr)
            return STIERR_INVALID_PARAM;
        *device = nullptr;
        if (internal_name == nullptr || outer != nullptr || (mode & STI_DEVICE_CREATE_DATA) == 0)
            return STIERR_INVALID_PARAM;
        const std::wstring name = internal_name;
        if (m_devices.empty())
            m_devices = service_devices(m_settings, m_simulated);
        for (const auto& d : m_devices) {
            if (d.internal_name != name)
                continue;
            if (d.simulated_index >= 0)
                return create_simulated(d.simulated_index, device);
            UniqueFd fd(::open(d.sg_path.c_str(), O_RDWR | O_CLOEXEC));
            if (!fd.valid())
                return STIERR_DEVICE_NOTREADY;
            *device = new StiDevice(std::move(fd));
            return S_OK;
        }
        return STIERR_INVALID_DEVICE_NAME;
    }

private:
    ~StillImage() override = default;

    HRESULT create_simulated(int index, IStiDevice** device) {
        const SimDeviceDescription* description = find_simulated(m_simulated, index);
        auto state = state_of(index);
        if (scripted_failure(state->opens, description->OpenFails))
            return STIERR_DEVICE_NOTREADY;
        const SimulatedHardware* hardware = simulated_hardware();
        SimDevice* simulated = nullptr;
        if (hardware == nullptr || hardware->open_device(index, &simulated) != 0)
            return STIERR_INVALID_DEVICE_NAME;
        const ScriptedFailures failures{description->LockFails, description->ResetFails,
                                        description->StatusFails, description->EscapeFails};
        *device = new StiDevice(*hardware, simulated, failures, std::move(state));
        return S_OK;
    }

    std::atomic<ULONG> m_refs{1};
    ServiceSettings m_settings;
    std::vector<SimDeviceDescription> m_simulated;
    std::vector<ServiceDevice> m_devices;
    std::vector<STI_DEVICE_INFORMATIONW> m_records;
};

}  // namespace

void reset_service_state() {
    std::lock_guard<std::mutex> guard(g_states_mutex);
    g_states.clear();
}

IStillImageW* create_still_image() {
    return new StillImage();
}

}  // namespace sti
