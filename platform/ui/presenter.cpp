#include "platform/ui/presenter.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<bool> g_presenter_running{false};

}  // namespace

bool presenter_running() { return g_presenter_running.load(); }
void set_presenter_running(bool running) { g_presenter_running = running; }

}  // namespace platform
