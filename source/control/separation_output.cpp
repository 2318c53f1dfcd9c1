// The hand-off file of each separation-mode job, written inside the engine's
// scan notifications, and the wait for the separation program's result.
// Nothing here touches a window: warnings and the wait's progress are left
// for the host's thread (control_timers.cpp shows them).
#include "source/control/separation_output.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/ui/timers.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/memory.h"
#include "source/control/control_timers.h"
#include "source/control/file_format_binding.h"
#include "source/control/ventora_control.h"
#include "source/twain/common/palettes.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/text/text_ids.h"

namespace control {
namespace {

// The program is given a moment to see a new hand-off before the first
// look, and its result a moment to settle after the last.
constexpr uint64_t kSettleMs = 2000;
constexpr uint64_t kRetryMs = 500;
constexpr uint64_t kJobRestMs = 3000;

struct OutputState {
    HANDLE file = nullptr;
    int32_t descriptor = -1;
    IpmBandBlock band;
    uint32_t band_line = 0;
    // The job's begin or one of its bands failed: it is not finished and
    // its later failures are not shown again.
    bool job_failed = false;
};

OutputState& output() {
    static OutputState state;
    return state;
}

// What the host's thread picks up.
struct Shared {
    std::mutex lock;
    std::condition_variable wake;
    std::atomic<bool> cancelled{false};
    std::vector<int> warnings;
    SeparationWaitStatus status;
};

Shared& shared() {
    static Shared state;
    return state;
}

void arm_on_host(UINT_PTR timer) {
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr && control->GetSafeHwnd() != nullptr)
        platform::SetTimer(control->GetSafeHwnd(), timer, 0, nullptr);
}

void warn(int text_id) {
    {
        std::lock_guard<std::mutex> hold(shared().lock);
        shared().warnings.push_back(text_id);
    }
    arm_on_host(kTimerSeparationWarning);
}

// A writer failure of the job: shown once, and the job will not count as
// finished.
void job_failure(int text_id) {
    OutputState& state = output();
    if (!state.job_failed)
        warn(text_id);
    state.job_failed = true;
}

void post_status(bool waiting, int progress) {
    {
        std::lock_guard<std::mutex> hold(shared().lock);
        shared().status = SeparationWaitStatus{true, waiting, progress};
    }
    arm_on_host(kTimerSeparationStatus);
}

// Sleeps on the clock, or less when the wait is cancelled; false then.
bool pause(uint64_t ms) {
    Shared& s = shared();
    std::unique_lock<std::mutex> hold(s.lock);
    return !platform::Clock::wait_until(hold, s.wake, platform::Clock::now_ms() + ms,
                                        [&s] { return s.cancelled.load(); });
}

bool exists(const std::string& path) {
    return !path.empty() && platform::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The program holds its result exclusively while it writes it.
bool complete(const std::string& path) {
    HANDLE file = platform::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    platform::CloseHandle(file);
    return true;
}

enum class WaitEnd { Result, Cancelled, SetAside };

WaitEnd wait_for_result(const SeparationPlan& plan) {
    post_status(true, 0);
    const uint64_t start = platform::Clock::now_ms();
    WaitEnd end = WaitEnd::Cancelled;
    int shown = -1;
    if (pause(kSettleMs)) {
        for (;;) {
            if (exists(plan.check_path)) {
                end = WaitEnd::SetAside;
                break;
            }
            if (exists(plan.result_path) && complete(plan.result_path)) {
                end = WaitEnd::Result;
                break;
            }
            if (!pause(kRetryMs))
                break;
            const int progress = static_cast<int>((platform::Clock::now_ms() - start) / kRetryMs % 100);
            if (progress != shown) {
                shown = progress;
                post_status(true, progress);
            }
        }
    }
    if (end != WaitEnd::Cancelled && !pause(kSettleMs))
        end = WaitEnd::Cancelled;
    post_status(false, 0);
    return end;
}


// Tag blocks and the description reach the writer before its begin; an
// empty block leaves its slot as it is.
void give_options(const SeparationPlan& plan, int32_t descriptor) {
    char description[sizeof plan.description + 1] = {};
    std::memcpy(description, plan.description, sizeof plan.description);
    CallFileFormat(FILEFORMAT_DESCRIPTION, descriptor, description);
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t>& block = plan.blocks[i];
        if (!block.empty())
            CallFileFormat(FILEFORMAT_TAG_BLOCK_FIRST + i, descriptor, const_cast<uint8_t*>(block.data()));
    }
}

}  // namespace

HGLOBAL MakeHandoffPalette(HandoffPalette kind) {
    if (kind == HandoffPalette::None)
        return nullptr;
    const size_t entries = kind == HandoffPalette::BlackWhite ? 2 : 256;
    HGLOBAL block = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, entries * sizeof(RGBQUAD));
    if (block == nullptr)
        return nullptr;
    auto* palette = static_cast<RGBQUAD*>(platform::GlobalLock(block));
    if (kind == HandoffPalette::Grey)
        MakeGrayPalette(palette);
    else if (kind == HandoffPalette::Rgb332)
        Make332Palette(palette);
    else
        MakeBlackWhitePalette(palette);
    platform::GlobalUnlock(block);
    return block;
}

