// Message boxes raised on a thread that runs windows come up as a box window
// (message_box_window.h) in their own modal loop: the owner is disabled,
// timers and posted messages go on, Return presses the default button and
// Escape the Cancel one, and the responder's script acts inside the loop
// and answers, as for a modal dialog. A box raised on a worker thread, or
// for an owner of another thread, is answered at once as before.
#include <unordered_map>

#include "platform/ui/controls.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/modal_answer.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/thread_queue.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window.h"
#include "platform/win/responder.h"

namespace platform {
namespace {

// The button each box of this thread was ended with.
thread_local std::unordered_map<HWND, std::pair<WNDPROC, int>> t_boxes;

LRESULT box_watch_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = t_boxes.find(hwnd);
    if (it == t_boxes.end())
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    const WNDPROC original = it->second.first;
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        it->second.second = LOWORD(wParam);
    return CallWindowProcA(original, hwnd, msg, wParam, lParam);
}

HWND button(HWND box, int id) {
    return GetDlgItem(box, id);
}

void press(HWND box, int id) {
    if (HWND b = button(box, id)) {
        SendMessageA(box, WM_COMMAND, MAKELONG(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
        return;
    }
    // An answer the box has no button for (a script's) ends it all the same.
    t_boxes[box].second = id;
    DestroyWindow(box);
}

// The Escape answer: Cancel when the box has it, OK when OK is all it has.
int escape_answer(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return 0;
    }
}

bool runs_windows_here(HWND owner) {
    if (ui_detail::queue_for_thread(ui_detail::current_thread()) == nullptr)
        return false;  // a worker that never touched a window
    return owner == nullptr || (IsWindow(owner) && GetWindowThreadProcessId(owner, nullptr) == window_thread_id());
}

bool run_box(const Request& request, int* answer) {
    if (!runs_windows_here(request.owner))
        return false;
    const HWND box = create_message_box_window(request.owner, request.text.c_str(), request.caption.c_str(),
                                               request.style);
    if (box == nullptr)
        return false;
    const HWND was_active = GetActiveWindow();
    t_boxes[box] = {reinterpret_cast<WNDPROC>(GetWindowLongPtrA(box, GWLP_WNDPROC)), 0};
    SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&box_watch_proc));
    const int escape = escape_answer(request.style);
    const int fallback = escape != 0 ? escape : request.default_answer;
    {
        ModalLoop loop(request.owner, [box, escape, &request](MSG* msg) {
            if (msg->message != WM_KEYDOWN || (msg->hwnd != box && !IsChild(box, msg->hwnd)))
                return false;
            if (msg->wParam == VK_RETURN)
                press(box, request.default_answer);
            else if (msg->wParam == VK_ESCAPE && escape != 0)
                press(box, escape);
            return msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE;
        });
        ModalAnswer answer(
            request.kind, [&request] { return request; }, fallback, [box](int chosen) { press(box, chosen); },
            [box](int chosen) { press(box, chosen); });
        loop.run([box] { return !IsWindow(box); }, [&] { return answer.turn(loop, box); });
        if (!answer.asked())
            responder_log_request(request);  // every box is in the log
    }
    const auto it = t_boxes.find(box);
    const int chosen = it != t_boxes.end() ? it->second.second : 0;
    t_boxes.erase(box);
    if (IsWindow(box))
        DestroyWindow(box);  // a quit ended the run
    if (was_active != nullptr && IsWindow(was_active))
        SetActiveWindow(was_active);
    *answer = chosen != 0 ? chosen : fallback;
    return true;
}

// Installed as the library loads: the layer is one per process and stays.
const bool g_installed = (responder_set_box_runner(&run_box), true);

}  // namespace
}  // namespace platform
