#include "source/control/scan_notify.h"

#include "interfaces/engine.h"
#include "platform/ui/timers.h"
#include "source/control/control_timers.h"
#include "source/control/preview_notify.h"
#include "source/control/scan_batch_run.h"
#include "source/control/transfer_block.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"

namespace control {
namespace {

// The host's thread does the window work of what happened.
void arm(RunningBatch& batch, UINT_PTR timer) {
    if (batch.notify_window != nullptr)
        platform::SetTimer(batch.notify_window, timer, 0, nullptr);
}

const EntryPlan* current_plan(RunningBatch& batch) {
    const int position = batch.position.load();
    if (position < 0 || position >= static_cast<int>(batch.plans.size()))
        return nullptr;
    return &batch.plans[static_cast<size_t>(position)];
}

void stop_engine() {
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr)
        control->GetEngineInterface()->StopScan();
}

void end_batch(RunningBatch& batch, int end_code) {
    if (batch.ending.exchange(true))
        return;
    // The host's thread reads the code once it sees the batch ended.
    batch.end_code = end_code;
    batch.ended = true;
    // A failure is shown before the batch's end is handled.
    if (end_code != 0 && end_code != NOTIFY_STOPPED) {
        if (QVgVentoraControl* control = GetControlWindow())
            control->SetErrorCode(end_code);
        arm(batch, kTimerShowError);
    }
    arm(batch, kTimerBatchEnded);
}

const SeparationPlan* current_separation(RunningBatch& batch) {
    if (!batch.separation)
        return nullptr;
    const int position = batch.position.load();
    if (position < 0 || position >= static_cast<int>(batch.separation_plans.size()))
        return nullptr;
    return &batch.separation_plans[static_cast<size_t>(position)];
}

// The hand-off's chunk: the band block takes it and it is written at once,
// since the engine's buffer is only lent for the call.
void write_separation_band(const uint8_t* data, uint32_t length) {
    IpmBandBlock& band = GetIpmBandBlock();
    if (band.bytes_per_line == 0)
        return;
    band.data = data;
    band.bytes = length;
    band.lines_received += length / band.bytes_per_line;
    band.lines_remaining = band.lines > band.lines_received ? band.lines - band.lines_received : 0;
    (void)WriteJobBand();
}

// A job whose output is not complete stops the batch: its image never
// reaches the program, so what follows would be delivered out of turn.
void close_separation_output(RunningBatch& batch) {
    const SeparationPlan* separation = current_separation(batch);
    if (separation != nullptr && !CloseJobOutput(*separation))
        stop_engine();
}

void on_job_started(RunningBatch& batch) {
    batch.lines_received = 0;
    const EntryPlan* plan = current_plan(batch);
    if (plan == nullptr)
        return;
    arm(batch, kTimerJobStarted);
    if (const SeparationPlan* separation = current_separation(batch)) {
        // A failed begin is shown from the host's thread and leaves the
        // job unfinished; its close then stops the batch.
        (void)OpenJobOutput(*separation);
        return;
    }
    if (plan->host_index < 0)
        return;
    // Images share the transfer file and reach the host in order: this one
    // starts only once the one before it has been delivered.
    if (!GetTransferHandOver().begin_image(plan->host_index))
        return;
    twain::CScannerSource* source = GetScannerSource();
    if (source != nullptr)
        source->NotifyXferReady();
}

void on_job_data(RunningBatch& batch, const uint8_t* data, uint32_t length) {
    const EntryPlan* plan = current_plan(batch);
    if (plan == nullptr || length == 0)
        return;
    // A frame too narrow for one whole byte of output has no lines to count.
    if (plan->bytes_per_line == 0)
        return;
    const uint32_t chunk_lines = length / plan->bytes_per_line;
    batch.lines_received += chunk_lines;
    if (batch.separation) {
        write_separation_band(data, length);
        return;
    }
    if (plan->host_index < 0)
        return;

    ChunkShape shape;
    shape.bytes_per_line = plan->bytes_per_line;
    shape.total_lines = plan->expected_lines;
    shape.pixels_per_line = plan->pixels_per_line;
    shape.total_bytes = plan->bytes_per_line * plan->expected_lines;
    if (plan->rotated90) {
        shape.total_lines = plan->pixels_per_line;
        shape.pixels_per_line = plan->expected_lines;
        shape.bytes_per_line = plan->line_art ? chunk_lines / 8 : chunk_lines * plan->sample_bytes;
    }
    const TransferHandOver::Outcome outcome =
        GetTransferHandOver().hand_over(data, length, chunk_lines, shape);
    if (outcome == TransferHandOver::Outcome::HostSilent) {
        // The host stopped asking for strips: the scan ends rather than
        // holding the scanner for ever.
        GetTransferHandOver().stop();
        stop_engine();
    }
}

void on_job_done(RunningBatch& batch) {
    if (batch.separation) {
        close_separation_output(batch);
        (void)RestAfterSeparationJob();
    }
    const EntryPlan* plan = current_plan(batch);
    // Only a host image's end releases the host's waits: a job scanned to a
    // file between two host images must not end the next one early.
    if (plan != nullptr && plan->host_index >= 0)
        GetTransferHandOver().job_finished();
    // Moving on counts this entry done for the host's thread.
    const int position = batch.position.load();
    batch.lines_received = 0;
    batch.position = position + 1;
    if (position + 1 >= static_cast<int>(batch.plans.size()))
        end_batch(batch, 0);
    else
        arm(batch, kTimerJobStarted);
}

}  // namespace

void ScanNotify(void* data, int32_t length, int32_t code) {
    const NotificationScope scope;
    RunningBatch* batch = scope.batch();
    if (batch == nullptr)
        return;
    switch (code) {
    case NOTIFY_SCAN_START:
        on_job_started(*batch);
        return;
    case NOTIFY_SCAN_DATA:
        if (length > 0 && data != nullptr)
            on_job_data(*batch, static_cast<const uint8_t*>(data), static_cast<uint32_t>(length));
        return;
    case NOTIFY_SCAN_DONE:
        on_job_done(*batch);
        return;
    default:
        // Stopped, or the status that ended the batch: neither side of a
        // hand-over waits any longer.
        GetTransferHandOver().stop();
        if (batch->separation)
            AbandonJobOutput();
        end_batch(*batch, code);
        return;
    }
}

}  // namespace control
