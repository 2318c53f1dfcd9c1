// The interface thread of a host that takes its notices by callback and asks
// for the windows: started at MSG_ENABLEDS, it takes the control window and
// the windows it owns, answers every host call carried to it, and gives the
// windows back to the thread they came from once the source is no longer
// enabled (MSG_DISABLEDS, MSG_CLOSEDS, or a refused enable). A host that
// passes events keeps its windows on its own thread.
#include "platform/twain/twain.h"
#include "platform/ui/window_handover.h"
#include "platform/win/thread.h"
#include "source/twain/protocol/twain_source.h"

namespace twain {
namespace {

constexpr uint64_t kStartMs = 5000;
// A host call may wait for a scan to reach the transfer, or for a person
// answering a box on the interface thread.
constexpr uint64_t kHostCallMs = 120000;
constexpr uint64_t kStopMs = 5000;

}  // namespace

bool CTwainSource::StartsInterfaceThread(const Triplet& triplet) {
    if (!m_host_takes_callback || triplet.dg != DG_CONTROL || triplet.dat != DAT_USERINTERFACE ||
        triplet.msg != MSG_ENABLEDS || m_state != kStateOpen || triplet.data == nullptr)
        return false;
    return static_cast<const TW_USERINTERFACE*>(triplet.data)->ShowUI != 0 && CanShowUserInterface();
}

// On the thread that owns the windows; when anything fails the windows stay
// where they are and the host's thread runs them, as for any other host.
void CTwainSource::StartInterfaceThread() {
    auto thread = std::make_unique<InterfaceThread>();
    if (!thread->start(kStartMs))
        return;
    const HWND window = GetInterfaceWindow();
    if (window != nullptr && platform::hand_window_to_thread(window, thread->id()) != platform::HandOverResult::kDone)
        return;
    m_caller_thread = std::this_thread::get_id();
    m_caller_thread_id = platform::GetCurrentThreadId();
    m_host_thread = thread->native_id();
    m_interface = std::move(thread);
}

TW_UINT16 CTwainSource::CarryToInterfaceThread(const Triplet& triplet) {
    TW_UINT16 result = TWRC_FAILURE;
    const bool answered = m_interface->run(
        [&] {
            result = DispatchHere(triplet);
            LeaveInterfaceThreadIfDone();
        },
        kHostCallMs);
    if (!answered)
        return Fail(TWCC_BUMMER);
    JoinEndedInterfaceThread();
    return result;
}

void CTwainSource::LeaveInterfaceThreadIfDone() {
    if (m_interface == nullptr || !m_interface->on_thread() || m_interface->stopping() ||
        m_state >= kStateEnabled)
        return;
    GiveWindowsBack();
}

// On the interface thread: the windows go back to where they came from,
// and the loop ends at its next turn.
void CTwainSource::GiveWindowsBack() {
    (void)platform::hand_thread_windows(m_caller_thread_id);
    m_host_thread = m_caller_thread;
    m_interface->request_stop();
}

// A thread cannot join itself: one that ended its own loop, at a call the
// host made from inside a notice, is joined at the next call from elsewhere.
void CTwainSource::JoinEndedInterfaceThread() {
    if (m_interface == nullptr || !m_interface->stopping() || m_interface->on_thread())
        return;
    m_interface->stop(kStopMs);
    m_interface.reset();
}

void CTwainSource::EndInterfaceThread() {
    if (m_interface == nullptr || m_interface->on_thread())
        return;
    if (!m_interface->stopping())
        (void)m_interface->run([this] { GiveWindowsBack(); }, kStopMs);
    m_interface->stop(kStopMs);
    m_interface.reset();
}

}  // namespace twain
