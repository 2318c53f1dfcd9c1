/*
 * Takes each TWAIN triplet from entry to return code. Dispatch filters by application and picks
 * the thread, DispatchHere looks after the condition code, and Route picks the handler, which
 * checks m_state, asks the derived class's virtual operations to do the device work and then moves
 * m_state. Handlers refuse through Fail, whose code stays in m_condition until DAT_STATUS reads
 * it. In the other direction, NotifyXferReady and NotifyCloseDsRequest send notices to the source
 * manager through the entry point bound in the constructor.
 */
#include "source/twain/protocol/twain_source.h"

#include <cstdio>
#include <cstring>

#include "platform/ui/timers.h"
#include "platform/win/clock.h"
#include "platform/win/library.h"
#include "platform/win/profile.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/protocol/window_policy.h"
#include "source/twain/shell/preferences.h"

namespace twain {
namespace {

// Zeroing the whole field first leaves no old bytes after a shorter text, and copying at most size
// - 1 characters keeps the last byte as terminator, so longer text is cut. size must be at least
// 1, or size - 1 wraps round.
void copy_field(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::strncpy(field, text.c_str(), size - 1);
}

template <size_t N>
void copy_field(char (&field)[N], const char* text) {
    copy_field(field, N, std::string(text));
}

}  // namespace

// The constructing thread is taken as the host's thread, which OnHostThread compares against. The
// identity filled in here is what MSG_GET reports until MSG_OPENDS replaces it with the one the
// host passes.
CTwainSource::CTwainSource() : m_host_thread(std::this_thread::get_id()) {
    m_transfer_file = GetUserDir() + "IMAGE.BMP";
    m_default_transfer_file = m_transfer_file;

    TW_IDENTITY& id = m_source_identity;
    id.Id = 0;
    id.Version.MajorNum = 3;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    copy_field(id.Version.Info, "Pimet's DS V1.0 3/18/97");
    id.ProtocolMajor = 1;
    id.ProtocolMinor = 6;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    copy_field(id.Manufacturer, "NELO Data Systems Inc.");
    copy_field(id.ProductFamily, "Scanner Data Source");

    BindSourceManager();
}

CTwainSource::~CTwainSource() {
    // The timer procedure reaches this object through a global pointer, so a tick after
    // destruction would run OnWatchdogTick on freed memory.
    if (m_watchdog_timer != 0)
        platform::KillTimer(nullptr, m_watchdog_timer);
    if (m_dsm_module != nullptr)
        platform::FreeLibrary(m_dsm_module);
}

// The source manager is whichever one loaded us: the loader maps this name
// to a manager already in the process before it falls back to ours.
// Libraries load only from the system folder, by bare name.
void CTwainSource::BindSourceManager() {
    m_dsm_module = platform::LoadLibraryA("TWAIN_32.DLL");
    if (m_dsm_module == nullptr)
        return;
    // Without a manager or its entry point m_dsm_entry stays null: triplets are still served, but
    // SendToSourceManager drops every notice.
    m_dsm_entry = reinterpret_cast<DSMENTRYPROC>(platform::GetProcAddress(m_dsm_module, "DSM_Entry"));
}

TW_UINT16 CTwainSource::Fail(TW_UINT16 condition) {
    m_condition = condition;
    return TWRC_FAILURE;
}

// While the source is open, a triplet with a null origin or another application's Id is answered
// TWRC_SUCCESS with nothing done. An application whose own Id is 0 switches this filter off.
TW_UINT16 CTwainSource::Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                 TW_MEMREF data) {
    // While the source is open only the application that opened it is
    // served; a closed source belongs to whoever opens it next.
    if (m_state != kStateLoaded && m_application_identity.Id != 0 &&
        (origin == nullptr || origin->Id != m_application_identity.Id))
        return TWRC_SUCCESS;

    const Triplet triplet{origin, dg, dat, msg, data};
    JoinEndedInterfaceThread();
    if (m_interface == nullptr && StartsInterfaceThread(triplet))
        StartInterfaceThread();
    // Tested after the start above, so the triplet that starts the interface thread can be carried
    // to it in the same call. A call already on that thread is handled in place.
    if (m_interface != nullptr && !m_interface->on_thread())
        return CarryToInterfaceThread(triplet);
    const TW_UINT16 result = DispatchHere(triplet);
    // Comes after the handler because the state the handler leaves decides whether the interface
    // thread is still needed.
    LeaveInterfaceThreadIfDone();
    return result;
}

