// CCmdTarget: what windows and the application share for commands, a table
// of handlers by id (or id range) and notification code that stands where a
// message map would, and OnCmdMsg, which routes a command through it.
// CFrameWnd routes on to its active view and the application, CDialog to
// the application; a command no object takes climbs the parent chain
// (CWnd::WindowProc).
#pragma once

#include <functional>
#include <vector>

#include "platform/win/types.h"

namespace platform {

class CCmdTarget {
public:
    // Matches every notification code in a table entry.
    static constexpr int kAnyCode = -1;

    CCmdTarget() = default;
    virtual ~CCmdTarget();
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Offers command id with notification code (0 for menu items, accelerators and
    // button clicks) to this object's table; TRUE when a handler took it. With
    // handlerInfo set, only asks whether one would, and calls nothing.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);

protected:
    // The table, filled by a class's constructor. The first matching entry
    // answers, so a class adds its own entries before calling a base's.
    void on_command(UINT id, std::function<void()> handler, int code = 0);
    void on_command_range(UINT first, UINT last, std::function<void(UINT id)> handler, int code = 0);

private:
    struct Entry {
        UINT first;
        UINT last;
        int code;
        std::function<void(UINT)> handler;
    };
    std::vector<Entry> m_commands;
};

}  // namespace platform
