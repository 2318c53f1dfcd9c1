// The generic TWAIN source: protocol state, identities, condition code and
// the parsing of every triplet. Everything that depends on the device is
// asked of its virtual operations; scanner_source.h answers them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "platform/twain/twain.h"
#include "platform/win/types.h"
#include "source/twain/protocol/host_kind.h"
#include "source/twain/protocol/interface_thread.h"

namespace twain {

class CapabilityOperations;

// One triplet as the dispatcher hands it to its handlers.
struct Triplet {
    TW_IDENTITY* origin;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_MEMREF data;
};

// Protocol state: the TWAIN state minus 3.
enum SourceState : int {
    kStateLoaded = 0,       // TWAIN 3
    kStateOpen = 1,         // TWAIN 4
    kStateEnabled = 2,      // TWAIN 5
    kStateXferReady = 3,    // TWAIN 6
    kStateTransferring = 4, // TWAIN 7
};

class CTwainSource {
public:
    CTwainSource();
    virtual ~CTwainSource();
    CTwainSource(const CTwainSource&) = delete;
    CTwainSource& operator=(const CTwainSource&) = delete;

    TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                       TW_MEMREF data);

    // Device-dependent operations.
    virtual TW_UINT16 OnCustomTriplet(const Triplet& triplet);
    virtual BOOL ProcessEvent(MSG* message) = 0;
    virtual BOOL GetProductName(std::string& name);
    virtual BOOL GetManufacturer(std::string& name);
    virtual BOOL OnOpenDs() = 0;
    virtual BOOL OnEnableDs(BOOL show_ui, TW_HANDLE parent) = 0;
    virtual BOOL OnDisableDs(BOOL show_ui) = 0;
    virtual BOOL OnCloseDs() = 0;
    virtual TW_UINT32 GetPreferredBufferSize();
    virtual TW_UINT32 GetMinBufferSize();
    virtual BOOL GetPalette(RGBQUAD* palette);
    virtual void EndSession();
    virtual BOOL GetPendingCount(int* count) = 0;
    virtual BOOL CancelTransfer(BOOL keep_queue) = 0;
    // The host ended or reset the image being transferred (MSG_ENDXFER,
    // MSG_RESET), whether or not all of it was read.
    virtual void OnImageEnded() {}
    virtual void OnWriteError(int cause);
    virtual void SetWatchdog(BOOL on);
    virtual BOOL ShowTransferError(int cause);
    // The batch's count of transfers not yet finished, reported by MSG_ENDXFER.
    virtual int GetBatchPendingCount();
    // True while the separation hand-off mode is on (MSG_ENDXFER reports 0).
    virtual BOOL IsSeparationMode();
    // What capability negotiation asks of the device (capability_table.cpp).
    virtual CapabilityOperations& GetCapabilityOperations();
    // Lets the source's own queued messages and timers run on the host's
    // thread; called at every triplet, since a host that takes its notices
    // by callback never passes events.
    virtual void PumpHostQueue();
    // Whether windows asked for by ShowUI can be shown to someone (or are
    // wanted headless); when not, MSG_ENABLEDS enables without them.
    virtual BOOL CanShowUserInterface();
    // The window the source's other windows hang from, handed to the
    // interface thread with them; null when there is none.
    virtual HWND GetInterfaceWindow();

    // Image transfers (image_transfer*.cpp).
    virtual BOOL GetImageInfo(int* pixel_type, int* bits_per_sample, int* width, int* length, int* x_dpi,
                              int* y_dpi, int* planar);
    virtual TW_UINT16 ReadStrip(char* buffer, int* bytes, int* x_offset, int* y_offset, int* columns,
                                int* rows, int* bytes_per_row);
    // Native and file transfers of the image the host is owed.
    virtual TW_UINT16 TransferNative(TW_MEMREF data);
    virtual TW_UINT16 TransferFile();

    // A host that unloads the source without closing it: the windows come
    // back to this thread, which must be the one they were made on, and
    // the interface thread ends.
    void EndInterfaceThread();

    // Notices to the source manager.
    void NotifyXferReady();
    void NotifyCloseDsRequest();

    int GetHostKind() const { return m_host_kind; }
    BOOL IsProgressUiEnabled() const;
    void SetProgressUiEnabled(BOOL enabled) { m_progress_ui = enabled; }

