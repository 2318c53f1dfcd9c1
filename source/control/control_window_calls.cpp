#include "source/control/control_window_calls.h"

#include <atomic>

#include "source/control/preview_notify.h"
#include "source/jobs/image_buffer.h"

namespace {

std::atomic<ControlWindowCallsBase*> g_stand_in{nullptr};
std::atomic<ControlWindowCallsBase*> g_control_window{nullptr};
std::atomic<bool> g_display_valid{false};

// Built on first use, so it does not depend on the order in which statics are initialised.
CImageBuffer& display_buffer() {
    static CImageBuffer buffer;
    return buffer;
}

// What the colour picker reads: the processed copy only while it is whole.
const CImageBuffer* readable_display_copy() {
    CImageBuffer& buffer = display_buffer();
    if (buffer.IsEmpty() || !g_display_valid.load() || control::IsPreviewRunning()) return nullptr;
    return &buffer;
}

}  // namespace

ControlWindowCallsBase* ControlWindowCalls() {
    ControlWindowCallsBase* stand_in = g_stand_in.load();
    return stand_in != nullptr ? stand_in : g_control_window.load();
}

void SetControlWindowCalls(ControlWindowCallsBase* calls) { g_stand_in = calls; }

void RegisterControlWindowCalls(ControlWindowCallsBase* control_window) { g_control_window = control_window; }

CImageBuffer* GetDisplayBuffer() {
    CImageBuffer& buffer = display_buffer();
    return buffer.IsEmpty() ? nullptr : &buffer;
}

BOOL IsDisplayBufferValid() { return g_display_valid.load() ? 1 : 0; }

void SetDisplayBufferValid(BOOL valid) { g_display_valid = valid != 0; }

bool AllocateDisplayBuffer(const CImageBuffer& preview) {
    g_display_valid = false;
    // Installed even when the preview is empty, since the provider checks the buffer's state
    // itself on each call.
    CImageBuffer::SetDisplayCopyProvider(readable_display_copy);
    if (preview.IsEmpty()) {
        FreeDisplayBuffer();
        return false;
    }
    return display_buffer().Create(*preview.GetHeader());
}

void FreeDisplayBuffer() {
    g_display_valid = false;
    display_buffer().Create(BufferFileHeader{});
}
