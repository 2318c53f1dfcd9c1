// Answering a modal window from the responder's script: steps, then
// answers, then the default, the fallback and at last an end by force; on a
// display an unscripted window waits for the person instead.
#include "platform/ui/modal_answer.h"

#include "platform/ui/presenter_link.h"
#include "platform/win/clock.h"

namespace platform {

ModalAnswer::ModalAnswer(std::string kind, std::function<Request()> describe, int fallback_answer,
                         std::function<void(int)> press, std::function<void(int)> end)
    : m_kind(std::move(kind)),
      m_describe(std::move(describe)),
      m_fallback(fallback_answer),
      m_press(std::move(press)),
      m_end(std::move(end)) {}

ModalLoop::Idle ModalAnswer::turn(ModalLoop& loop, HWND window) {
    ResponderStep step;
    if (responder_take_step(m_kind, &step)) {
        if (step.action)
            step.action(window);
        if (step.until) {
            const std::function<bool(HWND)>& until = step.until;
            loop.deliver_until([&] { return until(window); }, Clock::now_ms() + step.timeout_ms);
        }
        return ModalLoop::Idle::Acted;
    }
    const bool scripted = responder_has_answer(m_kind);
    // On a display someone sees the window: unscripted, it waits for that
    // person's input, and is logged when it ends as any window ended by
    // input is.
    if (!scripted && ui_detail::presenter_shows_windows())
        return ModalLoop::Idle::Wait;
    Request request = m_describe();
    request.kind = m_kind;
    const int given = scripted ? 0 : ++m_defaults_given;
    if (given > 1)
        request.default_answer = m_fallback;
    const int chosen = responder_request(request);  // an unscripted one counts in strict mode
    m_asked = true;
    if (given < 3)
        m_press(chosen);
    else
        m_end(chosen);
    return ModalLoop::Idle::Acted;
}

}  // namespace platform
