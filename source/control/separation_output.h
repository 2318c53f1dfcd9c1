// The separation mode's own output: every job written a second time, band by
// band as the engine's chunks arrive, into a hand-off file in the separation
// program's inbox, then the wait for the program's result. What each job
// needs is fixed on the host's thread when the batch is built
// (separation_plan.cpp), so the engine's threads, on which the output runs
// (scan_notify.cpp), read neither the job list nor the preferences.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/file_format.h"
#include "platform/win/types.h"

class CJob;

namespace control {

// The geometry of a job's lines as the hand-off takes them, and the chunk
// being written.
struct IpmBandBlock {
    uint32_t pixels_per_line = 0;
    uint32_t lines = 0;
    uint32_t bytes_per_line = 0;
    uint32_t total_bytes = 0;
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t lines_received = 0;
    uint32_t lines_remaining = 0;
};

// Palettes the writer's record may carry.
enum class HandoffPalette { None, Grey, BlackWhite, Rgb332 };

// A movable block holding the palette, 4 bytes an entry (blue, green, red,
// 0); null for None and when no block could be had. The caller frees it.
HGLOBAL MakeHandoffPalette(HandoffPalette kind);

// Everything one job's hand-off needs, made on the host's thread.
struct SeparationPlan {
    bool scan_to_file = false;
    std::string handoff_path;      // in the program's inbox
    std::string destination_path;  // where the program puts its result
    std::string result_path;       // what the wait looks for; empty for a scan-to-file job
    std::string check_path;        // where the program sets aside a poor image
    IpmBandBlock band;             // the shape; the chunk fields stay 0
    bool supported = false;        // a scan mode the hand-off can write
    FileFormatRecord record{};     // without path and palette handle
    HandoffPalette palette = HandoffPalette::None;
    bool tiff = false;
    char description[48]{};
    // Tag blocks 20 to 22 for the writer, length word first; empty: none.
    std::vector<uint8_t> blocks[3];
};

// The record field holds the hand-off path with its terminating zero.
inline constexpr size_t kHandoffPathField = sizeof(FileFormatRecord::path);

// Host's thread, at the batch's build: the plan of job in the current
// operator mode, with the host kind and preview resolution given.
SeparationPlan PlanSeparationJob(CJob& job, int preview_dpi, bool dururazi_host);

// The band block of the job being written; engine threads only.
IpmBandBlock& GetIpmBandBlock();

// At 211: creates and begins the hand-off file; 1 when it was.
int OpenJobOutput(const SeparationPlan& plan);
// At each 212, after GetIpmBandBlock took the chunk; 1, or 0 when the
// writer failed or the file was never begun.
int WriteJobBand();
// At 213, 214 and errors: ends the file and, for a job that goes to the
// host, waits for the program's result and tells the host it is ready.
// 1 when the job's output is complete; 0 for a job whose begin or a band
// failed, one stopped while waiting, or one the program set aside.
int CloseJobOutput(const SeparationPlan& plan);
// At 214 and errors: the job's file is ended, one that lacks lines is
// never waited for or delivered.
void AbandonJobOutput();
// At 213, after the close: the engine's thread rests before the next job,
// giving the program time to take the file it was handed; a stop, Abort or
// the host's disable ends the rest early (false then).
bool RestAfterSeparationJob();

// What ends the result wait besides the result: Abort, a stop, the host's
// disable or close. Cleared when a batch starts.
void CancelSeparationWait();
void ResetSeparationWait();

// Host's thread: the warnings the output met since the last look, in
// order, each job's first writer failure once; and the wait's status
// window state (shown, progress 0 to 99; -1 when there is nothing new).
std::vector<int> TakeSeparationWarnings();
struct SeparationWaitStatus {
    bool changed = false;
    bool waiting = false;
    int progress = 0;
};
SeparationWaitStatus TakeSeparationWaitStatus();

}  // namespace control
