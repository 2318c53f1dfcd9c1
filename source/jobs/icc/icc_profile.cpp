/*
 * Loads an ICC profile from disk into a linked list of tags, with its header in machine order. The
 * constructor opens the path and hands the stream to Read, which swaps the header, walks the tag
 * table and copies each tag's bytes into a node that append_node adds at the tail. A second pass
 * points the description texts into those blocks, so the texts live only as long as the profile
 * object. When Read fails in the constructor the tag count is left at 0, which is what IsValid
 * tests.
 */
#include "source/jobs/icc/icc_profile.h"

#include <cstring>
#include <new>

#include "platform/win/files.h"

namespace {

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

bool read_exact(FILE* file, void* out, size_t n) { return std::fread(out, 1, n, file) == n; }

// A damaged table can point many tags at the same large block; the sum of
// what the tags copy is held to a small multiple of the file, so a small file
// can never make the reader allocate gigabytes.
constexpr uint64_t kCopyFactor = 8;

}  // namespace

// Swaps from both ends towards the middle: 01 02 03 04 becomes 04 03 02 01, and the middle byte of
// an odd n stays put. The reversal is unconditional, so it yields machine order on a little-endian
// host.
void SwapBytes(void* bytes, size_t n) {
    auto* p = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < n / 2; ++i) {
        const uint8_t t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

CIccProfile::CIccProfile(const char* path) : m_path(path ? path : "") {
    if (!path)
        return;
    std::unique_ptr<FILE, FileCloser> file(platform::fopen_path(m_path, "rb"));
    if (!file)
        return;
    if (!Read(file.get()))
        m_tag_count = 0;
}

CIccProfile::~CIccProfile() {
    // Unlinked one by one: a list of many thousand nodes must not recurse.
    std::unique_ptr<IccTagNode> node = std::move(m_tags);
    // The assignment takes next out of the old node before freeing it, so each node dies with an
    // empty next.
    while (node)
        node = std::move(node->next);
}

void CIccProfile::SwapHeader(uint8_t* h) {
    static constexpr size_t kWords[] = {0, 4, 8, 12, 16, 20, 36, 40, 44, 48, 52, 64, 80};
    for (size_t offset : kWords)
        SwapBytes(h + offset, 4);
    for (size_t i = 0; i < 6; ++i)
        SwapBytes(h + 24 + 2 * i, 2);  // date and time
    SwapBytes(h + 56, 8);              // device attributes
    for (size_t i = 0; i < 3; ++i)
        SwapBytes(h + 68 + 4 * i, 4);  // illuminant
}

void CIccProfile::SwapTagEntry(uint8_t* entry) {
    SwapBytes(entry, 4);      // signature
    SwapBytes(entry + 4, 4);  // offset
    SwapBytes(entry + 8, 4);  // size
}

uint32_t CIccProfile::header_u32(size_t offset) const {
    // The last offset accepted is 124, whose four bytes end exactly at the header's end.
    if (!m_header || offset + 4 > icc::kHeaderSize)
        return 0;
    uint32_t v;
    std::memcpy(&v, m_header.get() + offset, 4);
    return v;
}

void CIccProfile::creation_date(uint16_t date[6]) const {
    for (size_t i = 0; i < 6; ++i) {
        date[i] = 0;
        if (m_header)
            std::memcpy(&date[i], m_header.get() + 24 + 2 * i, 2);
    }
}

const IccTagNode* CIccProfile::find_tag(uint32_t signature) const {
    for (const IccTagNode* n = m_tags.get(); n; n = n->next.get())
        if (n->signature == signature)
            return n;
    return nullptr;
}

IccTagNode* CIccProfile::append_node() {
    auto node = std::make_unique<IccTagNode>();
    IccTagNode* raw = node.get();
    if (m_last)
        m_last->next = std::move(node);
    else
        m_tags = std::move(node);
    m_last = raw;
    return raw;
}

bool CIccProfile::Read(FILE* file) {
    if (!file)
        return false;
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    const uint64_t file_size = static_cast<uint64_t>(end);

    try {
        if (!m_header)
            m_header.reset(new uint8_t[icc::kHeaderSize]);
        if (!read_exact(file, m_header.get(), icc::kHeaderSize))
            return false;
        SwapHeader(m_header.get());
        // The swap has to come first, because header_u32 reads machine order and signature()
        // builds its value as a plain number.
        if (header_u32(36) != icc::signature("acsp"))
            return false;

        uint8_t count_bytes[4];
        if (!read_exact(file, count_bytes, 4))
            return false;
        // Both reads succeeded, so the file has at least 132 bytes and the subtraction below
        // cannot wrap. A file of 1000 bytes leaves 868 for the table, which allows 72 entries.
        const uint32_t count = icc::be32(count_bytes);
        // The table itself must lie inside the file.
        if (static_cast<uint64_t>(count) * icc::kTagEntrySize > file_size - (icc::kHeaderSize + 4))
            return false;

        // With a file of 1000 bytes the budget is 8000: eight tags that each span the whole file
        // pass, and a ninth ends the read.
        const uint64_t copy_budget = kCopyFactor * file_size;
        uint64_t copied = 0;
        for (uint32_t i = 0; i < count; ++i) {
            IccTagNode* node = append_node();
            uint8_t entry[icc::kTagEntrySize];
            // The position is worked out anew for each entry, because reading the previous tag's
            // data moved the file pointer away from the table.
            const long entry_at = static_cast<long>(icc::kHeaderSize + 4 + icc::kTagEntrySize * i);
            if (std::fseek(file, entry_at, SEEK_SET) != 0 || !read_exact(file, entry, sizeof entry))
                return false;
            SwapTagEntry(entry);
            uint32_t offset, size;
            std::memcpy(&node->signature, entry, 4);
            std::memcpy(&offset, entry + 4, 4);
            std::memcpy(&size, entry + 8, 4);
            // Offset and size are each below 2^32, so their sum fits 64 bits.
            if (static_cast<uint64_t>(offset) + size > file_size)
                return false;
            copied += size;
            if (copied > copy_budget)
                return false;
            node->size = size;
            node->data.reset(new uint8_t[static_cast<size_t>(size) + 1]);
            node->data[size] = 0;
            if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
                !read_exact(file, node->data.get(), size))
                return false;
        }
        // Set only once all tags are read, since IsValid goes by it. A table of zero entries makes
        // Read return true, yet the profile does not count as valid.
        m_tag_count = count;

        for (const IccTagNode* n = m_tags.get(); n; n = n->next.get()) {
            const char** target = nullptr;
            if (n->signature == icc::signature("desc"))
                target = &m_description;
            else if (n->signature == icc::signature("dmdd"))
                target = &m_model;
            else if (n->signature == icc::signature("dmnd"))
                target = &m_manufacturer;
            // The tag signature chose the target; this tests the type stored in the data itself.
            // Twelve bytes precede the text, the last four of them its character count.
            if (!target || n->size < 12 || icc::be32(n->data.get()) != icc::signature("desc"))
                continue;
            // A character count that claims more than the tag holds marks
            // a damaged tag: its text is not trusted.
            if (icc::be32(n->data.get() + 8) > n->size - 12)
                continue;
            *target = reinterpret_cast<const char*>(n->data.get() + 12);
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
