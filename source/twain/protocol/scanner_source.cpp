#include "source/twain/protocol/scanner_source.h"

#include "platform/ui/message_queue.h"
#include "source/control/color_match.h"
#include "source/control/ipm_link.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/window_policy.h"
#include "source/twain/shell/message_boxes.h"

namespace twain {
namespace {

// Transfer error causes and the texts that explain them.
constexpr int kTransferErrorTexts[] = {
    21004,  // 0: not enough disk space for the file
    21003,  // 1: not enough memory
    21006,  // 2: opening or creating the file failed
    21008,  // 3: reading the file failed
    21007,  // 4: writing the file failed
};

}  // namespace

TW_UINT16 CScannerSource::OnCustomTriplet(const Triplet& triplet) {
    if (GetHostKind() != kHostDururazi)
        return CTwainSource::OnCustomTriplet(triplet);
    if (triplet.msg != DAT_CUSTOMBASE)
        return Fail(TWCC_BADPROTOCOL);
    CIpmLink::SetHostCallback(reinterpret_cast<CIpmLink::HostCallback>(triplet.data));
    const short mode = CIpmLink::GetHostMode();
    if (mode == -1)
        return Fail(TWCC_OPERATIONERROR);
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr)
        control->SetIpmHostMode(mode >= 0 && mode <= 2 ? mode : 0);
    return TWRC_SUCCESS;
}

// The host's loop cannot reach our windows' queue, so every event it passes
// first lets the source's own messages and timers run on the host's thread;
// then the control window pre-translates the host's message.
BOOL CScannerSource::ProcessEvent(MSG* message) {
    platform::PumpMessages();
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->PreTranslateMessage(message) : 0;
}

void CScannerSource::PumpHostQueue() {
    platform::PumpMessages();
}

BOOL CScannerSource::CanShowUserInterface() {
    return UserInterfaceCanBeShown() ? 1 : 0;
}

HWND CScannerSource::GetInterfaceWindow() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->GetSafeHwnd() : nullptr;
}

BOOL CScannerSource::GetProductName(std::string& name) {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->GetDataSourceName(name) : 0;
}

BOOL CScannerSource::GetDisplayName(std::string& name) {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->QPreferences::GetProductName(name) : 0;
}

BOOL CScannerSource::IsNetworkInstall() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->IsNetworkInstall() : 0;
}

BOOL CScannerSource::OnOpenDs() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->InitControl() : 0;
}

// How long disabling, enabling and closing wait for a stopped scan to come
// to its end.
constexpr uint64_t kBatchEndWaitMs = 10000;

BOOL CScannerSource::OnEnableDs(BOOL show_ui, TW_HANDLE) {
    QVgVentoraControl* control = GetControlWindow();
    if (control == nullptr)
        return 0;
    // The last session's batch may have ended since the host disabled us.
    control->FinishEndedBatch(kBatchEndWaitMs);
    return control->Enable(show_ui, control);
}

// The batch ends here, not when its posted end is dispatched: a host that
// takes notices by callback may never let that message run before it
// enables again.
BOOL CScannerSource::OnDisableDs(BOOL) {
    QVgVentoraControl* control = GetControlWindow();
    if (control == nullptr)
        return 1;
    // A scan still running for this session ends now; no thread stays
    // waiting for a host that has stopped transferring.
    control->StopRunningScan();
    control->FinishEndedBatch(kBatchEndWaitMs);
    control->HideUserInterface();
    // The colour-profile module is let go until the next enable needs it.
    {
        CColorMatch disabling;
        CColorMatch::FreeModule();
    }
    return 1;
}

BOOL CScannerSource::OnCloseDs() {
    QVgVentoraControl* control = GetControlWindow();
    if (control == nullptr)
        return 1;
    control->StopRunningScan();
    control->WaitForBatchEnd(kBatchEndWaitMs);
    return 1;
}

BOOL CScannerSource::GetPendingCount(int* count) {
    SetWatchdog(FALSE);
    QVgVentoraControl* control = GetControlWindow();
    // While a batch runs only the images still owed to the host count;
    // jobs scanned to a file never reach it.
    if (control != nullptr && control->IsScanning()) {
        *count = control->GetBatchPendingCount();
        return 1;
    }
    CScanQueue* queue = control != nullptr ? control->GetScanQueue() : nullptr;
    *count = queue != nullptr ? queue->GetCount() : 0;
    return 1;
}

BOOL CScannerSource::CancelTransfer(BOOL keep_queue) {
    SetWatchdog(FALSE);
    QVgVentoraControl* control = GetControlWindow();
    if (control == nullptr)
        return 1;
    if (!keep_queue) {
        control->StopRunningScan();
        if (control->GetScanQueue() != nullptr)
            control->GetScanQueue()->Clear();
    }
    control->EnableAll(TRUE);
    return 1;
}

BOOL CScannerSource::ShowTransferError(int cause) {
    if (cause < 0 || cause >= static_cast<int>(sizeof kTransferErrorTexts / sizeof kTransferErrorTexts[0]))
        return 0;
    ShowWarning(kTransferErrorTexts[cause]);
    return 1;
}

int CScannerSource::GetBatchPendingCount() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->GetBatchPendingCount() : 0;
}

BOOL CScannerSource::IsSeparationMode() {
    QVgVentoraControl* control = GetControlWindow();
    return control != nullptr ? control->IsIpmMode() : 0;
}

void CScannerSource::PostXferReadyToHostThread() {
    QVgVentoraControl* control = GetControlWindow();
    if (control != nullptr && control->GetSafeHwnd() != nullptr)
        platform::PostMessageA(control->GetSafeHwnd(), QVgVentoraControl::kWmSourceNotify, 0, 0);
}

}  // namespace twain
