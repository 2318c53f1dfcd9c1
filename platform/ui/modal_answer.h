// The responder's part in a modal run. Nobody sits at a headless run, so
// each modal window is answered when its loop has nothing to do: first the
// steps its script holds run inside the loop (input, code), then a scripted
// answer, else the default. A window that refuses the default (a dialog
// whose OK finds a bad value) is offered the fallback next, and one that
// refuses that too is ended with it, so no unattended run waits for ever.
// With a presenter someone sits at the display: a script still answers
// first, but an unscripted window waits for that person.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/modal_loop.h"
#include "platform/win/responder.h"

namespace platform {

class ModalAnswer {
public:
    // describe() makes the request of the given kind that is logged each
    // time the responder is asked (the window as it looks then); its
    // default_answer is the first unscripted answer. press(answer) does what
    // the answer's button does, and may leave the window open; end(answer)
    // closes it whatever it thinks.
    ModalAnswer(std::string kind, std::function<Request()> describe, int fallback_answer,
                std::function<void(int)> press, std::function<void(int)> end);

    // The loop's idle turn for window.
    ModalLoop::Idle turn(ModalLoop& loop, HWND window);

    // A window that ends before it needs an answer (a scripted click, its
    // own timer) is never asked, so it is not in the responder's log.
    bool asked() const { return m_asked; }

private:
    std::string m_kind;
    std::function<Request()> m_describe;
    int m_fallback;
    std::function<void(int)> m_press;
    std::function<void(int)> m_end;
    int m_defaults_given = 0;
    bool m_shown_logged = false;
    bool m_asked = false;  // logged once when a person answers
};

}  // namespace platform
