// Shared by the still-image module tests: the still-image service as an
// in-process fake module over the simulated scanners of a test's
// SimScanner.ini, with the simulated hardware module in-process too.
#pragma once

#include "platform/sti/sti_service.h"
#include "platform/win/library.h"
#include "tests/simulated/in_process_hardware.h"

namespace module_test {

inline HRESULT create_instance(HINSTANCE, DWORD, IStillImageW** out, void*) {
    *out = sti::create_still_image();
    return *out ? S_OK : STIERR_GENERIC;
}

// Registers "STI" and the simulated hardware for the scope; the service
// state and the scanners start afresh.
class FakeStillImageService {
public:
    FakeStillImageService() {
        sti::reset_service_state();
        platform::register_fake_module("STI", {{"StiCreateInstanceW", reinterpret_cast<void*>(&create_instance)}});
    }
    ~FakeStillImageService() {
        platform::unregister_fake_module("STI");
        sti::reset_service_state();
    }
    FakeStillImageService(const FakeStillImageService&) = delete;
    FakeStillImageService& operator=(const FakeStillImageService&) = delete;

private:
    simulated_test::InProcessHardware m_hardware;
};

}  // namespace module_test
