/*
 * Copies image pixels line by line and manages the files the turn works on. cut_image takes out a
 * planned rectangle; make_square and cut_oriented stand on either side of an orientation and need
 * the same placement. Pixels are handled as three bytes each. Failure comes back as null or false
 * without a message, which leaves the wording to the caller. A ProofWorkFolder has to outlive the
 * use of its files, since its destructor deletes them.
 */
#include "source/views/proof_images.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/system_folder.h"
#include "source/jobs/image_buffer.h"
#include "source/twain/common/common_helpers.h"

namespace views {

// A create_image link, when set, takes over the allocation, including its result and failure text.
bool ProofMemory::create(CImageBuffer& image, const BufferFileHeader& header, int* failure_text) const {
    if (create_image)
        return create_image(image, header, failure_text);
    return image.Create(header, failure_text);
}

// Without a link every size is granted; the link can only refuse, and the buffer itself is made by
// the caller.
bool ProofMemory::line_buffer(size_t bytes) const { return !line_buffer_available || line_buffer_available(bytes); }

namespace {

// Keeps the resolution and other fields of the given header but replaces the size. The origin
// becomes zero because the new image no longer refers to a place on the bed. Lines are exactly
// three bytes per pixel, without padding.
BufferFileHeader sized_header(const BufferFileHeader& from, int width, int height) {
    BufferFileHeader header = from;
    header.origin_x = 0;
    header.origin_y = 0;
    header.bytes_per_line = width * 3;
    header.lines = height;
    return header;
}

// Lines of source from (x_offset bytes, y_offset lines) into target's lines
// from (target_x bytes, 0), each clipped to both images, through one line
// buffer of the source's width.
bool copy_lines(const CImageBuffer& source, int x_offset, int y_offset, CImageBuffer& target, int target_x,
                const ProofMemory& memory) {
    const int source_bytes = source.GetBytesPerLine();
    if (source_bytes <= 0 || !memory.line_buffer(static_cast<size_t>(source_bytes)))
        return false;
    std::vector<uint8_t> line(static_cast<size_t>(source_bytes), 0);
    const int target_bytes = target.GetBytesPerLine();
    // With 900 source bytes, an offset of 600 and a target of 450, only 300 bytes are copied; the
    // remaining 150 of each row stay white.
    const int count = std::min(source_bytes - x_offset, target_bytes - target_x);
    // No overlap across is not a failure: the target is left as it was created.
    if (count <= 0)
        return true;
    // WriteLine runs on into the next lines, so each row is written whole,
    // white where the source gives nothing, as the new image starts.
    std::vector<uint8_t> row(static_cast<size_t>(target_bytes), 255);
    // Stops at the end of whichever image runs out first; target lines beyond the source are not
    // written at all.
    for (int i = 0; i < target.GetLines() && y_offset + i < source.GetLines(); ++i) {
        if (!source.ReadLine(y_offset + i, line.data(), source_bytes))
            return false;
        // Only these bytes of the row change from line to line, so its white margins last through
        // the whole loop.
        std::memcpy(row.data() + target_x, line.data() + x_offset, static_cast<size_t>(count));
        if (!target.WriteLine(i, row.data(), target_bytes))
            return false;
    }
    return true;
}

void fail(ProofFailure* failure, ProofFailure why) {
    if (failure != nullptr)
        *failure = why;
}

}  // namespace

// Size comes from the cut, the remaining fields from the header, and pixels from the source. The
// failure pointer may be null; otherwise it is reset first, so an old value cannot be taken for
// this call's result.
std::unique_ptr<CImageBuffer> cut_image(const CImageBuffer& source, const BufferFileHeader& header,
                                        const ProofCut& cut, const ProofMemory& memory, ProofFailure* failure) {
    fail(failure, ProofFailure::kNone);
    auto image = std::make_unique<CImageBuffer>();
    const BufferFileHeader sized = sized_header(header, cut.width, cut.height);
    if (cut.width <= 0 || cut.height <= 0 || !memory.create(*image, sized, nullptr)) {
        fail(failure, ProofFailure::kImage);
        return nullptr;
    }
    // A line that cannot be read or written is reported the same way as a refused buffer.
    if (!copy_lines(source, cut.x_offset, cut.y_offset, *image, 0, memory)) {
        fail(failure, ProofFailure::kLineBuffer);
        return nullptr;
    }
    return image;
}

std::unique_ptr<CImageBuffer> make_square(const CImageBuffer& image, const OrientedPlacement& placement,
                                          const ProofMemory& memory) {
    auto square = std::make_unique<CImageBuffer>();
    BufferFileHeader header = sized_header(*image.GetHeader(), placement.side, placement.side);
    // Rows are built as three bytes per pixel, so the square is declared RGB whatever type the
    // image's header carries.
    header.pixel_type = buffer_file::kRgb;
    if (placement.side <= 0 || !memory.create(*square, header, nullptr))
        return nullptr;
    // The square starts white, so only the image's own lines are copied.
    const int lines = image.GetLines();
    const int bytes = image.GetBytesPerLine();
    // Asks for a row of the square's width before the vectors are made, so a refusal ends in null
    // like the other failures.
    if (!memory.line_buffer(static_cast<size_t>(placement.side) * 3))
        return nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(placement.side) * 3, 255);
    std::vector<uint8_t> line(static_cast<size_t>(std::max(bytes, 0)), 0);
    for (int i = 0; i < lines; ++i) {
        if (!image.ReadLine(i, line.data(), bytes))
            return nullptr;
        std::fill(row.begin(), row.end(), 255);
        // Limited to the room right of the margin, so a source line longer than expected cannot
        // run past the row's end.
        std::memcpy(row.data() + placement.square_x * 3, line.data(),
                    static_cast<size_t>(std::min(bytes, (placement.side - placement.square_x) * 3)));
        if (!square->WriteLine(placement.square_y + i, row.data(), static_cast<int>(row.size())))
            return nullptr;
    }
    return square;
}