    int GetState() const { return m_state.load(); }
    TW_UINT16 GetConditionCode() const { return m_condition; }
    const TW_IDENTITY& GetSourceIdentity() const { return m_source_identity; }
    const TW_IDENTITY& GetApplicationIdentity() const { return m_application_identity; }
    const std::string& GetTransferFileName() const { return m_transfer_file; }
    const std::string& GetDefaultTransferFileName() const { return m_default_transfer_file; }
    bool IsSourceManagerBound() const { return m_dsm_entry != nullptr; }
    void SetTransferFileName(const std::string& name) { m_transfer_file = name; }
    // ICAP_XFERMECH: the TWSX_ mechanism the host chose; native until then.
    static constexpr TW_UINT16 kDefaultTransferMechanism = TWSX_NATIVE;
    TW_UINT16 GetTransferMechanism() const { return m_transfer_mechanism; }
    void SetTransferMechanism(TW_UINT16 mechanism) { m_transfer_mechanism = mechanism; }

    // The watchdog procedure's work, at every tick of its timer.
    void OnWatchdogTick();

protected:
    // Called when a notice is raised off the host's thread: the derived class
    // hands it to the host's thread, which calls NotifyXferReady again there.
    virtual void PostXferReadyToHostThread();
    bool OnHostThread() const { return std::this_thread::get_id() == m_host_thread.load(); }

    void SetCondition(TW_UINT16 code) { m_condition = code; }
    void SetState(int state) { m_state = state; }
    TW_UINT16 Fail(TW_UINT16 condition);

private:
    friend struct SourceTestAccess;

    TW_UINT16 DispatchHere(const Triplet& triplet);
    TW_UINT16 Route(const Triplet& triplet);
    // The interface thread of a callback-only host (interface_dispatch.cpp).
    bool StartsInterfaceThread(const Triplet& triplet);
    void StartInterfaceThread();
    TW_UINT16 CarryToInterfaceThread(const Triplet& triplet);
    // On the interface thread, after each call: once the source is no
    // longer enabled the windows go back and the thread ends.
    void LeaveInterfaceThreadIfDone();
    void GiveWindowsBack();
    void JoinEndedInterfaceThread();
    TW_UINT16 OnIdentity(const Triplet& triplet);
    TW_UINT16 OnUserInterface(const Triplet& triplet);
    TW_UINT16 OnPendingXfers(const Triplet& triplet);
    TW_UINT16 OnStatus(const Triplet& triplet);
    TW_UINT16 OnEvent(const Triplet& triplet);
    TW_UINT16 OnCapability(const Triplet& triplet);
    TW_UINT16 OnImageTriplet(const Triplet& triplet);
    TW_UINT16 OnImageInfo(const Triplet& triplet);
    TW_UINT16 OnImageLayout(const Triplet& triplet);
    TW_UINT16 OnSetupMemXfer(const Triplet& triplet);
    TW_UINT16 OnSetupFileXfer(const Triplet& triplet);
    TW_UINT16 OnPalette8(const Triplet& triplet);
    TW_UINT16 OnImageMemXfer(const Triplet& triplet);
    void SendToSourceManager(TW_UINT16 message);
    void BindSourceManager();

    std::string m_transfer_file;
    std::string m_default_transfer_file;
    TW_UINT16 m_transfer_mechanism = kDefaultTransferMechanism;
    std::atomic<int> m_state{kStateLoaded};
    TW_UINT16 m_condition = TWCC_SUCCESS;
    TW_IDENTITY m_source_identity{};
    TW_IDENTITY m_application_identity{};
    int m_host_kind = kHostOther;
    BOOL m_progress_ui = 1;
    int m_image_info_count = 0;
    UINT_PTR m_watchdog_timer = 0;
    DWORD m_watchdog_start = 0;
    bool m_watchdog_window_seen = false;
    DSMENTRYPROC m_dsm_entry = nullptr;
    HMODULE m_dsm_module = nullptr;
    // Where the windows live: the loading thread, or the interface thread.
    std::atomic<std::thread::id> m_host_thread;
    // The host registered DAT_CALLBACK: it may never pass events.
    bool m_host_takes_callback = false;
    std::unique_ptr<InterfaceThread> m_interface;
    std::thread::id m_caller_thread;  // where the windows go back to
    DWORD m_caller_thread_id = 0;
};

}  // namespace twain
