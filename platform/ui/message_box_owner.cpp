// The owner of a message box asked for without one. The libraries that
// have no window of their own (the engine, the device modules) raise their
// boxes that way, often from their own threads. On the desktop such a box
// comes up in front of the application its user is working with, which is
// what a library calling GetForegroundWindow for its box would get: here
// the calling thread's active window, else the process's window in front.
// The box is logged with that window as its owner, so a presenter stacks
// it there rather than showing it as an application of its own.
#include "platform/ui/thread_queue.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace platform {
namespace {

HWND ownerless_box_owner() {
    // Looked up, not made: a worker thread asking has no queue, and gets none.
    const std::shared_ptr<ui_detail::ThreadQueue> queue = ui_detail::queue_for_thread(ui_detail::current_thread());
    if (queue != nullptr && queue->active != nullptr && IsWindow(queue->active))
        return queue->active;
    return GetForegroundWindow();
}

// Installed as the library loads: the layer is one per process and stays.
const bool g_installed = (responder_set_owner_finder(&ownerless_box_owner), true);

}  // namespace
}  // namespace platform
