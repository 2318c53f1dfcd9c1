#include "job_list_pictures.h"

namespace rcgen {

namespace {

constexpr uint32_t kClear = 0xC0C0C0u;
constexpr uint32_t kInk = 0x202020u;
constexpr uint32_t kPaper = 0xFFFFFFu;

bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool edge(int x, int y, int left, int top, int right, int bottom) {
    return inside(x, y, left, top, right, bottom) && (x == left || x == right || y == top || y == bottom);
}

// A sheet of paper with an outline, 0 when the pixel is not on it.
uint32_t sheet(int x, int y, int left, int top) {
    const int right = left + 15, bottom = top + 19;
    if (edge(x, y, left, top, right, bottom))
        return kInk;
    if (inside(x, y, left, top, right, bottom))
        return kPaper;
    return 0;
}

// Two sheets, the front one offset: a copy of a job.
uint32_t duplicate(int x, int y, int, int) {
    if (uint32_t front = sheet(x, y, 12, 10))
        return front;
    if (uint32_t back = sheet(x, y, 6, 4))
        return back;
    return kClear;
}

// A sheet with lines of text and a pencil across it.
uint32_t rename(int x, int y, int, int) {
    const int d = x - y;
    if (x >= 14 && x <= 27 && d >= 0 && d <= 2)
        return x >= 25 ? 0xE08080u : 0xD0A020u;  // pencil and its eraser
    if (x >= 11 && x <= 13 && y >= 11 && y <= 13 && d >= -1 && d <= 3)
        return kInk;  // its point
    if (uint32_t paper = sheet(x, y, 6, 6)) {
        if (paper == kPaper && (y == 11 || y == 15 || y == 19) && x >= 8 && x <= 18)
            return 0x3060C0u;
        return paper;
    }
    return kClear;
}

// A sheet crossed out in red.
uint32_t remove(int x, int y, int, int) {
    const int a = x - y, b = x + y - 33;
    if (inside(x, y, 8, 8, 25, 25) && ((a >= -1 && a <= 1) || (b >= -1 && b <= 1)))
        return 0xD02020u;
    if (uint32_t paper = sheet(x, y, 9, 7))
        return paper;
    return kClear;
}

// A blue disc with a white "i".
uint32_t information(int x, int y, int, int) {
    const int dx = x - 16, dy = y - 16;
    if (dx * dx + dy * dy > 121)
        return kClear;
    if (dx >= -1 && dx <= 1 && ((dy >= -7 && dy <= -5) || (dy >= -2 && dy <= 7)))
        return kPaper;
    return 0x2050C0u;
}

// The same picture in greys, lighter, for a button that cannot be used.
template <uint32_t (*Picture)(int, int, int, int)>
uint32_t greyed(int x, int y, int w, int h) {
    const uint32_t c = Picture(x, y, w, h);
    if (c == kClear)
        return kClear;
    const uint32_t r = (c >> 16) & 0xFFu, g = (c >> 8) & 0xFFu, b = c & 0xFFu;
    const uint32_t level = 96 + (r + g + b) / 3 * 120 / 255;
    return (level << 16) | (level << 8) | level;
}

}  // namespace

std::vector<JobListPicture> job_list_pictures() {
    return {
        {243, duplicate}, {244, greyed<duplicate>},
        {255, rename}, {256, greyed<rename>},
        {239, remove}, {240, greyed<remove>},
        {250, information}, {251, greyed<information>},
    };
}

}  // namespace rcgen
