// The arithmetic of the tone panels: where a level or a balance shift sits on
// its marker strip and back, the midtone a gamma puts between shadow and
// highlight and back, the text filters of their edits, and the height scale
// of a histogram graph. The panels (levels_panel.cpp, balance_panel.cpp) and
// the graph painter (hist_graph.cpp) draw with these.
#pragma once

#include <string>

namespace dialogs {

// A level 0..255 on a strip of width pixels starting at left, and back.
// Both ends of the strip are reachable: level 255 sits on its last pixel.
int level_to_x(int left, int width, int level);
int x_to_level(int left, int width, int x);

// A balance shift -100..100 on a knob strip [left, right). The way back
// divides by one pixel less than the way out, so that the last pixel the
// cursor can reach inside the strip reads 100.
int shift_to_x(int left, int right, int shift);
int x_to_shift(int left, int right, int x);

// The midtone level that gamma (x100) puts between shadow and highlight,
// held to shadow..highlight.
int midtone_from_gamma(int gamma, int shadow, int highlight);
// The gamma (x100, 10..1000) that puts midtone between shadow and highlight.
int gamma_from_midtone(int midtone, int shadow, int highlight);
// Where midtone sits between shadow and highlight, 0..1; a channel whose
// highlight equals its shadow has no span to divide, so it sits in the middle.
float midtone_ratio(int midtone, int shadow, int highlight);

// A signed whole number as typed: a leading digit or minus sign is kept and
// the text ends at the first later character that is not a digit.
std::string filter_signed_number(const std::string& text);
// The leading signed integer of text, 0 when there is none.
int leading_integer(const std::string& text);
// A decimal as typed, times 100 and truncated ("1.25" -> 125); 0 for none.
int decimal_hundredths(const std::string& text);

// Pixels per sample count for a histogram graph of height pixels: the
// highest line reaches 95 % of the height, unless the fourth-largest count
// is well below the peak, when the graph is scaled to that count and the
// few higher lines are cut at the top, so that one spike does not flatten
// the rest.
double histogram_scale(unsigned max, unsigned fourth, int height, bool force_full_scale);

}  // namespace dialogs
