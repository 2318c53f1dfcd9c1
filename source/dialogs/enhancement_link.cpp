#include "source/dialogs/enhancement_link.h"

#include "platform/ui/input.h"
#include "platform/ui/messages.h"

namespace {

EnhancementPageHost* g_host = nullptr;

}  // namespace

EnhancementPageHost* EnhancementHost() { return g_host; }
void SetEnhancementHost(EnhancementPageHost* host) { g_host = host; }

void forward_enter_or_escape(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE))
        return;
    if (EnhancementPageHost* host = EnhancementHost())
        host->OkFromPanel();
}
