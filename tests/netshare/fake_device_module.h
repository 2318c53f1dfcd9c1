// In-process fake device modules for the module-selection tests: three
// candidates ("ChipA", "ChipB", "ChipC") with all fourteen entries, whose
// creation answers from a script and records what it was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/device_module.h"
#include "platform/win/temp_system_folder.h"

namespace netshare_test {

struct FakeCalls {
    int creations = 0;
    int releases = 0;
    std::vector<uint64_t> unique_ids;  // as each creation saw the record
};

// Registers the three fakes (and the placeholder files that make them
// exist in folder) for the scope; each creation fails with its status
// until refusals_left reaches 0.
class FakeDeviceModules {
public:
    explicit FakeDeviceModules(platform::TempSystemFolder& folder);
    ~FakeDeviceModules();
    FakeDeviceModules(const FakeDeviceModules&) = delete;
    FakeDeviceModules& operator=(const FakeDeviceModules&) = delete;

    // index 0..2: ChipA..ChipC. -1 refusals: always refuse.
    void script(int index, int refusals, int32_t status = 5);
    const FakeCalls& calls(int index) const;
};

}  // namespace netshare_test
