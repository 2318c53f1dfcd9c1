// QVgToolTip: the control window's tooltip control; the control window adds
// its tools.
#pragma once

#include "platform/ui/control_wrappers.h"

class QVgToolTip : public platform::CToolTipCtrl {
public:
    QVgToolTip() = default;
    ~QVgToolTip() override = default;
};
