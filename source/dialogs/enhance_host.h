// What the tool panels need of the running enhancement dialog: a repaint of
// its selected sample and an end as OK. The dialog registers itself while it
// runs; with nothing registered the panels edit their own values only.
#pragma once

class EnhanceHost {
public:
    virtual ~EnhanceHost() = default;
    // Takes the panels' values into the selected sample and repaints it
    // (all 0), or all three samples (all non-zero, the view's own moves).
    virtual void RefreshSamples(int all) = 0;
    // Enter or Escape in a panel ends the dialog as its OK button would.
    virtual void OkFromPanel() = 0;
};

// The running dialog, or null.
EnhanceHost* GetEnhanceHost();
void SetEnhanceHost(EnhanceHost* host);

// The calls the panels make, each doing nothing without a running dialog.
void RefreshEnhanceSamples(int index);
void EndEnhanceFromPanel();
