// Triplet routing of the source manager: its own triplets, forwarding to open
// sources, and the notices sources send back.
#include "platform/twain/source_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/system_folder.h"

namespace platform::dsm {
namespace {

TW_HANDLE allocate_memory(TW_UINT32 size) { return std::calloc(1, size); }
void free_memory(TW_HANDLE handle) { std::free(handle); }
// A handle is the block's own address, so locking has nothing to do.
TW_MEMREF lock_memory(TW_HANDLE handle) { return handle; }
void unlock_memory(TW_HANDLE) {}

bool is_notice(TW_UINT16 msg) {
    return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK;
}

bool has_product_name(const TW_IDENTITY& identity) {
    return identity.ProductName[0] != '\0';
}

}  // namespace

SourceManager& source_manager() {
    static SourceManager manager;
    return manager;
}

TW_UINT16 SourceManager::entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                               TW_UINT16 msg, TW_MEMREF data) {
    if (origin == nullptr)
        return TWRC_FAILURE;
    if (dg == DG_CONTROL && dat == DAT_NULL)
        return from_source(origin, dest, msg);
    if (dg == DG_CONTROL && dat == DAT_PARENT) {
        if (msg == MSG_OPENDSM)
            return open_manager(origin);
        if (msg == MSG_CLOSEDSM)
            return close_manager(origin);
    }
    Application* app = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        app = find_application(origin->Id);
    }
    if (app == nullptr)
        return TWRC_FAILURE;
    deliver_waiting(*app);
    if (dg == DG_CONTROL && dat == DAT_PARENT)
        return fail(*app, TWCC_BADPROTOCOL);
    if (dest == nullptr) {
        if (dg != DG_CONTROL)
            return fail(*app, TWCC_BADPROTOCOL);
        return manager_triplet(*app, dat, msg, data);
    }
    return source_triplet(*app, dest, dg, dat, msg, data);
}

