#include "source/control/popup_caption.h"

#include <algorithm>

std::string FitPopupCaption(std::string text, int width, const std::function<int(const std::string&)>& width_of) {
    bool cut = false;
    while (!text.empty() && width_of(text) > width) {
        text.pop_back();
        cut = true;
    }
    if (!cut)
        return text;
    // A room narrower than four characters leaves fewer than three to take:
    // take only those, never past the start.
    text.erase(text.size() - std::min<size_t>(3, text.size()));
    return text + "...";
}
