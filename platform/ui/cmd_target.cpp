// The command table behind OnCmdMsg.
#include "platform/ui/cmd_target.h"

#include <utility>

namespace platform {

CCmdTarget::~CCmdTarget() = default;

void CCmdTarget::on_command(UINT id, std::function<void()> handler, int code) {
    m_commands.push_back(Entry{id, id, code, [h = std::move(handler)](UINT) { h(); }});
}

void CCmdTarget::on_command_range(UINT first, UINT last, std::function<void(UINT id)> handler, int code) {
    m_commands.push_back(Entry{first, last, code, std::move(handler)});
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void*, void* handlerInfo) {
    for (const Entry& entry : m_commands) {
        if (id < entry.first || id > entry.last || (entry.code != kAnyCode && entry.code != code))
            continue;
        if (handlerInfo == nullptr) {
            // A copy: the handler may destroy this object's window, or this object.
            const std::function<void(UINT)> handler = entry.handler;
            handler(id);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace platform