void SourceManager::note_internal_failure(TW_IDENTITY* origin, TW_UINT16 condition) {
    if (origin == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (Application* app = find_application(origin->Id))
        app->condition = condition;
}

TW_UINT16 SourceManager::open_manager(TW_IDENTITY* origin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (origin->Id != 0 && find_application(origin->Id) != nullptr) {
        find_application(origin->Id)->condition = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    auto app = std::make_unique<Application>();
    origin->Id = m_next_id++;
    origin->SupportedGroups |= DF_DSM2;
    app->identity = *origin;
    app->thread = std::this_thread::get_id();
    m_applications.push_back(std::move(app));
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::close_manager(TW_IDENTITY* origin) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = std::find_if(m_applications.begin(), m_applications.end(),
                                 [&](const auto& app) { return app->identity.Id == origin->Id; });
    if (it == m_applications.end())
        return TWRC_FAILURE;
    // Closing the manager under an open source would unload the library the
    // host still talks to.
    if (!(*it)->sources.empty()) {
        (*it)->condition = TWCC_SEQERROR;
        return TWRC_FAILURE;
    }
    m_applications.erase(it);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::from_source(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 msg) {
    std::unique_lock<std::mutex> lock(m_mutex);
    Application* owner = nullptr;
    OpenSource* source = nullptr;
    for (const auto& app : m_applications) {
        source = find_source_of(*app, origin->Id);
        if (source != nullptr) {
            owner = app.get();
            break;
        }
    }
    if (source == nullptr)
        return TWRC_FAILURE;
    if (!is_notice(msg)) {
        owner->condition = TWCC_BADPROTOCOL;
        return TWRC_FAILURE;
    }
    if (dest != nullptr && dest->Id != owner->identity.Id) {
        owner->condition = TWCC_BADDEST;
        return TWRC_FAILURE;
    }
    const Notice notice{msg, std::this_thread::get_id() == owner->thread};
    const DSMENTRYPROC callback = source->callback != nullptr ? source->callback : owner->callback;
    source->notices.push_back(notice);
    if (callback == nullptr)
        return TWRC_SUCCESS;
    // A host that registered a callback may wait in a loop of its own that
    // never calls in, so the callback runs at once on the sender's thread,
    // after any notice left waiting from before the registration.
    lock.unlock();
    deliver_waiting(*owner);
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::manager_triplet(Application& app, TW_UINT16 dat, TW_UINT16 msg,
                                         TW_MEMREF data) {
    switch (dat) {
    case DAT_IDENTITY:
        return identity_triplet(app, msg, static_cast<TW_IDENTITY*>(data));
    case DAT_STATUS: {
        if (msg != MSG_GET)
            return fail(app, TWCC_BADPROTOCOL);
        auto* status = static_cast<TW_STATUS*>(data);
        if (status == nullptr)
            return fail(app, TWCC_BADVALUE);
        std::lock_guard<std::mutex> lock(m_mutex);
        status->ConditionCode = app.condition;
        status->Reserved = 0;
        app.condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    case DAT_CALLBACK: {
        auto* callback = static_cast<TW_CALLBACK*>(data);
        if (msg != MSG_REGISTER_CALLBACK)
            return fail(app, TWCC_BADPROTOCOL);
        if (callback == nullptr)
            return fail(app, TWCC_BADVALUE);
        std::vector<OpenSource*> told;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            app.callback = reinterpret_cast<DSMENTRYPROC>(callback->CallBackProc);
            for (const auto& source : app.sources)
                told.push_back(source.get());
        }
        for (OpenSource* source : told)
            pass_callback_on(app, *source, callback);
        deliver_waiting(app);
        return TWRC_SUCCESS;
    }
    case DAT_ENTRYPOINT: {
        auto* entry_point = static_cast<TW_ENTRYPOINT*>(data);
        if (msg != MSG_GET)
            return fail(app, TWCC_BADPROTOCOL);
        if (entry_point == nullptr)
            return fail(app, TWCC_BADVALUE);
        entry_point->Size = sizeof(TW_ENTRYPOINT);
        entry_point->DSM_Entry = &DSM_Entry;
        entry_point->DSM_MemAllocate = &allocate_memory;
        entry_point->DSM_MemFree = &free_memory;
        entry_point->DSM_MemLock = &lock_memory;
        entry_point->DSM_MemUnlock = &unlock_memory;
        return TWRC_SUCCESS;
    }
    case kDatNoticeLog: {
        auto* record = static_cast<NoticeLogRecord*>(data);
        if (msg != MSG_GET)
            return fail(app, TWCC_BADPROTOCOL);
        if (record == nullptr)
            return fail(app, TWCC_BADVALUE);
        std::lock_guard<std::mutex> lock(m_mutex);
        *record = app.log;
        return TWRC_SUCCESS;
    }
    default:
        return fail(app, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::identity_triplet(Application& app, TW_UINT16 msg, TW_IDENTITY* identity) {
    if (identity == nullptr)
        return fail(app, TWCC_BADVALUE);
    switch (msg) {
    case MSG_GETFIRST:
        refresh_catalog(app);
        app.cursor = 0;
        if (app.catalog.empty())
            return fail(app, TWCC_NODS);
        return list_next(app, identity);
    case MSG_GETNEXT:
        if (!app.catalog_read)
            return fail(app, TWCC_SEQERROR);
        return list_next(app, identity);
    case MSG_GETDEFAULT:
    case MSG_USERSELECT:  // no chooser window: the default source is the choice
        return get_default(app, identity);
    case MSG_OPENDS:
        return open_source(app, identity);
    case MSG_CLOSEDS:
        return close_source(app, identity);
    default:
        return fail(app, TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::list_next(Application& app, TW_IDENTITY* identity) {
    if (app.cursor >= app.catalog.size())
        return TWRC_ENDOFLIST;
    *identity = app.catalog[app.cursor++].identity;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::get_default(Application& app, TW_IDENTITY* identity) {
    TW_IDENTITY any;
    std::memset(&any, 0, sizeof any);
    CatalogEntry found;
    if (!find_source(app, any, found))
        return fail(app, TWCC_NODS);
    *identity = found.identity;
    return TWRC_SUCCESS;
}

void SourceManager::refresh_catalog(Application& app) {
    app.catalog = read_catalog(platform::GetWindowsDirectory(), &app.identity);
    app.catalog_read = true;
}

bool SourceManager::find_source(Application& app, const TW_IDENTITY& wanted, CatalogEntry& found) {
    const std::string explicit_path = explicit_source_path();
    if (!explicit_path.empty()) {
        if (const auto library = SourceLibrary::load(explicit_path)) {
            CatalogEntry entry{explicit_path, {}};
            if (library->query_identity(&app.identity, entry.identity) &&
                (!has_product_name(wanted) || same_product_name(wanted, entry.identity))) {
                entry.identity.Id = 0;
                found = entry;
                return true;
            }
        }
    }
    refresh_catalog(app);
    for (const CatalogEntry& entry : app.catalog) {
        if (!has_product_name(wanted) || same_product_name(wanted, entry.identity)) {
            found = entry;
            return true;
        }
    }
    return false;
}

bool SourceManager::source_in_use(const std::string& path) {
    for (const auto& app : m_applications)
        for (const auto& source : app->sources)
            if (source->library->path() == path)
                return true;
    return false;
}

TW_UINT16 SourceManager::open_source(Application& app, TW_IDENTITY* identity) {
    CatalogEntry found;
    if (!find_source(app, *identity, found))
        return fail(app, TWCC_NODS);
    // Each source library holds one source object: a second open would take
    // it over from whoever holds it.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (source_in_use(found.path)) {
            app.condition = TWCC_MAXCONNECTIONS;
            return TWRC_FAILURE;
        }
    }
    auto source = std::make_unique<OpenSource>();
    source->library = SourceLibrary::load(found.path);
    if (!source->library || !source->library->query_identity(&app.identity, source->identity))
        return fail(app, TWCC_OPERATIONERROR);
    OpenSource* opening = source.get();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        opening->identity.Id = m_next_id++;
        app.sources.push_back(std::move(source));
    }
    if ((opening->identity.SupportedGroups & DF_DS2) != 0) {
        TW_ENTRYPOINT entry_point;
        std::memset(&entry_point, 0, sizeof entry_point);
        entry_point.Size = sizeof entry_point;
        entry_point.DSM_Entry = &DSM_Entry;
        entry_point.DSM_MemAllocate = &allocate_memory;
        entry_point.DSM_MemFree = &free_memory;
        entry_point.DSM_MemLock = &lock_memory;
        entry_point.DSM_MemUnlock = &unlock_memory;
        opening->library->call(&app.identity, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry_point);
    }
    const TW_UINT16 rc =
        opening->library->call(&app.identity, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &opening->identity);
    if (rc == TWRC_SUCCESS) {
        *identity = opening->identity;
        DSMENTRYPROC host_wide = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            host_wide = app.callback;
        }
        if (host_wide != nullptr) {
            TW_CALLBACK callback{};
            callback.CallBackProc = reinterpret_cast<TW_MEMREF>(host_wide);
            pass_callback_on(app, *opening, &callback);
        }
        return TWRC_SUCCESS;
    }
    // Keep the source's reason before the library goes; a source that gives
    // none still must not make the failure look like success.
    TW_STATUS status{};
    opening->library->call(&app.identity, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    std::unique_ptr<OpenSource> closing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(app.sources.begin(), app.sources.end(),
                                     [&](const auto& s) { return s.get() == opening; });
        closing = std::move(*it);
        app.sources.erase(it);
        app.condition = status.ConditionCode != TWCC_SUCCESS ? status.ConditionCode : TWCC_OPERATIONERROR;
    }
    return TWRC_FAILURE;
}

TW_UINT16 SourceManager::close_source(Application& app, TW_IDENTITY* identity) {
    OpenSource* source = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        source = find_source_of(app, identity->Id);
    }
    if (source == nullptr)
        return fail(app, TWCC_NODS);
    const TW_UINT16 rc =
        source->library->call(&app.identity, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source->identity);
    if (rc != TWRC_SUCCESS)
        return rc;
    std::unique_ptr<OpenSource> closing;  // unloaded outside the lock
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = std::find_if(app.sources.begin(), app.sources.end(),
                                     [&](const auto& s) { return s.get() == source; });
        closing = std::move(*it);
        app.sources.erase(it);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::source_triplet(Application& app, TW_IDENTITY* dest, TW_UINT32 dg,
                                        TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    OpenSource* source = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        source = find_source_of(app, dest->Id);
    }
    if (source == nullptr)
        return fail(app, TWCC_BADDEST);
    if (dg == DG_CONTROL && dat == DAT_CALLBACK && msg == MSG_REGISTER_CALLBACK) {
        auto* callback = static_cast<TW_CALLBACK*>(data);
        if (callback == nullptr)
            return fail(app, TWCC_BADVALUE);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            source->callback = reinterpret_cast<DSMENTRYPROC>(callback->CallBackProc);
        }
        pass_callback_on(app, *source, callback);
        deliver_waiting(app);
        return TWRC_SUCCESS;
    }
    if (dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return process_event(app, *source, dg, static_cast<TW_EVENT*>(data));
    return source->library->call(&app.identity, dg, dat, msg, data);
}

TW_UINT16 SourceManager::process_event(Application& app, OpenSource& source, TW_UINT32 dg,
                                       TW_EVENT* event) {
    if (event == nullptr)
        return fail(app, TWCC_BADVALUE);
    const TW_UINT16 rc = source.library->call(&app.identity, dg, DAT_EVENT, MSG_PROCESSEVENT, event);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (source.notices.empty())
        return rc;
    const Notice notice = source.notices.front();
    source.notices.pop_front();
    event->TWMessage = notice.message;
    record_delivery(app, source.identity.Id, notice, kRouteProcessEvent);
    return TWRC_DSEVENT;
}

// The source learns that its host takes notices by callback, so it can
// plan for a host that never passes events; what it answers changes
// nothing here, since the manager itself calls the callback.
void SourceManager::pass_callback_on(Application& app, OpenSource& source, TW_CALLBACK* callback) {
    (void)source.library->call(&app.identity, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, callback);
}

void SourceManager::deliver_waiting(Application& app) {
    std::vector<Delivery> deliveries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& source : app.sources) {
            const DSMENTRYPROC callback = source->callback != nullptr ? source->callback : app.callback;
            if (callback == nullptr)
                continue;
            for (const Notice& notice : source->notices) {
                record_delivery(app, source->identity.Id, notice, kRouteCallback);
                deliveries.push_back({callback, &source->identity, &app.identity, notice.message});
            }
            source->notices.clear();
        }
    }
    for (const Delivery& d : deliveries)
        d.callback(d.source, d.host, DG_CONTROL, DAT_NULL, d.message, nullptr);
}

void SourceManager::record_delivery(Application& app, TW_UINT32 source_id, const Notice& notice,
                                    NoticeRoute route) {
    app.log.delivered++;
    app.log.source_id = source_id;
    app.log.message = notice.message;
    app.log.route = route;
    app.log.sent_on_host_thread = notice.sent_on_host_thread ? 1 : 0;
    app.log.delivered_on_host_thread = std::this_thread::get_id() == app.thread ? 1 : 0;
}

SourceManager::Application* SourceManager::find_application(TW_UINT32 id) {
    if (id == 0)
        return nullptr;
    for (const auto& app : m_applications)
        if (app->identity.Id == id)
            return app.get();
    return nullptr;
}

SourceManager::OpenSource* SourceManager::find_source_of(Application& app, TW_UINT32 id) {
    if (id == 0)
        return nullptr;
    for (const auto& source : app.sources)
        if (source->identity.Id == id)
            return source.get();
    return nullptr;
}

TW_UINT16 SourceManager::fail(Application& app, TW_UINT16 condition) {
    std::lock_guard<std::mutex> lock(m_mutex);
    app.condition = condition;
    return TWRC_FAILURE;
}

}  // namespace platform::dsm
