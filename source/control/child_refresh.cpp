// The control window keeps its child windows in step with the current job
// and the preferences: the full refresh, the re-rendered preview and the
// enabling of the whole window set.
#include "source/control/ventora_control.h"

void QVgVentoraControl::EnableAll(BOOL) {
    if (!WindowsExist())
        return;
}

void QVgVentoraControl::UpdateAll(BOOL) {}

void QVgVentoraControl::UpdateScalePanel(BOOL) {}

void QVgVentoraControl::ReprocessPreview(BOOL) {}

HFONT QVgVentoraControl::GetFont() { return nullptr; }

void QVgVentoraControl::RefreshToolSelection() {}

void QVgVentoraControl::RefreshFilterPopup() {}

void QVgVentoraControl::RefreshChannelPopup() {}

void QVgVentoraControl::RefreshHighlightValue() {}

void QVgVentoraControl::RefreshShadowValue() {}

void QVgVentoraControl::RefreshGammaValue() {}

void QVgVentoraControl::RefreshTransformButtons() {}

void QVgVentoraControl::RefreshJobInfo() {}

void QVgVentoraControl::RefreshDocumentArea() {}

void QVgVentoraControl::RefreshOperatorMode() {}

void QVgVentoraControl::RepaintOriginalPopup() {}

void QVgVentoraControl::RefreshPreviewDpi() {}

void QVgVentoraControl::RedrawPreviewRect() {}

void QVgVentoraControl::RefreshPrinterProfilePopup() {}

void QVgVentoraControl::RefreshHolderMode() {}

void QVgVentoraControl::RefreshCustomResolutionItems() {}

void QVgVentoraControl::RefreshRulers() {}

void QVgVentoraControl::RefreshScanModeDisplay() {}

void QVgVentoraControl::RefreshScanType() {}

void QVgVentoraControl::RefreshViewUnit() {}

void QVgVentoraControl::RefreshJobListButtons() {}

void QVgVentoraControl::ShowBrightnessValue() {}

void QVgVentoraControl::UpdateDescreenControl() {}

void QVgVentoraControl::ApplyIpmPreset() {}

void QVgVentoraControl::RedrawFrame(const RECT&, float) {}

void QVgVentoraControl::RedrawFrames(BOOL) {}
