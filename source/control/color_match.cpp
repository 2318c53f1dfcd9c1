#include "source/control/color_match.h"

#include <cstring>
#include <string>

#include "interfaces/colour_profile_module.h"
#include "platform/win/library.h"
#include "platform/win/system_folder.h"
#include "source/twain/common/common_helpers.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"

namespace {

enum class Catalogue { Closed, Open, Selected };

// One data source per process, so one module and one catalogue.
struct SharedState {
    int instances = 0;
    bool sixteen_bit_allowed = false;
    HMODULE module = nullptr;
    Catalogue catalogue = Catalogue::Closed;
    uint32_t catalogue_handle = 0;
    int counts[4] = {};  // scanner, monitor, printer, colour space
};

SharedState& shared() {
    static SharedState state;
    return state;
}

bool failed(uint32_t status) { return (status >> 16) != 0; }

// Little-endian fields at their offsets in a command block.
void put16(uint8_t* block, size_t offset, uint32_t value) {
    block[offset] = static_cast<uint8_t>(value);
    block[offset + 1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* block, size_t offset, uint32_t value) {
    put16(block, offset, value & 0xFFFFu);
    put16(block, offset + 2, value >> 16);
}
uint32_t get16(const uint8_t* block, size_t offset) {
    return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8;
}
uint32_t get32(const uint8_t* block, size_t offset) { return get16(block, offset) | get16(block, offset + 2) << 16; }

// Kind 0, 1, 2, 4 to its slot in the counts; -1 for any other kind.
int count_slot(int kind) {
    switch (kind) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        default: return -1;
    }
}

struct PixelLayout {
    uint32_t kind, bytes_per_line, pixels_per_line, lines;
};

// One pixel layout of the transform block, 46 bytes from offset.
void put_layout(uint8_t* block, size_t offset, const PixelLayout& layout, int bytes_per_sample) {
    put16(block, offset + 0, layout.kind);                             // kind
    put16(block, offset + 2, bytes_per_sample == 2 ? 5 : 3);           // sample code
    put16(block, offset + 4, bytes_per_sample == 2 ? 16 : 8);          // bits
    put32(block, offset + 6, layout.bytes_per_line);                   // bytes per line
    put32(block, offset + 10, layout.pixels_per_line);                 // pixels per line
    put32(block, offset + 14, layout.lines);                           // lines
    put32(block, offset + 18, layout.bytes_per_line * layout.lines);   // buffer size
    // The address slot is 32 bits wide and cannot hold ours; the module
    // never reads it, so it stays zero rather than carry half a pointer.
    put32(block, offset + 22, 0);
}

}  // namespace

CColorMatch::CColorMatch() {
    SharedState& state = shared();
    if (state.instances == 0) {
        std::string path = platform::GetWindowsDirectory();
        if (!platform::has_trailing_separator(path))
            path += '\\';
        // Numbers compared one by one: "3.9" is below "3.10", as a version is.
        state.sixteen_bit_allowed = IsFileVersionAtLeast((path + "qcmsp_32.dll").c_str(), "3.10") != 0;
    }
    ++state.instances;
}

CColorMatch::~CColorMatch() {
    SharedState& state = shared();
    if (--state.instances == 0)
        Close();
}

BOOL CColorMatch::LoadModule() {
    SharedState& state = shared();
    if (state.module != nullptr)
        return TRUE;
    // The loader looks in the system folder only, by the module's name.
    state.module = platform::LoadLibraryA(kModuleName);
    return state.module != nullptr ? TRUE : FALSE;
}

BOOL CColorMatch::FreeModule() {
    SharedState& state = shared();
    // An open catalogue holds the profile library; the module lets it go
    // only when told to close, whatever handle it gave.
    if (state.module != nullptr && state.catalogue != Catalogue::Closed) {
        uint8_t block[4] = {};
        put32(block, 0, state.catalogue_handle);  // catalogue handle
        CallCommand(QCM_CLOSE, block);
    }
    if (state.module != nullptr)
        platform::FreeLibrary(state.module);
    state.module = nullptr;
    // A module loaded again starts with its catalogue closed; a state left
    // open here would skip the open and get 0x10000 for every query.
    state.catalogue = Catalogue::Closed;
    state.catalogue_handle = 0;
    return TRUE;
}

BOOL CColorMatch::IsProfileLibraryPresent() {
    // The loader's own lookup tells whether the library is installed; the
    // module loads it itself later, so this reference is given back at once.
    HMODULE library = platform::LoadLibraryA(kProfileLibraryName);
    if (library == nullptr)
        return FALSE;
    platform::FreeLibrary(library);
    return TRUE;
}

BOOL CColorMatch::IsOpen() const { return shared().catalogue != Catalogue::Closed ? TRUE : FALSE; }

bool CColorMatch::is_module_loaded() { return shared().module != nullptr; }

bool CColorMatch::allows_16_bit_samples() { return shared().sixteen_bit_allowed; }

uint32_t CColorMatch::CallCommand(uint16_t command, void* block) {
    HMODULE module = shared().module;
    if (module == nullptr)
        return QCM_NOT_OPEN;
    auto entry = reinterpret_cast<QCM_CommandFn>(platform::GetProcAddress(module, "QCM_Command"));
    if (entry == nullptr)
        return QCM_NOT_OPEN;
    return entry(command, block);
}

