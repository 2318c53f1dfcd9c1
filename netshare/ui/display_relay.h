// Carries the scan server's display updates from its threads to the window
// thread: the newest progress texts, the busy state of list rows and the
// start-up errors wait here, and one posted message at a time tells the
// target window to take them. Nothing here touches a window but PostMessage.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "netshare/progress_display.h"
#include "platform/win/types.h"

namespace netshare {

struct StartupError {
    std::string caption;
    std::string text;
};

struct PendingDisplay {
    std::optional<ProgressTexts> progress;
    // Scanner-array index and busy flag, in the order they came.
    std::vector<std::pair<int, bool>> rows;
    std::vector<StartupError> errors;
};

class DisplayRelay : public std::enable_shared_from_this<DisplayRelay> {
public:
    // Window thread: where the notice goes; null stops the posting (what
    // comes is still kept for the next take).
    void set_target(HWND window, UINT message);
    // Any thread.
    void post_progress(const ProgressTexts& texts);
    void post_row(int scanner_index, bool busy);
    void post_error(const std::string& caption, const std::string& text);
    // Window thread: everything that came since the last take.
    PendingDisplay take();

    // A sink for the server that keeps the relay alive as long as it does.
    DisplaySink sink();

private:
    void notify_locked();

    std::mutex m_mutex;
    HWND m_target = nullptr;
    UINT m_message = 0;
    bool m_notified = false;
    PendingDisplay m_pending;
};

}  // namespace netshare
