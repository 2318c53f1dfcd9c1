/*
 * Answers commands on one catalogue shared by the whole process, which goes from Closed to Open to
 * Selected and back to Closed. run_command picks the handler; opening loads the library and fills
 * the counts, against which later commands check their indexes. Information and counts need an
 * open catalogue, and a transform needs a successful selection before it. Requests and replies
 * share the caller's block, whose first two bytes hold its length; where a reply or request has a
 * different size, QCM_FLAG_CUT is added to the answer.
 */
#include "support/colorprofile/profile_catalogue.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "interfaces/colour_profile_module.h"
#include "interfaces/icc_profile_library.h"
#include "platform/win/files.h"
#include "platform/win/library.h"
#include "platform/win/memory.h"
#include "platform/win/paths.h"
#include "platform/win/system_folder.h"
#include "platform/win/unique_handle.h"
#include "support/colorprofile/colour_space_codes.h"
#include "support/colorprofile/profile_folder.h"

namespace colorprofile {
namespace {

// Both arrays use the slot order scanner, monitor, printer, space. The counts, the tables, the
// routes and the index list in select_profiles rely on the same order, so a change must be made in
// all of them.
constexpr uint32_t kClasses[4] = {0x73636E72u /* scnr */, 0x6D6E7472u /* mntr */,
                                  0x70727472u /* prtr */, 0x73706163u /* spac */};
constexpr uint32_t kKindCodes[4] = {QCM_KIND_SCANNER, QCM_KIND_MONITOR, QCM_KIND_PRINTER, QCM_KIND_SPACE};

// A zero-filled moveable block, locked while held.
class WorkTable {
public:
    ~WorkTable() { release(); }
    bool reserve(size_t bytes) {
        release();
        // A moveable block of zero bytes has no memory to lock, so an empty request is raised to 4
        // bytes.
        m_block.reset(platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes == 0 ? 4 : bytes));
        if (!m_block.valid())
            return false;
        m_data = platform::GlobalLock(m_block.get());
        return m_data != nullptr;
    }
    void release() {
        m_block.reset();
        m_data = nullptr;
    }

private:
    platform::UniqueGlobal m_block;
    void* m_data = nullptr;
};

enum class State { Closed, Open, Selected };

// The three entry pointers are valid only while the library is loaded, so close() clears them
// together with it.
struct Catalogue {
    State state = State::Closed;
    std::string pattern;
    uint16_t counts[4] = {0, 0, 0, 0};
    WorkTable tables[4];
    WorkTable route_slots;
    HMODULE library = nullptr;
    QVIProfileSearchFn search = nullptr;
    QVIGetTagByIdFn get_tag = nullptr;
    QVIGetProfileHeaderFn get_header = nullptr;
    QcmProfileInfoReply last{};

