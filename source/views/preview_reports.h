// Where the preview view sends what the information window shows (cursor
// position, picker values, the magnifier's block) and what the preview frame
// window shows (its zoom slider). Until those windows exist nothing receives
// the reports; tests install a recorder.
#pragma once

#include "platform/win/types.h"

class PreviewReports {
public:
    virtual ~PreviewReports() = default;
    virtual void SetCursorPosition(double x, double y, BOOL whole) = 0;
    virtual void SetPickerValues(const BYTE before[3], const BYTE after[3]) = 0;
    // The magnifier's block in samples across and down; 0 x 0 reads none.
    virtual SIZE GetMagnifierSize() = 0;
    virtual void SetMagnifierPixels(const COLORREF* pixels, int width, int height) = 0;
    virtual void SetZoomSlider(int zoom) = 0;
};

// The installed receiver, null when none.
PreviewReports* GetPreviewReports();
void SetPreviewReports(PreviewReports* reports);
