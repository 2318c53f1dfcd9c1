/*
 * Collects updates under one mutex and hands them over in a single batch. A post stores its data
 * first and then sends a notice unless one is already outstanding; the window answers the notice
 * by calling take(), which empties the store and allows the next notice. Progress is overwritten
 * by newer texts, while rows and errors queue up.
 */
#include "netshare/ui/display_relay.h"

#include "platform/ui/message_queue.h"

namespace netshare {

void DisplayRelay::set_target(HWND window, UINT message) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_target = window;
    m_message = message;
    // A notice sent to the former window may never be answered, so the new target starts without
    // one outstanding and is told at once of anything already waiting.
    m_notified = false;
    if (window != nullptr && (m_pending.progress || !m_pending.rows.empty() || !m_pending.errors.empty()))
        notify_locked();
}

void DisplayRelay::notify_locked() {
    // One notice covers everything that comes until the window takes it,
    // so a fast transfer never floods the queue.
    if (m_notified || m_target == nullptr)
        return;
    // If posting fails the flag stays false, and the next update tries again.
    m_notified = platform::PostMessageA(m_target, m_message, 0, 0) != FALSE;
}

void DisplayRelay::post_progress(const ProgressTexts& texts) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.progress = texts;
    notify_locked();
}

void DisplayRelay::post_row(int scanner_index, bool busy) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.rows.emplace_back(scanner_index, busy);
    notify_locked();
}

void DisplayRelay::post_error(const std::string& caption, const std::string& text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_pending.errors.push_back(StartupError{caption, text});
    notify_locked();
}

PendingDisplay DisplayRelay::take() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // Cleared under the same lock as the move, so an update that comes just afterwards sends a new
    // notice.
    m_notified = false;
    PendingDisplay out = std::move(m_pending);
    // A moved-from optional still counts as set, so without this reset the next batch would seem
    // to carry progress.
    m_pending = PendingDisplay{};
    return out;
}

DisplaySink DisplayRelay::sink() {
    // Needs a relay owned by a shared_ptr; otherwise shared_from_this() throws.
    std::shared_ptr<DisplayRelay> self = shared_from_this();
    DisplaySink s;
    s.progress = [self](const ProgressTexts& texts) { self->post_progress(texts); };
    s.list_status = [self](int scanner_index, bool busy) { self->post_row(scanner_index, busy); };
    return s;
}

}  // namespace netshare
