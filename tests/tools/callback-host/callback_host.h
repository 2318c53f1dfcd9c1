// A TWAIN 2 host as Linux hosts are written: it loads the source manager by
// path, registers DAT_CALLBACK for the source's notices, never sends
// DAT_EVENT/MSG_PROCESSEVENT, and waits on a condition variable, with a
// deadline, for MSG_XFERREADY from the callback. One host per process at a
// time: the callback carries no data to find its host by.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/twain.h"
#include "platform/win/unique_handle.h"
#include "tools/ventora-acquire/acquired_image.h"

namespace callback_host {

// What the host asks for, as ventora-acquire's flags would.
struct ScanRequest {
    TW_UINT16 mechanism = TWSX_MEMORY;
    int dpi = 150;
    double width_mm = 61.0;
    double height_mm = 37.0;
};

class CallbackHost {
public:
    // Loads system_folder + "libtwaindsm.so"; loaded() tells whether it did.
    explicit CallbackHost(const std::string& system_folder);
    // Disables, closes the source and the manager when still open.
    ~CallbackHost();
    CallbackHost(const CallbackHost&) = delete;
    CallbackHost& operator=(const CallbackHost&) = delete;

    bool loaded() const { return m_entry != nullptr; }

    TW_UINT16 open_manager();
    // DAT_IDENTITY GETFIRST/GETNEXT; empty when the manager lists none.
    std::vector<TW_IDENTITY> list_sources();
    // The default source, then the callback registered for it.
    TW_UINT16 open_source();
    // Transfer mechanism, pixel type RGB, both resolutions and the frame.
    TW_UINT16 negotiate(const ScanRequest& request);
    // ICAP_XFERMECH MSG_GETCURRENT.
    TW_UINT16 current_mechanism(TW_UINT16& mechanism);
    TW_UINT16 enable(bool show_ui);
    // True once a MSG_XFERREADY not yet waited for has come, within
    // timeout_ms; the host makes no call meanwhile.
    bool wait_for_xfer_ready(uint64_t timeout_ms);
    // True once MSG_CLOSEDSREQ has come, within timeout_ms.
    bool wait_for_close_request(uint64_t timeout_ms);
    // DAT_IMAGEINFO, then the image by the request's mechanism; false with
    // error set when any step fails.
    bool transfer(const ScanRequest& request, const std::string& file_path, acquire::AcquiredImage& image,
                  std::string& error);
    TW_UINT16 end_transfer(TW_UINT16& pending);
    TW_UINT16 disable();
    TW_UINT16 close_source();
    TW_UINT16 close_manager();

    // DAT_STATUS of the source (or of the manager when none is open).
    TW_UINT16 condition();
    // The notices the callback received, by message.
    int notices(TW_UINT16 message);
    // Of those, the ones the callback received on a thread other than the
    // host's own (the one that made it).
    int notices_off_host_thread();
    const TW_IDENTITY& source() const { return m_source; }

private:
    static TW_UINT16 on_callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                                 TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 set_one(TW_UINT16 capability, TW_UINT16 item_type, TW_UINT32 value);
    bool receive_memory(acquire::AcquiredImage& image, std::string& error);
    bool receive_native(acquire::AcquiredImage& image, std::string& error);
    bool receive_file(const std::string& path, acquire::AcquiredImage& image, std::string& error);

    platform::UniqueDl m_library;
    DSMENTRYPROC m_entry = nullptr;
    TW_IDENTITY m_host{};
    TW_IDENTITY m_source{};
    bool m_manager_open = false;
    bool m_source_open = false;
    bool m_enabled = false;

    std::mutex m_mutex;
    std::condition_variable m_notified;
    std::vector<TW_UINT16> m_notices;
    std::thread::id m_thread = std::this_thread::get_id();
    int m_off_thread = 0;
    size_t m_ready_waited = 0;  // MSG_XFERREADY notices already waited for
};

}  // namespace callback_host
