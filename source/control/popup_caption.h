// The value caption of a popup button cut to the room left of its arrow.
#pragma once

#include <functional>
#include <string>

// While text is wider than width its last character goes; when any went,
// up to three more make room for "...". A text that fits stays as it is.
std::string FitPopupCaption(std::string text, int width, const std::function<int(const std::string&)>& width_of);
