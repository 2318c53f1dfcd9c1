#include "platform/ui/presenter.h"

#include "platform/win/responder.h"

namespace platform {

// One flag for the process: the responder reads it to decide whether a box
// must also reach standard error.
bool presenter_running() { return responder_presenter_active(); }
void set_presenter_running(bool running) { responder_set_presenter_active(running); }

}  // namespace platform
