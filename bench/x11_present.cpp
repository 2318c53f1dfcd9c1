// The presenter's cost under Xvfb: a drag of a not-XOR frame across a plain
// window, fed through the display with the presenter putting every step,
// against the same drag injected headless, in one run; and a whole
// 1024 x 768 put against a memcpy of its bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/window.h"
#include "tests/platform/ui/x11/xvfb_server.h"

using namespace platform;

namespace {

constexpr int kSteps = 500;
constexpr int kFrameW = 120;
constexpr int kFrameH = 90;

int g_moves = 0;
bool g_released = false;
POINT g_frame{-1, -1};

void draw_frame(HWND hwnd, POINT at) {
    HDC dc = GetDC(hwnd);
    SetROP2(dc, R2_NOTXORPEN);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, at.x, at.y, at.x + kFrameW, at.y + kFrameH);
    ReleaseDC(hwnd, dc);
}

LRESULT drag_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH b = CreateSolidBrush(RGB(90, 110, 130));
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd) {
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            if (g_frame.x >= 0)
                draw_frame(hwnd, g_frame);  // drawn twice, the old outline goes
            draw_frame(hwnd, at);
            g_frame = at;
            ++g_moves;
        }
        return 0;
    case WM_LBUTTONUP:
        ReleaseCapture();
        g_released = true;
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

HWND make_window(int w, int h) {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = drag_proc;
        wc.lpszClassName = "BenchDrag";
        RegisterClassA(&wc);
        registered = true;
    }
    HWND hwnd = CreateWindowExA(0, "BenchDrag", "bench drag", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                                nullptr, nullptr, nullptr);
    UpdateWindow(hwnd);
    PumpMessages();
    return hwnd;
}

POINT step_point(int i) { return POINT{40 + (i * 600) / kSteps, 60 + (i % 50) * 6}; }

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void reset_drag() {
    g_moves = 0;
    g_released = false;
    g_frame = POINT{-1, -1};
}

// The drag injected as the tests inject it: each step handled at once.
double headless_drag() {
    HWND hwnd = make_window(800, 600);
    reset_drag();
    const auto start = std::chrono::steady_clock::now();
    inject_left_down(step_point(0).x, step_point(0).y);
    PumpMessages();
    for (int i = 1; i <= kSteps; ++i) {
        inject_mouse_move(step_point(i).x, step_point(i).y);
        PumpMessages();
    }
    inject_left_up(step_point(kSteps).x, step_point(kSteps).y);
    PumpMessages();
    const double took = seconds_since(start);
    DestroyWindow(hwnd);
    return took;
}

// The same drag through the display: the X server's test extension moves
// the real pointer (one xdotool run for the whole drag), the presenter
// brings each move in and puts each drawn outline out.
double presented_drag(const std::string& display, int* moves_seen) {
    HWND hwnd = make_window(800, 600);
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        wait_for_message(5);
    }
    reset_drag();
    std::vector<std::string> argv{"xdotool", "mousemove", std::to_string(step_point(0).x),
                                  std::to_string(step_point(0).y), "mousedown", "1"};
    for (int i = 1; i <= kSteps; ++i) {
        argv.push_back("mousemove");
        argv.push_back(std::to_string(step_point(i).x));
        argv.push_back(std::to_string(step_point(i).y));
    }
    argv.push_back("mouseup");
    argv.push_back("1");
    const auto start = std::chrono::steady_clock::now();
    x11_test::run_x_command(display, argv, nullptr, 60, [] { PumpMessages(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!g_released && std::chrono::steady_clock::now() < deadline) {
        PumpMessages();
        wait_for_message(1);
    }
    PumpMessages();  // the last outline goes out
    const double took = seconds_since(start);
    *moves_seen = g_moves;
    DestroyWindow(hwnd);
    return took;
}

// The xdotool run alone, against a window that is not ours: its own cost.
double xdotool_alone(const std::string& display) {
    std::vector<std::string> argv{"xdotool"};
    for (int i = 0; i <= kSteps; ++i) {
        argv.push_back("mousemove");
        argv.push_back(std::to_string(step_point(i).x));
        argv.push_back(std::to_string(step_point(i).y));
    }
    const auto start = std::chrono::steady_clock::now();
    x11_test::run_x_command(display, argv, nullptr, 60);
    return seconds_since(start);
}

}  // namespace

int main() {
    x11_test::XvfbServer server;
    if (!server.start("1024x768x24")) {
        std::printf("bench_x11_present: skipped, %s\n", server.why().c_str());
        return 0;
    }
    setenv("VENTORA_SCREEN", "800x600", 1);
    const double headless = headless_drag();
    setenv("DISPLAY", server.display().c_str(), 1);
    if (!start_presenter()) {
        std::printf("bench_x11_present: the presenter did not start on %s\n", server.display().c_str());
        return 1;
    }
    constexpr int kRuns = 5;
    double best_presented = 1e30, best_alone = 1e30;
    int moves = 0;
    for (int r = 0; r < kRuns; ++r) {
        best_presented = std::min(best_presented, presented_drag(server.display(), &moves));
        best_alone = std::min(best_alone, xdotool_alone(server.display()));
    }
    std::printf("bench_x11_present: a drag of %d steps, best of %d\n", kSteps, kRuns);
    std::printf("  headless %.1f ms; through the display %.1f ms (%d moves arrived, motion folded); "
                "the input tool alone %.1f ms\n",
                headless * 1e3, best_presented * 1e3, moves, best_alone * 1e3);
    std::printf("  presented / headless %.2f; presented less the input tool's own time / headless %.2f "
                "(aim <= 1.5)\n",
                best_presented / headless, std::max(0.0, best_presented - best_alone) / headless);

    // A whole 1024 x 768 put: the surface is repainted (an empty paint) and
    // the presenter puts all of it.
    unsetenv("VENTORA_SCREEN");
    HWND big = CreateWindowExA(0, "BenchDrag", "bench put", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                               nullptr, nullptr, nullptr);
    UpdateWindow(big);
    for (int i = 0; i < 10; ++i)
        PumpMessages();
    const size_t bytes = size_t{1024} * 768 * 4;
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes);
    const double copy_s = bench::best_seconds(30, [&] { std::memcpy(to.data(), from.data(), bytes); });
    const double put_s = bench::best_seconds(30, [&] {
        InvalidateRect(big, nullptr, FALSE);
        UpdateWindow(big);
        PumpMessages();
    });
    std::printf("  a whole 1024 x 768 put (paint included) %.3f ms; memcpy of its %.1f MiB %.3f ms; ratio %.1f\n",
                put_s * 1e3, bytes / double(1 << 20), copy_s * 1e3, put_s / copy_s);
    DestroyWindow(big);
    stop_presenter();
    return 0;
}
