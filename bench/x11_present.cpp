// The presenter's cost under Xvfb: a scan frame dragged across the preview
// view, fed through the display with the presenter putting every step,
// against the same drag injected headless, in one run; and a whole
// 1024 x 768 put against a memcpy of its bytes.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/ui/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/input.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/window.h"
#include "source/control/control_window_calls_stub.h"
#include "source/jobs/job.h"
#include "source/jobs/job_list.h"
#include "source/twain/shell/preferences.h"
#include "source/views/view_prev.h"
#include "tests/platform/ui/x11/xvfb_server.h"

using namespace platform;

namespace {

constexpr int kSteps = 500;
// The bed at 50 dpi in an 800 x 600 view; the frame starts 1 inch in.
constexpr int kDpi = 50;
constexpr RECT kBed{0, 0, 10200, 14040};
constexpr RECT kFrame{1200, 1200, 3600, 3000};

// What the view asks of the control window while a frame is dragged: the
// job whose frame it is, the frame tool, and the move and release commands,
// applied to the job as the control window applies them.
class DragCalls : public ControlWindowCallsStub {
public:
    CJobList jobs;
    QPreferences preferences;
    CViewPrev* view = nullptr;
    int moves = 0;
    bool released = false;

    CJob* GetCurrentJob() const override { return jobs.GetCurrent(); }
    CJobList* GetJobList() override { return &jobs; }
    QPreferences* GetPreferences() override { return &preferences; }
    BOOL OnFrameRectCommand(UINT id, const RECT& rect) override {
        CJob* job = jobs.GetCurrent();
        if (job == nullptr)
            return FALSE;
        if (id == 6226)
            ++moves;
        if (id == 6227) {
            released = true;
            if (view != nullptr)
                view->RedrawSelectionBox();
        }
        job->SetScanRect(rect.left, rect.top, rect.right, rect.bottom);
        if (id == 6227 && view != nullptr)
            view->DrawFrame(rect, job->GetRotation());
        return TRUE;
    }
};

// A top-level window holding the preview view with the job's frame drawn.
struct DragView {
    explicit DragView(DragCalls& calls) : calls(calls) {
        CJob* job = calls.jobs.GetCurrent() != nullptr ? calls.jobs.GetCurrent()
                                                      : calls.jobs.Add(std::make_unique<CJob>());
        job->SetScanRect(kFrame.left, kFrame.top, kFrame.right, kFrame.bottom);
        job->SetRotation(0.0f);
        calls.preferences.SetToolMode(6820);
        calls.moves = 0;
        calls.released = false;
        SetControlWindowCalls(&calls);
        CViewPrev::reset_remembered_size();
        parent.CreateEx(0, AfxRegisterWndClass(0), "bench drag", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600),
                        nullptr, 0);
        view = std::make_unique<CViewPrev>();
        calls.view = view.get();
        view->Create(AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &parent, 1);
        view->SetDisplayDpi(kDpi);
        view->SetArea(kBed.left, kBed.top, kBed.right, kBed.bottom);
        view->DrawFrame(kFrame, 0.0f);
        UpdateWindow(parent.GetSafeHwnd());
        PumpMessages();
    }
    ~DragView() {
        calls.view = nullptr;
        view.reset();
        parent.DestroyWindow();
        SetControlWindowCalls(nullptr);
    }
    // Where the view shows a document point, on the screen.
    POINT screen_of(POINT document) const {
        CPoint p(document);
        view->DocToClient(&p);
        view->ClientToScreen(&p);
        return p;
    }

    DragCalls& calls;
    CWnd parent;
    std::unique_ptr<CViewPrev> view;
};

