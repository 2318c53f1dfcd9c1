// Drawing and text helpers the data source's windows share: bitmaps drawn
// centred, stretched or with a transparent colour, an etched line, engraved
// text, and a path shortened to a display width.
#pragma once

#include <string>

#include "platform/ui/gdi_wrappers.h"

// The bitmap copied into the rectangle: stretched to fill it, or at its own
// size centred in it. FALSE for a missing bitmap.
BOOL DrawBitmap(platform::CDC* dc, int left, int top, int right, int bottom, platform::CBitmap* bitmap,
                BOOL stretch);
BOOL DrawBitmapResource(platform::CDC* dc, int left, int top, int right, int bottom, UINT bitmapId, BOOL stretch);
// The resource at its own size with its top-left corner at (x, y).
BOOL DrawBitmapResourceAt(platform::CDC* dc, int x, int y, UINT bitmapId);
// The resource with every pixel of the transparent colour leaving the
// background visible; centred or stretched as DrawBitmap.
BOOL DrawBitmapTransparent(platform::CDC* dc, int left, int top, int right, int bottom, UINT bitmapId,
                           BOOL stretch, COLORREF transparent);
// A sunken line: black, then white one pixel right (vertical) or lower.
void DrawEtchedLine(platform::CDC* dc, int x1, int y1, int x2, int y2, BOOL vertical);
// Light text one pixel right and down, then dark text in place.
void DrawEngravedText(platform::CDC* dc, platform::CPoint at, std::string text);
// The path with folders replaced by "\..." until its width in the context
// is at most width; it may stay wider when nothing more can go.
std::string ShortenPath(const std::string& path, platform::CDC* dc, int width);
