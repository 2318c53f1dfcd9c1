#include "devices/usbbridge/debug_messages.h"

#include "platform/win/responder.h"

namespace bridge {

void DebugMessages::show(const std::string& text, const std::string& caption) const {
    if (m_enabled)
        always(text, caption);
}

void DebugMessages::always(const std::string& text, const std::string& caption) const {
    // No window of ours has the focus here, so the box has no owner.
    (void)platform::MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

}  // namespace bridge