TW_UINT16 CTwainSource::DispatchHere(const Triplet& triplet) {
    const TW_UINT32 dg = triplet.dg;
    const TW_UINT16 dat = triplet.dat;
    const TW_UINT16 msg = triplet.msg;
    // Events go first, past the queue pump and the condition code handling below, so a stream of
    // them does not wipe a code the host has yet to read.
    if (dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return OnEvent(triplet);
    if (OnHostThread())
        PumpHostQueue();

    // Control triplets do not clear the code: after a failed image transfer the host may send
    // other control triplets and still find the reason through DAT_STATUS, unless one of them
    // fails and overwrites it.
    if (dg != DG_CONTROL && dat != DAT_STATUS)
        m_condition = TWCC_SUCCESS;
    const TW_UINT16 result = Route(triplet);
    // A host asks DAT_STATUS why a triplet failed; "success" is no answer.
    if (result == TWRC_FAILURE && m_condition == TWCC_SUCCESS)
        m_condition = TWCC_BUMMER;
    return result;
}

TW_UINT16 CTwainSource::Route(const Triplet& triplet) {
    if (triplet.dg == DG_CONTROL) {
        switch (triplet.dat) {
        case DAT_IDENTITY:
            return OnIdentity(triplet);
        case DAT_PENDINGXFERS:
            return OnPendingXfers(triplet);
        case DAT_STATUS:
            return OnStatus(triplet);
        case DAT_USERINTERFACE:
            return OnUserInterface(triplet);
        case DAT_CAPABILITY:
            return OnCapability(triplet);
        case DAT_SETUPMEMXFER:
        case DAT_SETUPFILEXFER:
            return OnImageTriplet(triplet);
        case DAT_CUSTOMBASE:
            return OnCustomTriplet(triplet);
        case DAT_CALLBACK:
            // The manager calls the callback itself; the source only learns
            // that this host may never pass events.
            if (triplet.msg == MSG_REGISTER_CALLBACK)
                m_host_takes_callback = true;
            return TWRC_SUCCESS;
        // An unlisted control DAT is accepted without effect, as is DAT_EVENT with a message other
        // than MSG_PROCESSEVENT; an unlisted image DAT fails below.
        default:
            return TWRC_SUCCESS;
        }
    }
    if (triplet.dg == DG_IMAGE) {
        switch (triplet.dat) {
        case DAT_IMAGEINFO:
        case DAT_IMAGELAYOUT:
        case DAT_IMAGEMEMXFER:
        case DAT_IMAGENATIVEXFER:
        case DAT_IMAGEFILEXFER:
        case DAT_PALETTE8:
            return OnImageTriplet(triplet);
        default:
            // DAT_EXTIMAGEINFO among them.
            return Fail(TWCC_BADPROTOCOL);
        }
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 CTwainSource::OnEvent(const Triplet& triplet) {
    const int state = m_state;
    if (state < kStateEnabled)
        return Fail(TWCC_SEQERROR);
    auto* event = static_cast<TW_EVENT*>(triplet.data);
    // A null event or a null pEvent reaches ProcessEvent as a null message, so every override must
    // accept null.
    MSG* message = event != nullptr ? static_cast<MSG*>(event->pEvent) : nullptr;
    return ProcessEvent(message) ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

TW_UINT16 CTwainSource::OnIdentity(const Triplet& triplet) {
    switch (triplet.msg) {
    case MSG_GET: {
        std::string text;
        // A false answer keeps the text already in the field, and so does the product name below.
        if (GetManufacturer(text))
            copy_field(m_source_identity.Manufacturer, sizeof m_source_identity.Manufacturer, text);
        if (GetProductName(text))
            copy_field(m_source_identity.ProductName, sizeof m_source_identity.ProductName, text);
        int major = 0;
        int minor = 0;
        GetVersionNumbers(&major, &minor);
        m_source_identity.Version.MajorNum = static_cast<TW_UINT16>(major);
        m_source_identity.Version.MinorNum = static_cast<TW_UINT16>(minor);
        if (triplet.data == nullptr)
            return Fail(TWCC_BADVALUE);
        std::memcpy(triplet.data, &m_source_identity, sizeof(TW_IDENTITY));
        return TWRC_SUCCESS;
    }
    case MSG_OPENDS: {
        if (triplet.origin == nullptr || triplet.data == nullptr)
            return Fail(TWCC_BADVALUE);
        // All three are replaced before OnOpenDs runs, so that it sees the host now opening the
        // source; these copies allow the way back.
        const TW_IDENTITY previous_application = m_application_identity;
        const int previous_kind = m_host_kind;
        const TW_IDENTITY previous_source = m_source_identity;
        m_application_identity = *triplet.origin;
        m_host_kind = RecogniseHost(m_application_identity);
        // This copy carries the Id the manager gave the source, which later notices send back as
        // their origin.
        m_source_identity = *static_cast<const TW_IDENTITY*>(triplet.data);
        if (!OnOpenDs()) {
            // A refused open leaves the source as it was, so the host may
            // retry; what stopped it (engine, scanner, files) has been shown.
            m_application_identity = previous_application;
            m_host_kind = previous_kind;
            m_source_identity = previous_source;
            return Fail(TWCC_OPERATIONERROR);
        }
        m_state = kStateOpen;
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (!OnCloseDs())
            return Fail(TWCC_OPERATIONERROR);
        // The next host may be one that passes events, so it has to register its own callback.
        m_host_takes_callback = false;
        // Another process may open the source next and read the settings.
        (void)platform::FlushProfileWrites();
        // m_application_identity keeps the last host, but Dispatch ignores it in this state, so a
        // different application can open the source.
        m_state = kStateLoaded;
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 CTwainSource::OnUserInterface(const Triplet& triplet) {
    auto* ui = static_cast<TW_USERINTERFACE*>(triplet.data);
    switch (triplet.msg) {
    case MSG_ENABLEDS: {
        if (m_state != kStateOpen)
            return Fail(TWCC_SEQERROR);
        if (ui == nullptr)
            return Fail(TWCC_BADVALUE);
        // Windows that no one can see would wait for ever for a Scan: the
        // host gets the scan it would get without them, and is told so.
        const bool windows_refused = ui->ShowUI != 0 && !CanShowUserInterface();
        const BOOL show_ui = windows_refused ? 0 : ui->ShowUI;
        if (!OnEnableDs(show_ui, ui->hParent)) {
            // OnEnableDs can move the state before it fails; a refused enable must end in the open
            // state so the host can try again.
            m_state = kStateOpen;
            return Fail(TWCC_OPERATIONERROR);
        }
        // Must come before NotifyXferReady, which drops the notice in any state but enabled.
        m_state = kStateEnabled;
        // With no window there is no Scan button to wait for, so the transfer is announced at
        // once.
        if (show_ui == 0)
            NotifyXferReady();
        if (!windows_refused)
            return TWRC_SUCCESS;
        std::fprintf(stderr,
                     "Ventora: no display shows the scanner's windows; scanning without them "
                     "(set %s=1 for headless windows)\n",
                     kHeadlessWindowsVariable);
        // The source is enabled all the same, hence TWRC_CHECKSTATUS and not a failure. The code
        // is set last, so nothing run by the notice above can replace it.
        m_condition = TWCC_BADVALUE;
        return TWRC_CHECKSTATUS;
    }
    case MSG_DISABLEDS: {
        const int state = m_state;
        // Disabling is also accepted with a transfer ready or running, not just in the enabled
        // state.
        if (state < kStateEnabled)
            return Fail(TWCC_SEQERROR);
        if (!OnDisableDs(ui != nullptr ? ui->ShowUI : 0))
            return Fail(TWCC_OPERATIONERROR);
        (void)platform::FlushProfileWrites();
        m_state = kStateOpen;
        return TWRC_SUCCESS;
    }
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 CTwainSource::OnPendingXfers(const Triplet& triplet) {
    auto* pending = static_cast<TW_PENDINGXFERS*>(triplet.data);
    // Null is refused just for the messages that write through the pointer; others go on to the
    // default case and get TWCC_BADPROTOCOL.
    if (pending == nullptr && (triplet.msg == MSG_GET || triplet.msg == MSG_ENDXFER || triplet.msg == MSG_RESET))
        return Fail(TWCC_BADVALUE);
    const int state = m_state;
    switch (triplet.msg) {
    case MSG_GET: {
        // A query: it reports the count and leaves the state alone.
        if (state == kStateLoaded)
            return Fail(TWCC_SEQERROR);
        int count = 0;
        if (!GetPendingCount(&count))
            return Fail(TWCC_BADCAP);
        // The cast turns -1 into 65535, TWAIN's value for an unknown number of images.
        pending->Count = static_cast<TW_UINT16>(count);
        return TWRC_SUCCESS;
    }
    case MSG_ENDXFER: {
        // This host kind is told 0 whatever the batch holds, so it leaves its transfer loop after
        // one image.
        if (m_host_kind == kHostPhotoshop) {
            pending->Count = 0;
            OnImageEnded();
            m_state = kStateEnabled;
            return TWRC_SUCCESS;
        }
        // Read before OnImageEnded, so the number reported and the next state rest on the same
        // count, whatever that call changes.
        const int count = IsSeparationMode() ? 0 : GetBatchPendingCount();
        pending->Count = static_cast<TW_UINT16>(count);
        if (state < kStateEnabled)
            return Fail(TWCC_SEQERROR);
        OnImageEnded();
        // With 2 left the host stays in the transfer-ready state and fetches the next image
        // without a new notice; with 0 it is back to enabled.
        m_state = count > 0 ? kStateXferReady : kStateEnabled;
        return TWRC_SUCCESS;
    }
    case MSG_RESET:
        if (state != kStateXferReady && state != kStateTransferring)
            return Fail(TWCC_SEQERROR);
        // The result is not looked at: once the state allows a reset, the host is told it
        // succeeded.
        CancelTransfer(FALSE);
        OnImageEnded();
        m_state = kStateEnabled;
        pending->Count = 0;
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 CTwainSource::OnStatus(const Triplet& triplet) {
    if (triplet.msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    auto* status = static_cast<TW_STATUS*>(triplet.data);
    if (status == nullptr)
        return Fail(TWCC_BADVALUE);
    status->ConditionCode = m_condition;
    status->Reserved = 0;
    // Reading uses the code up: a second DAT_STATUS in a row reports TWCC_SUCCESS.
    m_condition = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 CTwainSource::OnCustomTriplet(const Triplet&) {
    return Fail(TWCC_BADPROTOCOL);
}

// From here on, the answers of a device that overrides nothing: no names of its own, no palette,
// no further images in a batch, and windows that can be shown.
BOOL CTwainSource::GetProductName(std::string&) { return 0; }
BOOL CTwainSource::GetManufacturer(std::string&) { return 0; }
TW_UINT32 CTwainSource::GetPreferredBufferSize() { return 65535; }
TW_UINT32 CTwainSource::GetMinBufferSize() { return 65535; }
BOOL CTwainSource::GetPalette(RGBQUAD*) { return 0; }
void CTwainSource::EndSession() {}
void CTwainSource::OnWriteError(int) {}
BOOL CTwainSource::ShowTransferError(int) { return 0; }
int CTwainSource::GetBatchPendingCount() { return 0; }
BOOL CTwainSource::IsSeparationMode() { return 0; }
void CTwainSource::PumpHostQueue() {}
BOOL CTwainSource::CanShowUserInterface() { return 1; }
HWND CTwainSource::GetInterfaceWindow() { return nullptr; }

// One host kind gets 0 whatever SetProgressUiEnabled stored; the stored choice itself is not
// changed.
BOOL CTwainSource::IsProgressUiEnabled() const {
    return m_host_kind == kHostHallit ? 0 : m_progress_ui;
}

// Does nothing here, so a notice raised off the host's thread is lost unless the derived class
// passes it on.
void CTwainSource::PostXferReadyToHostThread() {}

// One notice per image: only an enabled source that is not already
// transferring tells the host; a second notice would make a host start a
// second transfer loop.
void CTwainSource::NotifyXferReady() {
    // Handing over first keeps the state test and the change below on one thread; two threads
    // could otherwise both find the source enabled and both send a notice.
    if (!OnHostThread()) {
        PostXferReadyToHostThread();
        return;
    }
    if (m_state != kStateEnabled)
        return;
    // State and watchdog are set before the send because the host may start its transfer from
    // inside that call.
    m_state = kStateXferReady;
    SetWatchdog(TRUE);
    SendToSourceManager(MSG_XFERREADY);
}

// Unlike the transfer notice, this one goes out on the calling thread and in any state.
void CTwainSource::NotifyCloseDsRequest() {
    SendToSourceManager(MSG_CLOSEDSREQ);
}

void CTwainSource::SendToSourceManager(TW_UINT16 message) {
    if (m_dsm_entry == nullptr)
        return;
    // The source is the origin and the application the destination, the reverse of the triplets a
    // host sends.
    m_dsm_entry(&m_source_identity, &m_application_identity, DG_CONTROL, DAT_NULL, message, nullptr);
}

}  // namespace twain
