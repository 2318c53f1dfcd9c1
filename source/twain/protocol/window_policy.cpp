#include "source/twain/protocol/window_policy.h"

#include <cstdlib>
#include <cstring>

#include "platform/ui/presenter.h"

namespace twain {

bool HeadlessWindowsRequested() {
    const char* value = std::getenv(kHeadlessWindowsVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool UserInterfaceCanBeShown() {
    return platform::presenter_running() || HeadlessWindowsRequested();
}

}  // namespace twain
