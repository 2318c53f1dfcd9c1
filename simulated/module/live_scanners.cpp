/*
 * Hands out one shared scanner per device index, remembered through weak references so that this
 * table never keeps a scanner alive itself.
 */
#include "simulated/module/live_scanners.h"

#include <map>
#include <mutex>

#include "simulated/scanner/simulator_config.h"

namespace simulated {
namespace {

std::mutex g_mutex;
std::map<int, std::weak_ptr<scanner::SimulatedScanner>> g_scanners;

}  // namespace

std::shared_ptr<scanner::SimulatedScanner> live_scanner(int index) {
    // Held through lookup and creation, so two simultaneous opens of one index cannot build two
    // scanners.
    std::lock_guard<std::mutex> guard(g_mutex);
    auto& slot = g_scanners[index];
    if (auto live = slot.lock())
        return live;
    const scanner::SimulatorConfig config = scanner::load_simulator_config();
    const scanner::SimulatedDevice* device = config.find_device(index);
    if (device == nullptr)
        return nullptr;
    const scanner::ModelProfile* model = config.find_model(device->settings.model);
    if (model == nullptr)
        return nullptr;
    auto created = std::make_shared<scanner::SimulatedScanner>(*model, device->settings);
    slot = created;
    return created;
}

void forget_live_scanners() {
    std::lock_guard<std::mutex> guard(g_mutex);
    // Scanners still held by handles live on, but a later open no longer finds them.
    g_scanners.clear();
}

}  // namespace simulated
