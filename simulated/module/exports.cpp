// Every export of libSimScanner.so. Nothing thrown inside crosses them.
#include "interfaces/simulated_hardware.h"

#include <cstring>
#include <memory>
#include <new>

#include "interfaces/status.h"
#include "platform/win/export_guard.h"
#include "simulated/module/device_description.h"
#include "simulated/module/live_scanners.h"
#include "simulated/usbbridge/simulated_bridge.h"

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// when the build hides symbols.
#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

// The handle behind SimOpenDevice. Its strong reference keeps the scanner alive, and handles open
// on the same index at once share that scanner and its state.
struct SimDevice {
    std::shared_ptr<scanner::SimulatedScanner> scanner;
};

struct SimBridge {
    std::shared_ptr<usbbridge::SimulatedBridge> bridge;
};

namespace {

// Every entry answers the status interface's two codes for what it throws.
template <typename Body>
int32_t guarded(Body&& body) noexcept {
    return platform::guarded(body, status::kNoMemory, status::kError);
}

// The bridge requests that only log themselves, by request code.
bool plain_request(uint32_t request, usbbridge::BridgeEventKind& kind) {
    // kind is set only when the result is true, so the caller must not read it after false.
    switch (request) {
    case SIM_BRIDGE_BULK_IN_LENGTH: kind = usbbridge::BridgeEventKind::BulkInLength; return true;
    case SIM_BRIDGE_BULK_OUT_LENGTH: kind = usbbridge::BridgeEventKind::BulkOutLength; return true;
    case SIM_BRIDGE_BULK_RESET: kind = usbbridge::BridgeEventKind::BulkReset; return true;
    case SIM_BRIDGE_DEVICE_RESET: kind = usbbridge::BridgeEventKind::DeviceReset; return true;
    default: return false;
    }
}

}  // namespace

// Call it with capacity 0, where devices may be null, to learn the count, then again with an array
// of that size. The configuration is loaded anew on each call, so the count can differ between the
// two.
SIM_EXPORT int32_t SimListDevices(SimDeviceDescription* devices, uint32_t capacity, uint32_t* count) {
    return guarded([&] {
        if (count == nullptr || (capacity > 0 && devices == nullptr))
            return status::kBadArgument;
        const scanner::SimulatorConfig config = scanner::load_simulator_config();
        *count = static_cast<uint32_t>(config.devices.size());
        // count holds the full number of devices even when fewer fit: with five devices and
        // capacity 3, three records are written and count is 5.
        for (uint32_t i = 0; i < capacity && i < *count; ++i)
            devices[i] = simulated::describe_device(config, config.devices[i]);
        return status::kOk;
    });
}

// Opens a handle on the scanner live_scanner keeps for the index. The output is nulled before the
// lookup, so a failed open leaves no stale pointer. A device whose model has no profile also
// answers kDeviceNotFound, although SimListDevices still lists it.
SIM_EXPORT int32_t SimOpenDevice(int32_t index, SimDevice** device) {
    return guarded([&] {
        if (device == nullptr)
            return status::kBadArgument;
        *device = nullptr;
        auto scanner = simulated::live_scanner(index);
        if (!scanner)
            return status::kDeviceNotFound;
        *device = new SimDevice{std::move(scanner)};
        return status::kOk;
    });
}

// Runs one command block on the scanner. kOk means only that the command was carried to the
// scanner: its SCSI outcome is in block->Status, so a caller must check both.
SIM_EXPORT int32_t SimExecute(SimDevice* device, ScsiCommandBlock* block, uintptr_t initiator,
                              uint32_t* transferred) {
    return guarded([&] {
        if (device == nullptr || block == nullptr || block->Cdb == nullptr || transferred == nullptr)
            return status::kBadArgument;
        const scanner::ScsiResult result =
            device->scanner->execute(block->Cdb, block->CdbLength, static_cast<uint8_t*>(block->DataBuffer),
                                     block->DataLength, initiator);
        block->Status = result.status;
        // Sense bytes are copied only when the status flags them as valid; otherwise the caller's
        // SenseData keeps its earlier contents.
        if (result.status & QV_SCSI_STATUS_SENSE_VALID)
            std::memcpy(block->SenseData, result.sense.data(), QV_SCSI_SENSE_LENGTH);
        *transferred = result.transferred;
        return status::kOk;
    });
}

