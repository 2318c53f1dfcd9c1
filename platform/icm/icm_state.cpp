#include "platform/icm/icm_state.h"

#include <string>

#include "platform/win/system_info.h"

namespace platform::icm {
namespace {

void log_error(cmsContext, cmsUInt32Number code, const char* text) {
    const std::string line = "lcms2 error " + std::to_string(code) + ": " + (text ? text : "") + "\n";
    OutputDebugStringA(line.c_str());
}

}  // namespace

State& state() {
    static State s;
    return s;
}

cmsContext context() {
    static cmsContext ctx = [] {
        cmsContext c = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(c, log_error);
        return c;
    }();
    return ctx;
}

}  // namespace platform::icm

namespace platform {

void set_icm_engine(IcmEngine engine) {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    icm::state().engine = engine;
}

void set_icm_faults(const IcmFaults& faults) {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    icm::state().faults = faults;
}

void reset_icm_for_tests() {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    icm::State& s = icm::state();
    s.engine = IcmEngine::LittleCms;
    s.faults = IcmFaults{};
    s.chains.clear();
    s.last_flags = 0;
}

std::vector<IcmChain> icm_chains() {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    return icm::state().chains;
}

unsigned icm_last_lcms_flags() {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    return icm::state().last_flags;
}

int icm_open_profiles() {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    return icm::state().profiles;
}

int icm_open_transforms() {
    std::lock_guard<std::mutex> lock(icm::state().mutex);
    return icm::state().transforms;
}

}  // namespace platform
