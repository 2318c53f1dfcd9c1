// The source manager behind DSM_Entry: hosts open it, list and open data
// sources through it, and send their triplets through it; sources send their
// notices back through it. See exports.cpp for the entry point.
//
// A notice reaches a host that registered a callback at once, on the
// sender's thread (the host may be waiting in a loop of its own); the
// registration is passed on to the source. Without a callback the notice
// waits for the next DAT_EVENT MSG_PROCESSEVENT, which returns it as
// TWRC_DSEVENT, or for a registration, which delivers it.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/twain/notice_log.h"
#include "platform/twain/source_catalog.h"
#include "platform/twain/source_library.h"
#include "platform/twain/twain.h"

namespace platform::dsm {

class SourceManager {
public:
    TW_UINT16 entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    // A failure that escaped as an exception; reported as TWCC_LOWMEMORY or
    // TWCC_BUMMER through DAT_STATUS of the calling host.
    void note_internal_failure(TW_IDENTITY* origin, TW_UINT16 condition);

private:
    struct Notice {
        TW_UINT16 message;
        bool sent_on_host_thread;
    };
    struct OpenSource {
        TW_IDENTITY identity;  // Id assigned at MSG_OPENDS
        std::unique_ptr<SourceLibrary> library;
        DSMENTRYPROC callback = nullptr;
        std::deque<Notice> notices;
    };
    struct Application {
        TW_IDENTITY identity;
        std::thread::id thread;
        TW_UINT16 condition = TWCC_SUCCESS;
        DSMENTRYPROC callback = nullptr;
        std::vector<CatalogEntry> catalog;
        bool catalog_read = false;
        size_t cursor = 0;
        std::vector<std::unique_ptr<OpenSource>> sources;
        NoticeLogRecord log{};
    };
    struct Delivery {
        DSMENTRYPROC callback;
        TW_IDENTITY* source;
        TW_IDENTITY* host;
        TW_UINT16 message;
    };

    TW_UINT16 open_manager(TW_IDENTITY* origin);
    TW_UINT16 close_manager(TW_IDENTITY* origin);
    TW_UINT16 from_source(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 msg);
    TW_UINT16 manager_triplet(Application& app, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 source_triplet(Application& app, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                             TW_UINT16 msg, TW_MEMREF data);

    TW_UINT16 identity_triplet(Application& app, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 list_next(Application& app, TW_IDENTITY* identity);
    TW_UINT16 get_default(Application& app, TW_IDENTITY* identity);
    TW_UINT16 open_source(Application& app, TW_IDENTITY* identity);
    TW_UINT16 close_source(Application& app, TW_IDENTITY* identity);
    TW_UINT16 process_event(Application& app, OpenSource& source, TW_UINT32 dg, TW_EVENT* event);

    // Picks the library MSG_OPENDS asks for; false when there is none.
    bool find_source(Application& app, const TW_IDENTITY& wanted, CatalogEntry& found);
    bool source_in_use(const std::string& path);
    void refresh_catalog(Application& app);

    Application* find_application(TW_UINT32 id);
    OpenSource* find_source_of(Application& app, TW_UINT32 id);
    void record_delivery(Application& app, TW_UINT32 source_id, const Notice& notice, NoticeRoute route);
    // Hands waiting notices to the host's callbacks; call without the lock.
    void deliver_waiting(Application& app);
    void pass_callback_on(Application& app, OpenSource& source, TW_CALLBACK* callback);

    TW_UINT16 fail(Application& app, TW_UINT16 condition);

    std::mutex m_mutex;  // guards the tables below; never held across a call out
    std::vector<std::unique_ptr<Application>> m_applications;
    TW_UINT32 m_next_id = 1;
};

SourceManager& source_manager();

}  // namespace platform::dsm
