// The modal loop: the owner disabled for the run, messages and due timers
// delivered in queue order, the caller's idle turn whenever the queue is
// empty, and WM_QUIT handed on to the loop outside.
#include "platform/ui/modal_loop.h"

#include <algorithm>

#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"

namespace platform {

namespace {

// After this many messages in a row the idle turn comes anyway: a window
// that posts to itself on every message must not keep a dialog's answer
// from ever being given.
constexpr int kMessagesBeforeIdle = 1000;
// A wait for a person re-checks at least this often, so a condition set
// without a message (another thread's flag) is seen.
constexpr uint64_t kWaitSliceMs = 50;

thread_local int t_depth = 0;

}  // namespace

ModalLoop::ModalLoop(HWND owner, Filter filter) : m_owner(owner), m_filter(std::move(filter)) {
    if (m_owner != nullptr && IsWindow(m_owner) && IsWindowEnabled(m_owner)) {
        EnableWindow(m_owner, FALSE);
        m_owner_disabled = true;
    }
    ++t_depth;
}

ModalLoop::~ModalLoop() {
    --t_depth;
    if (m_owner_disabled && IsWindow(m_owner))
        EnableWindow(m_owner, TRUE);
}

int ModalLoop::depth() {
    return t_depth;
}

bool ModalLoop::finished() const {
    return m_quit || (m_done != nullptr && (*m_done)());
}

bool ModalLoop::deliver_one() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        m_quit = true;
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    if (m_filter && m_filter(&msg))
        return true;
    const PreTranslateHook hook = pre_translate_hook();
    if (hook != nullptr && hook(&msg))
        return true;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

bool ModalLoop::run(const std::function<bool()>& done, const std::function<Idle()>& idle) {
    const std::function<bool()>* outer = m_done;
    m_done = &done;
    while (!finished()) {
        int delivered = 0;
        while (!finished() && delivered < kMessagesBeforeIdle && deliver_one())
            ++delivered;
        if (finished())
            break;
        if (idle() == Idle::Wait && delivered < kMessagesBeforeIdle && !finished())
            wait_for_message(kWaitSliceMs);
    }
    m_done = outer;
    return !m_quit;
}

bool ModalLoop::deliver_until(const std::function<bool()>& until, uint64_t deadline_ms) {
    for (;;) {
        if (until())
            return true;
        if (finished())
            return until();
        if (deliver_one())
            continue;
        if (m_quit)
            return until();
        const uint64_t now = Clock::now_ms();
        if (now >= deadline_ms)
            return until();
        const uint64_t remaining = deadline_ms - now;
        wait_for_message(Clock::mode() == ClockMode::Automatic ? remaining : std::min(remaining, kWaitSliceMs));
    }
}

}  // namespace platform
