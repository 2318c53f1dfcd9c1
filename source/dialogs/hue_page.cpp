#include "source/dialogs/hue_page.h"

#include "source/twain/text/text_ids.h"

namespace {

// The hue and saturation edits' labels read as the angle and radius on the wheel.
constexpr int kIdAngleLabel = 22082;
constexpr int kIdRadiusLabel = 22081;
constexpr int kWheelRepaint = 7;

}  // namespace

QDlgAdjust2::QDlgAdjust2(platform::CWnd* parent)
    : HslWheelPage(kTemplateId, parent,
                   Labels{kIdAngleLabel, text::kTextDlgAdjustAngle, kIdRadiusLabel, text::kTextDlgAdjustRadius},
                   kWheelRepaint) {}
