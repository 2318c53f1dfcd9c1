// Moving windows between threads: the owner field, the timers and the
// waiting messages, and the display's record of each moved window.
#include "platform/ui/window_handover.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/ui/presenter_link.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/ui_state.h"

namespace platform {
namespace {

using ui_detail::QueueItem;

bool contains(const std::vector<HWND>& windows, HWND hwnd) {
    return hwnd != nullptr && std::find(windows.begin(), windows.end(), hwnd) != windows.end();
}

// The window, its descendants and the windows it owns, transitively; all of
// them on the calling thread. Tops are the top-level windows among them.
void collect(HWND root, DWORD self, std::vector<HWND>& all, std::vector<HWND>& tops) {
    ui_detail::Store& s = ui_detail::store();
    std::vector<HWND> pending{root};
    std::lock_guard<std::mutex> lock(s.mutex);
    while (!pending.empty()) {
        const HWND h = pending.back();
        pending.pop_back();
        const auto w = ui_detail::find_locked(s, h);
        if (!w || w->destroying || w->thread != self || contains(all, h))
            continue;
        all.push_back(h);
        if (w->parent == nullptr)
            tops.push_back(h);
        pending.insert(pending.end(), w->children.begin(), w->children.end());
        for (HWND top : s.top_level) {
            const auto owned = ui_detail::find_locked(s, top);
            if (owned && owned->owner == h)
                pending.push_back(top);
        }
    }
}

}  // namespace

HandOverResult hand_window_to_thread(HWND window, DWORD thread_id) {
    const auto w = ui_detail::find_window(window);
    if (!w || w->destroying)
        return HandOverResult::kNoWindow;
    const DWORD self = ui_detail::current_thread();
    if (w->thread != self)
        return HandOverResult::kNotOwner;
    if (w->parent != nullptr)
        return HandOverResult::kNotTopLevel;
    if (thread_id == self)
        return HandOverResult::kDone;
    const auto target = ui_detail::queue_for_thread(thread_id);
    if (!target)
        return HandOverResult::kNoQueue;

    std::vector<HWND> moving;
    std::vector<HWND> tops;
    collect(window, self, moving, tops);
    ui_detail::ThreadQueue& own = ui_detail::current_queue();
    for (HWND top : tops)
        ui_detail::drop_focus_inside(top);
    {
        ui_detail::Store& s = ui_detail::store();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (HWND h : moving)
            if (const auto moved = ui_detail::find_locked(s, h))
                moved->thread = thread_id;
    }
    // From here posts go to the new thread. A post that looked up the old
    // owner just before may still land here; dispatch sends it on.
    std::deque<QueueItem> carried;
    for (auto it = own.timers.begin(); it != own.timers.end();) {
        if (!contains(moving, it->hwnd)) {
            ++it;
            continue;
        }
        QueueItem item;
        item.is_timer_request = true;
        item.request.hwnd = it->hwnd;
        item.request.id = it->id;
        item.request.elapse_ms = it->elapse_ms;
        item.request.proc = it->proc;
        // Due when it was: the new owner counts the delay from this point.
        item.request.requested_at = it->due >= it->elapse_ms ? it->due - it->elapse_ms : 0;
        carried.push_back(item);
        it = own.timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(own.mutex);
        for (auto it = own.items.begin(); it != own.items.end();) {
            const HWND target_window = it->is_timer_request ? it->request.hwnd : it->msg.hwnd;
            if (!contains(moving, target_window)) {
                ++it;
                continue;
            }
            carried.push_back(*it);
            it = own.items.erase(it);
        }
    }
    for (HWND top : tops)
        ui_detail::presenter_window_moved(top, thread_id);
    for (QueueItem& item : carried)
        (void)ui_detail::post_item(*target, std::move(item));
    return HandOverResult::kDone;
}

HandOverResult hand_thread_windows(DWORD thread_id) {
    const DWORD self = ui_detail::current_thread();
    std::vector<HWND> mine;
    {
        ui_detail::Store& s = ui_detail::store();
        std::lock_guard<std::mutex> lock(s.mutex);
        for (HWND top : s.top_level) {
            const auto w = ui_detail::find_locked(s, top);
            if (w && !w->destroying && w->thread == self)
                mine.push_back(top);
        }
    }
    for (HWND top : mine) {
        // Owned windows went with their owner already.
        if (ui_detail::find_window(top) == nullptr || !ui_detail::owned_by_caller(top))
            continue;
        const HandOverResult result = hand_window_to_thread(top, thread_id);
        if (result != HandOverResult::kDone)
            return result;
    }
    return HandOverResult::kDone;
}

}  // namespace platform
