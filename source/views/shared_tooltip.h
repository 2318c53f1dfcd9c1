// The tooltip every top-level image window gives its children: the control
// window's shared tooltip control, which may not exist, with the child's
// localised text.
#pragma once

#include "platform/ui/afx.h"

namespace views {

// Nothing when the shared control has no window or text_id is 0.
void add_shared_tooltip(platform::CWnd& control, int text_id);

}  // namespace views
