// One modal run on the calling thread: the owner is disabled while a modal
// window (a dialog, a message box, a file dialog, a popup menu, an open
// drop-down list) is up, and the thread's messages and timers go on being
// delivered until the window's job is done. Who ends the run, and what is
// done when nothing waits, is the caller's: see modal_answer.h for the
// responder's part.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/types.h"

namespace platform {

class ModalLoop {
public:
    // A filter offered each message before the thread's pre-translate hook
    // and dispatch; true means it took the message (dialog keys, a menu's
    // keys and clicks outside).
    using Filter = std::function<bool(MSG*)>;
    // What the loop does after an idle turn: deliver what the turn caused,
    // or wait for the next message (a person is at work).
    enum class Idle { Acted, Wait };

    // Disables owner when it is enabled; the destructor enables it again.
    explicit ModalLoop(HWND owner, Filter filter = nullptr);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

    // Delivers messages and timers until done() holds. Each time nothing
    // waits (or after a long run of messages, so a window that keeps posting
    // cannot starve it) idle() has a turn. False when a WM_QUIT ended the
    // run; the quit is posted again for the loop outside.
    bool run(const std::function<bool()>& done, const std::function<Idle()>& idle);

    // For an idle turn: delivers messages and timers until until() or the
    // run's done() holds, a WM_QUIT arrives, or the clock passes deadline_ms.
    // Returns until().
    bool deliver_until(const std::function<bool()>& until, uint64_t deadline_ms);

    // The number of modal runs active on the calling thread.
    static int depth();

private:
    // Takes and delivers one message; false when none waits (or a quit).
    bool deliver_one();
    bool finished() const;

    HWND m_owner;
    bool m_owner_disabled = false;
    Filter m_filter;
    const std::function<bool()>* m_done = nullptr;
    bool m_quit = false;
};

}  // namespace platform