// Counterpart of make_square, run after the orientation. The header is that of the image before it
// was squared, while width and height are already exchanged for a quarter turn.
std::unique_ptr<CImageBuffer> cut_oriented(const CImageBuffer& square, const BufferFileHeader& header,
                                           const OrientedPlacement& placement, const ProofMemory& memory,
                                           ProofFailure* failure) {
    fail(failure, ProofFailure::kNone);
    auto image = std::make_unique<CImageBuffer>();
    if (placement.width <= 0 || placement.height <= 0 ||
        !memory.create(*image, sized_header(header, placement.width, placement.height), nullptr)) {
        fail(failure, ProofFailure::kImage);
        return nullptr;
    }
    // cut_x counts pixels and copy_lines expects bytes, hence the factor of three; cut_y is in
    // lines and passes unchanged.
    if (!copy_lines(square, placement.cut_x * 3, placement.cut_y, *image, 0, memory)) {
        fail(failure, ProofFailure::kLineBuffer);
        return nullptr;
    }
    return image;
}

std::string proof_work_parent() { return platform::temp_parent_folder(); }

ProofWorkFolder::ProofWorkFolder() {
    std::string pattern = proof_work_parent() + "proof-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with its
    // own terminator.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // If the folder cannot be made, m_path stays empty. file() then returns an empty name,
    // write_work_file rejects it, and remove() and the destructor do nothing.
    if (::mkdtemp(buffer.data()) != nullptr)
        m_path = std::string(buffer.data()) + "/";
}

ProofWorkFolder::~ProofWorkFolder() {
    if (m_path.empty())
        return;
    // Whatever a failed step left is removed with the folder.
    if (DIR* folder = ::opendir(m_path.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlink((m_path + entry->d_name).c_str());
        }
        ::closedir(folder);
    }
    ::rmdir(m_path.c_str());
}

std::string ProofWorkFolder::file(const char* name) const { return m_path.empty() ? std::string() : m_path + name; }

void ProofWorkFolder::remove(const char* name) const {
    if (!m_path.empty())
        ::unlink((m_path + name).c_str());
}

// Writes the encoded header and then the pixels, the form in which the turn gets its input.
// Returns true only for a complete file; after a failed write the partial file is deleted.
bool write_work_file(const CImageBuffer& image, const std::string& path) {
    uint64_t bytes = 0;
    if (path.empty() || image.IsEmpty() || !buffer_file::pixel_bytes(*image.GetHeader(), &bytes))
        return false;
    // The same room a saved image asks for: one and a half times the file.
    const uint64_t need_kb = (bytes + buffer_file::kHeaderSize + 1023) / 1024 * 3 / 2;
    if (GetPathFreeKB(path.c_str()) < need_kb)
        return false;
    // O_NOFOLLOW makes the open fail if the name is a symbolic link, O_CLOEXEC keeps the
    // descriptor out of started programs, and 0600 limits the file to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    uint8_t raw[buffer_file::kHeaderSize];
    buffer_file::encode(*image.GetHeader(), raw);
    bool written = ::write(fd, raw, sizeof raw) == static_cast<ssize_t>(sizeof raw);
    {
        CImageBuffer::Lock lock(image.GetDataHandle());
        const uint8_t* data = lock.data();
        uint64_t done = 0;
        // write may take fewer bytes than offered, so the loop goes on from where it stopped until
        // all are out or a call makes no progress.
        while (written && data != nullptr && done < bytes) {
            const ssize_t n = ::write(fd, data + done, static_cast<size_t>(bytes - done));
            if (n <= 0)
                written = false;
            else
                done += static_cast<uint64_t>(n);
        }
        written = written && data != nullptr;
    }
    // close comes first in the expression so that it runs even after a failed write; its own
    // result counts because some write errors only appear there.
    written = ::close(fd) == 0 && written;
    if (!written)
        ::unlink(path.c_str());
    return written;
}

}  // namespace views