// Resets the shared scanner, so every other handle open on the same index sees the reset too.
SIM_EXPORT int32_t SimResetDevice(SimDevice* device) {
    return guarded([&] {
        if (device == nullptr)
            return status::kBadArgument;
        device->scanner->reset();
        return status::kOk;
    });
}

SIM_EXPORT int32_t SimCloseDevice(SimDevice* device) {
    if (device == nullptr)
        return status::kBadArgument;
    // Drops this handle's reference only; the scanner goes away with its last owner. The handle
    // must not be used afterwards.
    delete device;
    return status::kOk;
}

// The digit is only checked for presence and is not kept in the handle, so later bridge calls do
// not carry it.
SIM_EXPORT int32_t SimOpenBridge(int32_t digit, SimBridge** bridge) {
    return guarded([&] {
        if (bridge == nullptr)
            return status::kBadArgument;
        *bridge = nullptr;
        auto simulated = usbbridge::simulated_bridge();
        if (!simulated->device_present(digit))
            return status::kDeviceNotFound;
        *bridge = new SimBridge{std::move(simulated)};
        return status::kOk;
    });
}

SIM_EXPORT int32_t SimCloseBridge(SimBridge* bridge) {
    if (bridge == nullptr)
        return status::kBadArgument;
    delete bridge;
    return status::kOk;
}

// The return code covers the call itself; the driver's result for the register access comes back
// through driver_status.
SIM_EXPORT int32_t SimBridgeReadRegister(SimBridge* bridge, uint8_t reg, uint8_t* value,
                                         uint32_t* driver_status) {
    return guarded([&] {
        if (bridge == nullptr || value == nullptr || driver_status == nullptr)
            return status::kBadArgument;
        *value = bridge->bridge->read_register(reg, *driver_status);
        return status::kOk;
    });
}

SIM_EXPORT int32_t SimBridgeWriteRegister(SimBridge* bridge, uint8_t reg, uint8_t value,
                                          uint32_t* driver_status) {
    return guarded([&] {
        if (bridge == nullptr || driver_status == nullptr)
            return status::kBadArgument;
        *driver_status = bridge->bridge->write_register(reg, value);
        return status::kOk;
    });
}

// kOk does not promise a full transfer: the caller compares moved with bytes.
SIM_EXPORT int32_t SimBridgeBulkIn(SimBridge* bridge, uint8_t* buffer, uint32_t bytes, uint32_t* moved) {
    return guarded([&] {
        if (bridge == nullptr || buffer == nullptr || moved == nullptr)
            return status::kBadArgument;
        *moved = bridge->bridge->bulk_in(buffer, bytes);
        return status::kOk;
    });
}

SIM_EXPORT int32_t SimBridgeBulkOut(SimBridge* bridge, const uint8_t* data, uint32_t bytes,
                                    uint32_t* moved) {
    return guarded([&] {
        if (bridge == nullptr || data == nullptr || moved == nullptr)
            return status::kBadArgument;
        *moved = bridge->bridge->bulk_out(data, bytes);
        return status::kOk;
    });
}

// Handles the requests outside registers and bulk data. Both output pointers are required for
// every request, yet only identification fills second, and the plain requests write neither.
SIM_EXPORT int32_t SimBridgeRequest(SimBridge* bridge, uint32_t request, uint32_t value, uint32_t* answer,
                                    uint32_t* second) {
    return guarded([&] {
        if (bridge == nullptr || answer == nullptr || second == nullptr)
            return status::kBadArgument;
        usbbridge::SimulatedBridge& b = *bridge->bridge;
        usbbridge::BridgeEventKind kind;
        // Plain requests are tried first, so the switch below sees just the codes that produce an
        // answer, and unknown codes end as kBadArgument.
        if (plain_request(request, kind)) {
            b.request(kind, value);
            return status::kOk;
        }
        switch (request) {
        case SIM_BRIDGE_BULK_COUNT:
            // The request is recorded before the count is read, so the event log shows it as well
            // as the caller getting its answer.
            b.request(usbbridge::BridgeEventKind::BulkCount);
            *answer = b.bulk_count();
            return status::kOk;
        case SIM_BRIDGE_IDENTIFICATION: b.identification(*answer, *second); return status::kOk;
        case SIM_BRIDGE_MAX_BULK_LENGTH: *answer = b.max_bulk_length(); return status::kOk;
        case SIM_BRIDGE_TRANSFERS_COMPLETE: *answer = b.overlapped_completes() ? 1 : 0; return status::kOk;
        default: return status::kBadArgument;
        }
    });
}