    // Works from any state, including a half-finished open, which is how open_catalogue backs out
    // of its failures.
    void close() {
        for (WorkTable& t : tables)
            t.release();
        route_slots.release();
        pattern.clear();
        if (library)
            platform::FreeLibrary(library);
        library = nullptr;
        search = nullptr;
        get_tag = nullptr;
        get_header = nullptr;
        std::fill(std::begin(counts), std::end(counts), uint16_t{0});
        state = State::Closed;
    }
};

Catalogue& catalogue() {
    static Catalogue c;
    return c;
}

// The length is copied out bytewise, so the block need not be aligned, but it must hold at least
// two bytes.
uint16_t block_length(const void* block) {
    uint16_t length;
    std::memcpy(&length, block, 2);
    return length;
}

// The caller's block, as far as it reaches, into a zeroed record.
template <typename T>
T read_block(const void* block) {
    T record;
    std::memset(&record, 0, sizeof record);
    // A short block leaves the remaining fields 0; the min keeps a longer one from running past
    // the record.
    std::memcpy(&record, block, std::min<size_t>(block_length(block), sizeof record));
    return record;
}

// The reply cut to the caller's length; the flag tells that they differ.
template <typename T>
uint32_t copy_reply(void* block, const T& reply) {
    // The length must be read first, because the copy overwrites the two bytes that hold it.
    const uint16_t length = block_length(block);
    std::memcpy(block, &reply, std::min<size_t>(length, sizeof reply));
    return length == sizeof reply ? 0u : QCM_FLAG_CUT;
}

int kind_slot(uint32_t kind) {
    for (int i = 0; i < 4; ++i)
        if (kKindCodes[i] == kind)
            return i;
    return -1;
}

// Returns 0 both for a folder without matches and for a search that cannot start; open_catalogue
// treats the two alike.
size_t count_profile_files(const std::string& pattern) {
    WIN32_FIND_DATAA data;
    HANDLE find = platform::FindFirstFileA(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    size_t count = 0;
    do
        ++count;
    while (platform::FindNextFileA(find, &data));
    platform::FindClose(find);
    return count;
}

uint32_t open_catalogue(Catalogue& c, void* block) {
    // A selected catalogue counts as open too, so the caller must close it before opening again.
    if (c.state != State::Closed)
        return QCM_ALREADY_OPEN;
    const std::string path = platform::GetWindowsDirectory() + "\\QVICCProfiles.dll";
    c.library = platform::LoadLibraryA(platform::file_name_of(path).c_str());
    if (c.library) {
        c.search = reinterpret_cast<QVIProfileSearchFn>(platform::GetProcAddress(c.library, "QVIProfileSearch"));
        c.get_tag = reinterpret_cast<QVIGetTagByIdFn>(platform::GetProcAddress(c.library, "QVIGetTagById"));
        c.get_header =
            reinterpret_cast<QVIGetProfileHeaderFn>(platform::GetProcAddress(c.library, "QVIGetProfileHeader"));
    }
    // Without the library or one of its entries there is nothing to ask:
    // the catalogue stays closed rather than call through a null entry.
    if (!c.library || !c.search || !c.get_tag || !c.get_header) {
        c.close();
        return QCM_NOT_OPEN;
    }
    c.pattern = profile_pattern();
    const size_t files = count_profile_files(c.pattern);
    if (files == 0) {
        c.close();
        return QCM_NO_PROFILES;
    }
    for (int i = 0; i < 4; ++i) {
        c.counts[i] = 0;
        // Each table gets 4 bytes for every file found, enough for the case that all files belong
        // to one class.
        if (!c.tables[i].reserve(4 * files)) {
            c.close();
            return QCM_NO_MEMORY;
        }
        uint8_t result[4] = {0, 0, 0, 0};
        c.search(kClasses[i], result);
        // Only the first two of the four result bytes become the count: on a little-endian machine
        // 2C 01 00 00 gives 300.
        std::memcpy(&c.counts[i], result, 2);
    }
    const uint32_t handle = 0;
    std::memcpy(block, &handle, 4);  // catalogue handle
    // The state changes last, so a failed open leaves the catalogue Closed.
    c.state = State::Open;
    return QCM_DONE;
}

uint32_t profile_counts(Catalogue& c, void* block) {
    if (c.state == State::Closed)
        return QCM_NOT_OPEN;
    QcmProfileCounts reply{};
    reply.length = sizeof reply;
    reply.scanner = c.counts[0];
    reply.monitor = c.counts[1];
    reply.printer = c.counts[2];
    reply.space = c.counts[3];
    uint32_t answer = copy_reply(block, reply);
    // Set only when there are space profiles and no device profiles at all; with all four counts
    // at 0 the flag stays off. It can come together with the cut flag.
    if (c.counts[0] == 0 && c.counts[1] == 0 && c.counts[2] == 0 && c.counts[3] != 0)
        answer |= QCM_FLAG_SPACES_ONLY;
    return answer;
}

// Fills out with exactly 256 bytes, so out must be that large. The buffer starts zeroed, so a tag
// for which the library writes nothing comes back as an empty string.
void tag_text(Catalogue& c, uint32_t kind, uint32_t index, const char (&tag)[5], char* out) {
    const uint32_t signature = static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) << 24 |
                               static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 8 |
                               static_cast<uint8_t>(tag[3]);
    char text[256] = {};
    c.get_tag(kind, index, signature, text);
    text[255] = '\0';
    std::memcpy(out, text, sizeof text);
}

// A bad kind or index still sends a reply, with the request's kind and index filled in and the
// text fields empty, so the caller's block is overwritten either way.
uint32_t profile_information(Catalogue& c, void* block) {
    if (c.state == State::Closed)
        return QCM_NOT_OPEN;
    const QcmProfileInfoRequest request = read_block<QcmProfileInfoRequest>(block);
    QcmProfileInfoReply reply{};
    reply.length = sizeof reply;
    reply.kind = request.kind;
    reply.index = request.index;
    uint32_t answer = QCM_DONE;
    const int slot = kind_slot(request.kind);
    if (slot < 0)
        answer = QCM_BAD_KIND;
    else if (request.index >= c.counts[slot])
        answer = QCM_BAD_INDEX;
    if (answer == QCM_DONE) {
        const uint32_t kind = request.kind;
        const uint32_t index = request.index;
        tag_text(c, kind, index, "dmnd", reply.manufacturer);
        tag_text(c, kind, index, "dmdd", reply.model);
        tag_text(c, kind, index, "K007", reply.setting);
        tag_text(c, kind, index, "desc", reply.description);
        uint16_t date[6] = {};
        // If the library leaves these at 0, both spaces are reported as 999, since 0 is not in the
        // code table.
        uint32_t space = 0, pcs = 0;
        c.get_header(kind, index, date, &space, &pcs);
        std::memcpy(reply.date, date, sizeof date);
        reply.colour_space = colour_space_code(space);
        reply.connection_space = colour_space_code(pcs);
        char flag[256];
        tag_text(c, kind, index, "K018", flag);
        // Only the exact text "1" gives 1; other text, or none, gives 2.
        reply.k018 = std::strcmp(flag, "1") == 0 ? 1 : 2;
        tag_text(c, kind, index, "K021", flag);
        reply.k021 = std::strcmp(flag, "1") == 0 ? 1 : 2;
        reply.zero1050 = 0;
        reply.zero1054 = 0;
        reply.flags = 0x300;
        c.last = reply;
    }
    return answer | copy_reply(block, reply);
}

// A kind here is a slot number into the counts, not a QCM_KIND code.
struct Route {
    int kinds[3];  // slots validated in order; -1 ends
    int slots;     // working list size
};

// Route 2 checks scanner, monitor and printer and needs a list of 3; route 3 checks scanner and
// space. Routes 4 and 7 check one profile and need no list.
constexpr Route kRoutes[8] = {
    {{0, 1, -1}, 2}, {{0, 2, -1}, 2}, {{0, 1, 2}, 3}, {{0, 3, -1}, 2},
    {{0, -1, -1}, 0}, {{1, 2, -1}, 2}, {{1, 3, -1}, 2}, {{1, -1, -1}, 0},
};

// A refused request leaves the state alone, so an earlier selection stays in force.
uint32_t select_profiles(Catalogue& c, void* block) {
    if (c.state == State::Closed)
        return QCM_NOT_OPEN;
    const QcmSelectRequest request = read_block<QcmSelectRequest>(block);
    const uint32_t cut = request.length == sizeof request ? 0u : QCM_FLAG_CUT;
    // Keeps the route within the eight rows of kRoutes.
    if (request.route > 7)
        return QCM_BAD_KIND | cut;
    const Route& route = kRoutes[request.route];
    const uint16_t indexes[4] = {request.scanner, request.monitor, request.printer, request.space};
    for (int k : route.kinds) {
        if (k < 0)
            break;
        if (indexes[k] >= c.counts[k])
            return QCM_BAD_INDEX | cut;
    }
    if (route.slots > 0) {
        // The list is reserved and given back at once, so this step only finds out whether the
        // memory can be had: 8 bytes for two slots, 12 for three.
        if (!c.route_slots.reserve(4 * static_cast<size_t>(route.slots)))
            return QCM_NO_MEMORY | cut;
        c.route_slots.release();
    }
    // Nothing builds a route here; a valid request is taken as selected,
    // and the transform command then reports that it has no transform.
    c.state = State::Selected;
    return QCM_DONE | cut;
}

uint32_t set_up_transform(Catalogue& c, void* block) {
    const uint16_t length = block_length(block);
    // The size is cleared before the state is checked, so a refused caller finds 0 there and no
    // stale value. The length test makes sure the block reaches that far.
    if (length >= offsetof(QcmTransformBlock, target_size) + 4)
        std::memset(static_cast<uint8_t*>(block) + offsetof(QcmTransformBlock, target_size), 0, 4);
    if (c.state != State::Selected)
        return QCM_NOT_OPEN;
    QcmTransformBlock request = read_block<QcmTransformBlock>(block);
    for (const QcmPixelLayout* layout : {&request.source, &request.target})
        if (static_cast<uint64_t>(layout->buffer_size) <
            static_cast<uint64_t>(layout->lines) * layout->bytes_per_line)
            return QCM_BUFFER_TOO_SMALL;
    request.length = sizeof request;
    request.target_size = request.target.lines * request.target.bytes_per_line;
    // The block goes back with the needed target size although the answer is QCM_NOT_OPEN, so
    // callers can still read the size.
    return QCM_NOT_OPEN | copy_reply(block, request);
}

}  // namespace

