/*
 * Finds the control window's shared tooltip afresh on each call and registers the control with its
 * localised text, or does nothing when no control window exists.
 */
#include "source/views/shared_tooltip.h"

#include "source/control/control_window_calls.h"
#include "source/twain/text/localizer.h"
#include "source/twain/widgets/tool_tip.h"

namespace views {

void add_shared_tooltip(platform::CWnd& control, int text_id) {
    ControlWindowCallsBase* calls = ControlWindowCalls();
    QVgToolTip* tooltip = calls != nullptr ? calls->GetToolTip() : nullptr;
    if (tooltip == nullptr || tooltip->GetSafeHwnd() == nullptr || text_id == 0)
        return;
    tooltip->AddTool(&control, CLocalizer().GetText(text_id).c_str());
}

}  // namespace views
