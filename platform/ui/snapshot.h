// PNG snapshots of top-level windows, for people to look at and for tests
// that read a window's pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace platform {

// Paints what is pending, draws the frame and caption, and writes the
// window's surface (the whole window rectangle) as an 8-bit RGB PNG. A child
// window's snapshot is the part of its top-level surface it covers.
bool write_png(HWND hwnd, const std::string& path);

// The same pixels as 0x00RRGGBB, rows top first; empty for a dead window.
std::vector<uint32_t> window_pixels(HWND hwnd, int* width, int* height);

// Pixels as window_pixels gives them, written as an 8-bit RGB PNG.
bool write_pixels_png(const std::vector<uint32_t>& pixels, int width, int height, const std::string& path);

// The screen within area as a person sees it: every visible top-level
// window, each painted and framed, drawn from the bottom of the z-order up
// over the desktop. A popup (a dropped list, a menu) shows over its owner.
std::vector<uint32_t> screen_pixels(const RECT& area);
bool write_screen_png(const RECT& area, const std::string& path);

}  // namespace platform
