// QDlgAdjust2: the hue, saturation and lightness page of the enhancement
// dialog, on template 379: the job's colour adjustment on the shared wheel.
#pragma once

#include "source/dialogs/hsl_page.h"

class QDlgAdjust2 : public HslWheelPage {
public:
    static constexpr UINT kTemplateId = 379;

    explicit QDlgAdjust2(platform::CWnd* parent);
};