BOOL CColorMatch::Open() {
    SharedState& state = shared();
    if (!LoadModule()) {
        ShowWarning(text::kTextMsgMatchNotInitialize);
        return FALSE;
    }
    if (state.catalogue != Catalogue::Closed)
        return TRUE;
    uint8_t open_block[4] = {};
    put32(open_block, 0, state.catalogue_handle);  // catalogue handle
    m_last_status = CallCommand(QCM_OPEN, open_block);
    if (failed(m_last_status)) {
        // No profiles, already open and out of memory say the catalogue
        // cannot be had; only a module that answers nothing is uninitialised.
        ShowWarning((m_last_status & 0xE0000u) != 0 ? text::kTextMsgProfileNotFound
                                                    : text::kTextMsgMatchNotInitialize);
        return FALSE;
    }
    state.catalogue_handle = get32(open_block, 0);
    state.catalogue = Catalogue::Open;
    uint8_t counts[28] = {};
    put16(counts, 0, sizeof counts);  // length
    m_last_status = CallCommand(QCM_COUNTS, counts);
    if (failed(m_last_status)) {
        ShowWarning(text::kTextMsgMatchNotInitialize);
        return FALSE;
    }
    for (int slot = 0; slot < 4; ++slot)
        state.counts[slot] = static_cast<int>(get16(counts, 2 + 2 * slot));  // scanner, monitor, printer, space
    return TRUE;
}

int CColorMatch::GetProfileCount(int kind) const {
    const int slot = count_slot(kind);
    if (!IsOpen() || slot < 0)
        return -1;
    return shared().counts[slot];
}

BOOL CColorMatch::GetProfileInfo(int kind, int index, CProfileInfo& info) {
    if (!IsOpen())
        return FALSE;
    uint8_t reply[CProfileInfo::kReplyBytes] = {};
    put16(reply, 0, CProfileInfo::kReplyBytes);      // length
    put16(reply, 2, static_cast<uint32_t>(kind));    // kind
    put16(reply, 4, static_cast<uint32_t>(index));   // index
    m_last_status = CallCommand(QCM_PROFILE_INFO, reply);
    if (failed(m_last_status))
        return FALSE;
    info.SetReply(reply, sizeof reply);
    info.SetIndex(index);
    return TRUE;
}

BOOL CColorMatch::SelectProfiles(int route, int scanner, int monitor, int printer, int space) {
    if (!IsOpen())
        return FALSE;
    uint8_t block[30] = {};
    put16(block, 0, sizeof block);                     // length
    put16(block, 2, static_cast<uint32_t>(route));     // route
    put16(block, 4, static_cast<uint32_t>(scanner));   // scanner profile
    put16(block, 6, static_cast<uint32_t>(monitor));   // monitor profile
    put16(block, 8, static_cast<uint32_t>(printer));   // printer profile
    put16(block, 10, static_cast<uint32_t>(space));    // colour-space profile
    m_last_status = CallCommand(QCM_SELECT, block);
    if (failed(m_last_status))
        return FALSE;
    shared().catalogue = Catalogue::Selected;
    return TRUE;
}

BOOL CColorMatch::TransformImage(int bytes_per_line, int lines, int source_kind, int target_kind,
                                 int bytes_per_sample, const void* /*source*/, void* /*target*/) {
    if (bytes_per_sample != 1 && !(bytes_per_sample == 2 && allows_16_bit_samples()))
        return FALSE;
    if ((source_kind != 1 && source_kind != 2) || (target_kind != 1 && target_kind != 2 && target_kind != 4))
        return FALSE;
    if (bytes_per_line < 0 || lines < 0)
        return FALSE;
    const uint32_t line_bytes = static_cast<uint32_t>(bytes_per_line);
    const uint32_t pixels = line_bytes / (3u * static_cast<uint32_t>(bytes_per_sample));
    const uint32_t target_line_bytes = target_kind == 4 ? line_bytes / 3u * 4u : line_bytes;
    const uint32_t line_count = static_cast<uint32_t>(lines);
    uint8_t block[118] = {};
    put16(block, 0, sizeof block);  // length
    put_layout(block, 2, {static_cast<uint32_t>(source_kind), line_bytes, pixels, line_count}, bytes_per_sample);
    put_layout(block, 48, {static_cast<uint32_t>(target_kind), target_line_bytes, pixels, line_count},
               bytes_per_sample);
    m_last_status = CallCommand(QCM_TRANSFORM, block);
    return failed(m_last_status) ? FALSE : TRUE;
}

BOOL CColorMatch::Close() {
    SharedState& state = shared();
    if (state.catalogue != Catalogue::Closed && state.catalogue_handle != 0) {
        uint8_t block[4] = {};
        put32(block, 0, state.catalogue_handle);  // catalogue handle
        m_last_status = CallCommand(QCM_CLOSE, block);
        state.catalogue_handle = 0;
    }
    state.catalogue = Catalogue::Closed;
    return TRUE;
}