IpmBandBlock& GetIpmBandBlock() { return output().band; }

int OpenJobOutput(const SeparationPlan& plan) {
    OutputState& state = output();
    // A job the engine left without its end is not finished either.
    if (state.file != nullptr)
        AbandonJobOutput();
    state.job_failed = false;
    state.band_line = 0;
    state.band = plan.band;
    if (!plan.check_path.empty())
        platform::DeleteFileA(plan.check_path.c_str());
    platform::DeleteFileA(plan.handoff_path.c_str());
    if (!plan.result_path.empty())
        platform::DeleteFileA(plan.result_path.c_str());
    // A path cut to fit the record would hand the program another file.
    if (plan.handoff_path.size() >= kHandoffPathField) {
        job_failure(text::kTextMsgErrorOpenFile);
        return 0;
    }
    state.file = platform::CreateFileA(plan.handoff_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state.file == INVALID_HANDLE_VALUE) {
        state.file = nullptr;
        job_failure(text::kTextMsgErrorOpenFile);
        return 0;
    }
    state.descriptor = platform::file_descriptor_of(state.file);
    if (!plan.supported) {
        state.job_failed = true;
        return 0;
    }
    FileFormatRecord record = plan.record;
    std::memcpy(record.path, plan.handoff_path.c_str(), plan.handoff_path.size() + 1);
    HGLOBAL palette = MakeHandoffPalette(plan.palette);
    if (plan.palette != HandoffPalette::None && palette == nullptr) {
        job_failure(text::kTextMemoryLow);
        return 0;
    }
    record.palette = palette;
    if (plan.tiff)
        give_options(plan, state.descriptor);
    const int32_t rc = CallFileFormat(FILEFORMAT_BEGIN, state.descriptor, &record);
    if (palette != nullptr)
        platform::GlobalFree(palette);
    if (rc != 0) {
        job_failure(text::kTextMsgErrorOpenFile);
        return 0;
    }
    return 1;
}

int WriteJobBand() {
    OutputState& state = output();
    IpmBandBlock& band = state.band;
    // The bands of a job whose begin failed would only fail again.
    if (state.file == nullptr || state.job_failed || band.bytes_per_line == 0)
        return 0;
    const uint32_t lines = band.bytes / band.bytes_per_line;
    FileFormatBand chunk{};
    chunk.left = 0;
    chunk.first_line = static_cast<int32_t>(state.band_line);
    chunk.bytes = band.bytes;
    chunk.bytes_per_line = band.bytes_per_line;
    chunk.mode = FILEFORMAT_BAND_APPEND;
    chunk.data = const_cast<uint8_t*>(band.data);
    state.band_line += lines;
    if (CallFileFormat(FILEFORMAT_WRITE_BAND, state.descriptor, &chunk) != 0) {
        state.band_line = 0;
        job_failure(text::kTextMsgErrorWriteFile);
        return 0;
    }
    if (band.lines_remaining == 0)
        state.band_line = 0;
    return 1;
}

int CloseJobOutput(const SeparationPlan& plan) {
    OutputState& state = output();
    bool finished = false;
    if (state.file != nullptr) {
        int32_t nothing = 0;
        const int32_t rc = CallFileFormat(FILEFORMAT_END, state.descriptor, &nothing);
        platform::CloseHandle(state.file);
        state.file = nullptr;
        state.descriptor = -1;
        // The program must never be waited for on a file it cannot read.
        finished = !state.job_failed && rc == 0;
    }
    state.band = IpmBandBlock{};
    state.band_line = 0;
    if (!finished)
        return 0;
    if (plan.scan_to_file)
        return 1;
    switch (wait_for_result(plan)) {
    case WaitEnd::Cancelled:
        return 0;
    case WaitEnd::SetAside:
        warn(text::kTextIPMImagePoor);
        return 0;
    case WaitEnd::Result:
        break;
    }
    QVgVentoraControl* control = GetControlWindow();
    twain::CScannerSource* source = GetScannerSource();
    if (control != nullptr && control->IsIpmMode() && source != nullptr)
        source->NotifyXferReady();
    return 1;
}

void AbandonJobOutput() {
    output().job_failed = true;
    (void)CloseJobOutput(SeparationPlan{});
}

bool RestAfterSeparationJob() { return pause(kJobRestMs); }

void CancelSeparationWait() {
    Shared& s = shared();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.cancelled = true;
    }
    s.wake.notify_all();
}

void ResetSeparationWait() {
    std::lock_guard<std::mutex> hold(shared().lock);
    shared().cancelled = false;
}

std::vector<int> TakeSeparationWarnings() {
    std::lock_guard<std::mutex> hold(shared().lock);
    std::vector<int> taken;
    taken.swap(shared().warnings);
    return taken;
}

SeparationWaitStatus TakeSeparationWaitStatus() {
    std::lock_guard<std::mutex> hold(shared().lock);
    SeparationWaitStatus status = shared().status;
    shared().status.changed = false;
    return status;
}

}  // namespace control
