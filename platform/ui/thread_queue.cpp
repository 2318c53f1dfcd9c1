// The per-thread queues and the registry that finds them by thread id.
#include "platform/ui/thread_queue.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "platform/ui/ui_state.h"

namespace platform::ui_detail {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
};

Registry& registry() {
    static Registry* instance = new Registry;
    return *instance;
}

// Unregisters a thread's queue when the thread ends, so posts to an ended
// thread fail instead of piling up. The key is deleted with this layer's
// statics as the process exits; a thread that ends after that keeps its
// entry in a registry nothing reads any more.
void forget_queue(void* value) {
    const auto thread_id = static_cast<DWORD>(reinterpret_cast<uintptr_t>(value));
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.queues.erase(thread_id);
}

struct ThreadEndKey {
    pthread_key_t key{};
    bool valid = false;
    ThreadEndKey() { valid = pthread_key_create(&key, &forget_queue) == 0; }
    ~ThreadEndKey() {
        if (valid)
            pthread_key_delete(key);
    }
};

ThreadEndKey& thread_end_key() {
    static ThreadEndKey instance;
    return instance;
}

}  // namespace

ThreadQueue& current_queue() {
    const DWORD thread_id = current_thread();
    Registry& r = registry();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        auto it = r.queues.find(thread_id);
        if (it != r.queues.end())
            return *it->second;
    }
    auto queue = std::make_shared<ThreadQueue>();
    queue->thread_id = thread_id;
    ThreadEndKey& key = thread_end_key();
    if (key.valid)
        pthread_setspecific(key.key, reinterpret_cast<void*>(static_cast<uintptr_t>(thread_id)));
    std::lock_guard<std::mutex> lock(r.mutex);
    auto inserted = r.queues.emplace(thread_id, std::move(queue));
    return *inserted.first->second;
}

std::shared_ptr<ThreadQueue> queue_for_thread(DWORD thread_id) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.queues.find(thread_id);
    return it == r.queues.end() ? nullptr : it->second;
}

bool post_item(ThreadQueue& queue, QueueItem item) {
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.items.size() >= kMaxPostedMessages)
            return false;
        queue.items.push_back(std::move(item));
    }
    queue.cv.notify_all();
    return true;
}

void apply_timer_requests(ThreadQueue& queue) {
    std::vector<TimerRequest> requests;
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        if (std::none_of(queue.items.begin(), queue.items.end(),
                         [](const QueueItem& i) { return i.is_timer_request; }))
            return;
        for (auto it = queue.items.begin(); it != queue.items.end();) {
            if (!it->is_timer_request) {
                ++it;
                continue;
            }
            requests.push_back(it->request);
            it = queue.items.erase(it);
        }
    }
    for (const TimerRequest& r : requests) {
        auto match = [&](const Timer& t) { return t.hwnd == r.hwnd && t.id == r.id; };
        auto it = std::find_if(queue.timers.begin(), queue.timers.end(), match);
        if (r.kill) {
            if (it != queue.timers.end())
                queue.timers.erase(it);
            continue;
        }
        // The window may have gone, or moved on, while the request waited;
        // one handed to another thread takes the request there.
        if (r.hwnd != nullptr && !owned_by_caller(r.hwnd)) {
            if (const auto w = find_window(r.hwnd))
                if (const auto owner = queue_for_thread(w->thread)) {
                    QueueItem item;
                    item.is_timer_request = true;
                    item.request = r;
                    (void)post_item(*owner, std::move(item));
                }
            continue;
        }
        if (it == queue.timers.end()) {
            queue.timers.push_back(Timer{});
            it = std::prev(queue.timers.end());
        }
        it->hwnd = r.hwnd;
        it->id = r.id;
        it->elapse_ms = r.elapse_ms;
        it->proc = r.proc;
        it->due = r.requested_at + r.elapse_ms;
        it->armed_order = queue.next_armed_order++;
    }
}

void forget_window(ThreadQueue& queue, HWND hwnd) {
    queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                      [&](const Timer& t) { return t.hwnd == hwnd; }),
                       queue.timers.end());
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.items.erase(std::remove_if(queue.items.begin(), queue.items.end(),
                                     [&](const QueueItem& i) {
                                         return i.is_timer_request ? i.request.hwnd == hwnd
                                                                   : i.msg.hwnd == hwnd;
                                     }),
                      queue.items.end());
}

bool timer_matches(const ThreadQueue& queue, HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
        return t.hwnd == hwnd && t.id == id && t.proc == proc;
    });
}

uint64_t earliest_due(const ThreadQueue& queue) {
    uint64_t due = UINT64_MAX;
    for (const Timer& t : queue.timers)
        due = std::min(due, t.due);
    return due;
}

}  // namespace platform::ui_detail
