// What the enhancement dialog's pages ask of the dialog that holds them,
// through its one live instance. Between runs there is none, and the pages
// then change only their own values.
#pragma once

#include "platform/win/types.h"

class EnhancementPageHost {
public:
    virtual ~EnhancementPageHost() = default;
    // The two samples are drawn again with the pages' values; 0 redraws
    // them in full.
    virtual void RefreshSamples(int how) = 0;
    // Enter or Escape in a page ends the dialog as OK.
    virtual void OkFromPanel() = 0;
    // The neutralise page's pick button: the next click on a sample picks.
    virtual void StartColorPick() = 0;
};

// The running dialog, or null.
EnhancementPageHost* EnhancementHost();
void SetEnhancementHost(EnhancementPageHost* host);

// A page's key-down for Enter or Escape ends the running dialog as OK.
void forward_enter_or_escape(const MSG& msg);