uint32_t run_command(uint32_t command, void* block) {
    Catalogue& c = catalogue();
    // Only the low 16 bits choose the command; the upper ones are ignored. Commands that need a
    // block answer QCM_UNKNOWN_COMMAND when it is null, while a query accepts null.
    switch (command & 0xFFFFu) {
    case QCM_QUERY:
        if (block)
            *static_cast<uint8_t*>(block) = 1;
        return QCM_DONE;
    case QCM_OPEN:
        return block ? open_catalogue(c, block) : QCM_UNKNOWN_COMMAND;
    case QCM_COUNTS:
        return block ? profile_counts(c, block) : QCM_UNKNOWN_COMMAND;
    case QCM_PROFILE_INFO:
        return block ? profile_information(c, block) : QCM_UNKNOWN_COMMAND;
    case QCM_SELECT:
        return block ? select_profiles(c, block) : QCM_UNKNOWN_COMMAND;
    case QCM_TRANSFORM:
        return block ? set_up_transform(c, block) : QCM_UNKNOWN_COMMAND;
    case QCM_CLOSE:
        c.close();
        return QCM_DONE;
    case QCM_VERSION:
        return QCM_REFUSED;
    default:
        return QCM_UNKNOWN_COMMAND;
    }
}

void reset_catalogue_for_tests() { catalogue().close(); }

}  // namespace colorprofile
