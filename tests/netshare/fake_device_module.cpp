#include "tests/netshare/fake_device_module.h"

#include "platform/win/library.h"

namespace netshare_test {
namespace {

struct FakeModule {
    FakeCalls calls;
    int refusals = 0;
    int32_t status = 5;
};

FakeModule g_modules[3];
const char* const kNames[3] = {"ChipA", "ChipB", "ChipC"};

template <int I>
int32_t create(uint32_t* handle, ScannerListRecord* record) {
    FakeModule& m = g_modules[I];
    ++m.calls.creations;
    const uint64_t id = record->UniqueId;  // the record is packed
    m.calls.unique_ids.push_back(id);
    if (m.refusals != 0) {
        if (m.refusals > 0)
            --m.refusals;
        return m.status;
    }
    *handle = 77;
    return 0;
}
template <int I>
int32_t release_object(uint32_t*) {
    ++g_modules[I].calls.releases;
    return 0;
}
int32_t plain(uint32_t) { return 0; }
int32_t frame(uint32_t, ScanFrameParameters*) { return 0; }
int32_t scan(uint32_t, uint32_t) { return 0; }
int32_t raw_read(uint32_t, uint8_t*, uint32_t*, uint32_t) { return 0; }
int32_t raw_read_async(uint32_t, uint8_t*, uint32_t, uint32_t, uint32_t, RawReadCallback) { return 0; }
int32_t caps(uint32_t, ScannerCapabilities*) { return 0; }
int32_t set_status(uint32_t, uint32_t, void*, uint32_t) { return -6; }
int32_t get_status(uint32_t, uint32_t, uint8_t*, uint32_t*) { return 0; }
int32_t raw_write(uint32_t, void*, uint32_t*, uint32_t) { return 0; }
int32_t command(uint32_t, uint32_t, DriverCommandRecord*) { return -6; }

template <int I>
std::vector<platform::FakeEntry> entries() {
    return {
        {"QVdCreateScannerObject", reinterpret_cast<void*>(&create<I>)},
        {"QVdReleaseScannerObject", reinterpret_cast<void*>(&release_object<I>)},
        {"QVdReserveScanner", reinterpret_cast<void*>(&plain)},
        {"QVdReleaseScanner", reinterpret_cast<void*>(&plain)},
        {"QVdSetScanFrameParameter", reinterpret_cast<void*>(&frame)},
        {"QVdScan", reinterpret_cast<void*>(&scan)},
        {"QVdRawRead", reinterpret_cast<void*>(&raw_read)},
        {"QVdRawReadAsync", reinterpret_cast<void*>(&raw_read_async)},
        {"QVdGetScannerCapabilities", reinterpret_cast<void*>(&caps)},
        {"QVdSetStatus", reinterpret_cast<void*>(&set_status)},
        {"QVdGetStatus", reinterpret_cast<void*>(&get_status)},
        {"QVdRawWrite", reinterpret_cast<void*>(&raw_write)},
        {"QVdSendCommand", reinterpret_cast<void*>(&command)},
        {"QVdStopIO", reinterpret_cast<void*>(&plain)},
    };
}

}  // namespace

FakeDeviceModules::FakeDeviceModules(platform::TempSystemFolder& folder) {
    platform::register_fake_module("ChipA", entries<0>());
    platform::register_fake_module("ChipB", entries<1>());
    platform::register_fake_module("ChipC", entries<2>());
    for (int i = 0; i < 3; ++i) {
        g_modules[i] = FakeModule{};
        (void)folder.write_file(std::string("lib") + kNames[i] + ".so", "placeholder");
    }
}

FakeDeviceModules::~FakeDeviceModules() {
    for (const char* name : kNames)
        platform::unregister_fake_module(name);
}

void FakeDeviceModules::script(int index, int refusals, int32_t status) {
    g_modules[index].refusals = refusals;
    g_modules[index].status = status;
}

const FakeCalls& FakeDeviceModules::calls(int index) const {
    return g_modules[index].calls;
}

}  // namespace netshare_test
