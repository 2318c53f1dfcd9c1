// What the neutralise page needs of the running enhancement dialog beyond
// enhance_host.h: the start of a colour pick on its samples. Between runs no
// dialog is registered, and the pick button does nothing.
#pragma once

class ColorPickHost {
public:
    virtual ~ColorPickHost() = default;
    // The next click on a sample picks its colour for the neutralise page.
    virtual void StartColorPick() = 0;
};

// The running dialog, or null.
ColorPickHost* GetColorPickHost();
void SetColorPickHost(ColorPickHost* host);

// Does nothing without a running dialog.
void StartEnhanceColorPick();
