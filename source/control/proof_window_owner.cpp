// The control window's proof window: made for the Proof command with the
// links to the engine and the separation library, and deleted a moment
// after it asks to be closed, once the click that closed it has unwound.
#include "source/control/ventora_control.h"

#include "source/control/control_timers.h"
#include "source/views/wnd_proof.h"

void QVgVentoraControl::ProofWindowDeleter::operator()(CWndProof* proof) const { delete proof; }

int QVgVentoraControl::OpenProofWindow(const ProofRequest& request) {
    // One still waiting for its deletion goes now.
    DeleteProofWindow();
    std::unique_ptr<CWndProof, ProofWindowDeleter> proof(new CWndProof);
    if (!proof->CreateProof(this))
        return 0;
    CWndProof::Links links;
    links.scan_proof = [this](ScanBatchEntry* entry) { return GetEngineInterface()->ScanProof(entry); };
    // The library takes its two values as they are: the table count and
    // the grey flag; it keeps its own tables.
    links.ipm_process = [this](uint8_t* pixels, const BufferFileHeader& header, const CWndProof::IpmTables& tables,
                               int grey) { return IpmProcessImage(pixels, &header, tables.count, grey); };
    links.ipm_turn = [this](uint8_t* pixels, const BufferFileHeader& header, float degrees, RECT* rect) {
        return IpmProcessImageToRect(pixels, &header, degrees, rect);
    };
    proof->SetLinks(std::move(links));
    proof->SetFrameAngle(request.degrees);
    proof->SetOrientation(request.orientation);
    proof->SetFrameRect(request.frame);
    proof->SetBoundingRect(request.bounds);
    proof->SetImage(request.image);
    m_proof_window = std::move(proof);
    // A failed build closes the window itself, the windows enabled again.
    m_proof_window->RunProof();
    return 1;
}

void QVgVentoraControl::DeleteProofWindow() { m_proof_window.reset(); }

int QVgVentoraControl::proof_closed_command(UINT) {
    SetTimer(control::kTimerProofClosed, control::kProofCloseDelayMs);
    return 1;
}
