// The proof window for ui-snapshot, over the simulated chart as the control
// window opens it: a turned frame, and a mirrored one with output
// proportions of its own.
#pragma once

#include <functional>

#include "platform/win/types.h"

bool save_proof_window_samples(const std::function<bool(HWND, const char*)>& save);
