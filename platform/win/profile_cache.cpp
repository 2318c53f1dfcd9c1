#include "platform/win/profile_cache.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win/file_signature.h"
#include "platform/win/system_folder.h"

namespace platform::profile_cache {
namespace {

struct CachedFile {
    ini::IniDocument doc;
    bool valid = false;
    std::string read_path;    // what doc was parsed from
    FileSignature signature;  // of read_path then
    // Changes in doc that are not on disk yet, in order, so they can be
    // applied again when another process rewrites the file meanwhile.
    std::vector<Change> pending;
    std::string write_path;  // where pending goes, settled at the first change
};

bool apply(ini::IniDocument& doc, const Change& change) {
    if (!change.key)
        return doc.erase_section(change.section);
    if (!change.value)
        return doc.erase_key(change.section, *change.key);
    // A value written again is still a change: the key takes the caller's
    // spelling, and a shipped file gets the user's copy.
    doc.set_value(change.section, *change.key, *change.value);
    return true;
}

class Cache {
public:
    // Whatever a crash would not lose is written at a normal exit too.
    ~Cache() { (void)flush(); }

    std::mutex mutex;
    std::map<std::string, CachedFile> files;
    int burst_depth = 0;
    size_t saves = 0;

    // Brings entry up to its file, parsing it again only when the file
    // that answers for path changed; unwritten changes are applied on top.
    // The signature is taken before the parse, so a change that lands
    // during it is seen at the next call. Caller holds the mutex.
    ini::LoadResult refresh(const std::string& path, CachedFile& entry) {
        const std::string read_path = read_side_of(path);
        const FileSignature sig = signature_of(read_path);
        if (entry.valid && entry.read_path == read_path && entry.signature == sig)
            return sig.exists ? ini::LoadResult::Loaded : ini::LoadResult::Missing;
        entry.valid = false;
        const ini::LoadResult result = entry.doc.load(read_path);
        if (result == ini::LoadResult::Failed) {
            entry.doc = ini::IniDocument();
            return result;
        }
        for (const Change& change : entry.pending)
            (void)apply(entry.doc, change);
        entry.read_path = read_path;
        entry.signature = sig;
        entry.valid = true;
        return result;
    }

    // Caller holds the mutex. The document then stands for the file it
    // was saved as; a failed save keeps the changes for the next flush.
    bool save(CachedFile& entry) {
        if (entry.pending.empty())
            return true;
        ++saves;
        if (!entry.doc.save(entry.write_path))
            return false;
        entry.pending.clear();
        entry.read_path = entry.write_path;
        entry.signature = signature_of(entry.write_path);
        entry.valid = entry.signature.exists;
        return true;
    }

    bool flush() {
        std::lock_guard<std::mutex> guard(mutex);
        bool all = true;
        for (auto& file : files)
            all = save(file.second) && all;
        return all;
    }
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

ini::LoadResult read(const std::string& path, const std::function<void(const ini::IniDocument&)>& reader) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.mutex);
    CachedFile& entry = c.files[path];
    const ini::LoadResult result = c.refresh(path, entry);
    reader(entry.doc);
    return result;
}

WriteResult write(const std::string& path, const Change& change) {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.mutex);
    const std::string target = write_side_of(path);
    if (target.empty())
        return WriteResult::NoUserFolder;
    CachedFile& entry = c.files[path];
    if (c.refresh(path, entry) == ini::LoadResult::Failed)
        return WriteResult::Unreadable;
    if (!apply(entry.doc, change))
        return WriteResult::Unchanged;
    entry.pending.push_back(change);
    entry.write_path = target;
    if (c.burst_depth > 0 || c.save(entry))
        return WriteResult::Done;
    // Outside a burst the caller learns of the failure, and the file, left
    // as it was, answers the next read.
    entry.pending.clear();
    entry.valid = false;
    return WriteResult::Unwritable;
}

void begin_burst() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.mutex);
    ++c.burst_depth;
}

void end_burst() {
    Cache& c = cache();
    {
        std::lock_guard<std::mutex> guard(c.mutex);
        if (--c.burst_depth > 0)
            return;
    }
    (void)c.flush();
}

bool flush() { return cache().flush(); }

size_t saves() {
    Cache& c = cache();
    std::lock_guard<std::mutex> guard(c.mutex);
    return c.saves;
}

}  // namespace platform::profile_cache