// The drag's path in document units: from the frame's middle, across the
// bed and back down in small steps.
POINT document_step(int i) {
    const POINT middle{(kFrame.left + kFrame.right) / 2, (kFrame.top + kFrame.bottom) / 2};
    return POINT{middle.x + (i * 6000) / kSteps, middle.y + (i % 50) * 96};
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The drag injected as the tests inject it: each step handled at once.
double headless_drag(DragCalls& calls, int* moves_seen) {
    DragView drag(calls);
    const auto start = std::chrono::steady_clock::now();
    POINT at = drag.screen_of(document_step(0));
    inject_mouse_move(at.x, at.y);
    inject_left_down(at.x, at.y);
    PumpMessages();
    for (int i = 1; i <= kSteps; ++i) {
        at = drag.screen_of(document_step(i));
        inject_mouse_move(at.x, at.y);
        PumpMessages();
    }
    inject_left_up(at.x, at.y);
    PumpMessages();
    const double took = seconds_since(start);
    *moves_seen = calls.moves;
    return took;
}

// The same drag through the display: the X server's test extension moves
// the real pointer (one xdotool run for the whole drag), the presenter
// brings each move in and puts each drawn outline out.
double presented_drag(const std::string& display, DragCalls& calls, int* moves_seen) {
    DragView drag(calls);
    for (int i = 0; i < 20; ++i) {
        PumpMessages();
        wait_for_message(5);
    }
    std::vector<std::string> argv{"xdotool"};
    for (int i = 0; i <= kSteps; ++i) {
        const POINT at = drag.screen_of(document_step(i));
        argv.push_back("mousemove");
        argv.push_back(std::to_string(at.x));
        argv.push_back(std::to_string(at.y));
        if (i == 0) {
            argv.push_back("mousedown");
            argv.push_back("1");
        }
    }
    argv.push_back("mouseup");
    argv.push_back("1");
    const auto start = std::chrono::steady_clock::now();
    x11_test::run_x_command(display, argv, nullptr, 60, [] { PumpMessages(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!calls.released && std::chrono::steady_clock::now() < deadline) {
        PumpMessages();
        wait_for_message(1);
    }
    PumpMessages();  // the last outline goes out
    const double took = seconds_since(start);
    *moves_seen = calls.moves;
    return took;
}

// The xdotool run alone, with the pointer over no window of ours: its own cost.
double xdotool_alone(const std::string& display) {
    std::vector<std::string> argv{"xdotool"};
    for (int i = 0; i <= kSteps; ++i) {
        argv.push_back("mousemove");
        argv.push_back(std::to_string(810 + i % 200));
        argv.push_back(std::to_string(10 + (i % 50) * 12));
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
    DragCalls calls;
    int headless_moves = 0;
    const double headless = headless_drag(calls, &headless_moves);
    setenv("DISPLAY", server.display().c_str(), 1);
    if (!start_presenter()) {
        std::printf("bench_x11_present: the presenter did not start on %s\n", server.display().c_str());
        return 1;
    }
    constexpr int kRuns = 5;
    double best_presented = 1e30, best_alone = 1e30;
    int moves = 0;
    for (int r = 0; r < kRuns; ++r) {
        best_presented = std::min(best_presented, presented_drag(server.display(), calls, &moves));
        best_alone = std::min(best_alone, xdotool_alone(server.display()));
    }
    std::printf("bench_x11_present: a scan frame dragged in %d steps across the preview view, best of %d\n", kSteps,
                kRuns);
    std::printf("  headless %.1f ms (%d frame moves); through the display %.1f ms (%d frame moves, motion folded); "
                "the input tool alone %.1f ms\n",
                headless * 1e3, headless_moves, best_presented * 1e3, moves, best_alone * 1e3);
    std::printf("  presented / headless %.2f; presented less the input tool's own time / headless %.2f "
                "(aim <= 1.5)\n",
                best_presented / headless, std::max(0.0, best_presented - best_alone) / headless);

    // A whole 1024 x 768 put: the surface is repainted (an empty paint) and
    // the presenter puts all of it.
    unsetenv("VENTORA_SCREEN");
    HWND big = CreateWindowExA(0, AfxRegisterWndClass(0), "bench put", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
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
