/*
 * Follows one running preview: it counts the arriving bands, copies their lines into the preview
 * image and informs the control window through posted messages and timers. BeginPreviewProgress
 * must set the window, image and sizes before the engine starts calling PreviewNotify, which hands
 * bands to on_band and end codes to on_end. All of them share a single progress record of atomics,
 * because the host's thread and the engine's reader thread both touch it.
 */
#include "source/control/preview_notify.h"

#include <atomic>

#include "interfaces/engine.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/timers.h"
#include "source/control/ventora_control.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/protocol/app_startup.h"

namespace control {
namespace {

// The progress of the one preview of the process. The host's thread writes
// it before the engine starts; from then on only the engine's reader thread
// does, until its end code clears `active`.
struct PreviewProgress {
    std::atomic<HWND> window{nullptr};
    // Borrowed: the buffer must stay alive until the preview ends or AbandonPreviewProgress drops
    // it.
    std::atomic<CImageBuffer*> image{nullptr};
    std::atomic<uint32_t> bytes_per_line{0};
    std::atomic<uint32_t> expected_lines{0};
    std::atomic<uint32_t> lines_received{0};
    std::atomic<uint32_t> next_line{0};
    std::atomic<int> last_percent{0};
    std::atomic<bool> active{false};
    // Set by the first band, not by the start, and left set by the end code; only
    // SetPreviewRunning or AbandonPreviewProgress clears it.
    std::atomic<bool> running{false};
};

PreviewProgress& progress() {
    static PreviewProgress p;
    return p;
}

// Posting lets the reader thread go on without waiting for the window. After an abandoned preview
// there is no window, and the event is dropped.
void post(UINT code, LPARAM value) {
    HWND window = progress().window.load();
    if (window != nullptr)
        platform::PostMessageA(window, kWmPreviewEvent, code, value);
}

void arm(UINT_PTR timer, UINT delay_ms) {
    HWND window = progress().window.load();
    if (window != nullptr)
        platform::SetTimer(window, timer, delay_ms, nullptr);
}

void on_band(const uint8_t* data, uint32_t length) {
    PreviewProgress& p = progress();
    p.running = true;
    const uint32_t bytes_per_line = p.bytes_per_line.load();
    // A frame narrower than 4 preview pixels has no lines to count.
    if (bytes_per_line == 0)
        return;
    // Bytes beyond the last whole line are not used, so each band has to begin at the start of a
    // line.
    const uint32_t chunk_lines = length / bytes_per_line;
    const uint32_t expected = p.expected_lines.load();
    const uint32_t received = p.lines_received.load();
    // An empty frame expects no lines: its percentage stays 0.
    const int percent =
        expected > 0 ? static_cast<int>((static_cast<double>(received) + chunk_lines) * 100.0 / expected) : 0;
    // With 1100 lines expected and 512 received, a band of 64 gives 57600 / 1100, cut to 52
    // percent. The double keeps the product from overflowing.
    p.last_percent = percent;
    post(NOTIFY_PREVIEW_DATA, percent);
    p.lines_received = received + chunk_lines;
    const uint32_t line = p.next_line.load();
    CImageBuffer* image = p.image.load();
    // Only whole lines, and WriteLine cuts the copy at the image's end.
    if (image != nullptr && chunk_lines > 0 && line < static_cast<uint32_t>(image->GetLines()))
        image->WriteLine(static_cast<int>(line), data, static_cast<int>(chunk_lines * bytes_per_line));
    // Armed after the copy, so the new lines are in the image when the timer fires. Arming the
    // same timer again replaces it, so quick bands may share one tick.
    arm(kTimerPreviewBand, 0);
    p.next_line = line + chunk_lines;
}

void on_end(int32_t code) {
    PreviewProgress& p = progress();
    // Done and stopped are ordinary ends. Any other code is stored before the error timer is
    // armed, so that it is in place when the timer fires.
    if (code != NOTIFY_PREVIEW_DONE && code != NOTIFY_STOPPED) {
        if (QVgVentoraControl* control = GetControlWindow())
            control->SetErrorCode(code);
        arm(kTimerShowError, 0);
    }
    p.lines_received = 0;
    p.next_line = 0;
    p.last_percent = 0;
    // The window gets the done event for a stop or an error too, so it has one end to handle.
    post(NOTIFY_PREVIEW_DONE, 0);
    arm(kTimerPreviewDone, kPreviewDoneDelayMs);
    // Cleared last: a new preview begun on seeing it false would otherwise have its counters wiped
    // by the resets above.
    p.active = false;
}

}  // namespace

// The frame is in 1/1200 inch. A width of 10200 at 75 dpi is 850 hundredths of an inch, thus 637
// pixels, cut to 636 as a multiple of 4, or 1908 bytes. Missing sizes give 0, which on_band takes
// as nothing to count.
uint32_t PreviewBytesPerLine(int frame_width, int preview_dpi) {
    if (frame_width <= 0 || preview_dpi <= 0)
        return 0;
    const int64_t pixels = static_cast<int64_t>(frame_width / 12) * preview_dpi / 100;
    return static_cast<uint32_t>(pixels / 4 * 4 * 3);
}

uint32_t PreviewExpectedLines(int frame_height, int preview_dpi) {
    if (frame_height <= 0 || preview_dpi <= 0)
        return 0;
    // A height of 13200 at 75 dpi gives 825 lines; the 64-bit product can't overflow.
    return static_cast<uint32_t>(static_cast<int64_t>(frame_height) * preview_dpi / 1200);
}

void BeginPreviewProgress(HWND control_window, CImageBuffer* image, int frame_width, int frame_height,
                          int preview_dpi) {
    PreviewProgress& p = progress();
    p.window = control_window;
    p.image = image;
    p.bytes_per_line = PreviewBytesPerLine(frame_width, preview_dpi);
    p.expected_lines = PreviewExpectedLines(frame_height, preview_dpi);
    p.lines_received = 0;
    p.next_line = 0;
    p.last_percent = 0;
    // Set after all other fields, so whoever sees an active preview finds its sizes and image in
    // place.
    p.active = true;
}

bool IsPreviewActive() { return progress().active.load(); }

// A band that arrives later finds neither image nor window and is neither copied nor announced.
// The counters stay until BeginPreviewProgress resets them.
void AbandonPreviewProgress() {
    PreviewProgress& p = progress();
    p.image = nullptr;
    p.window = nullptr;
    p.active = false;
    p.running = false;
}

bool IsPreviewRunning() { return progress().running.load(); }
void SetPreviewRunning(bool running) { progress().running = running; }

void PreviewNotify(void* data, int32_t length, int32_t code) {
    switch (code) {
    case NOTIFY_PREVIEW_START:
        post(NOTIFY_PREVIEW_START, 0);
        return;
    case NOTIFY_PREVIEW_DATA:
        // A band of no bytes changes nothing.
        if (length > 0 && data != nullptr)
            on_band(static_cast<const uint8_t*>(data), static_cast<uint32_t>(length));
        return;
    // Every code other than start and data ends the preview, so a new progress code needs its own
    // case above.
    default:
        // Done, stopped, or the status that ended the preview.
        on_end(code);
        return;
    }
}

}  // namespace control
