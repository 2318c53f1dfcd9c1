// The proof's image steps: cutting a rectangle out of an image, the white
// square an orientation turns, the cut of the oriented image out of it, and
// the private folder the raw work files of a turn live in. The proof window
// (wnd_proof.cpp) strings them together; proof_geometry.h holds the sums.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/types.h"
#include "source/jobs/buffer_file.h"
#include "source/views/proof_geometry.h"

class CImageBuffer;

namespace views {

// How the steps get their memory, so that a test can refuse it: an image's
// block (Create, which leaves the message to show in *failure_text) and a
// line buffer of the given bytes.
struct ProofMemory {
    std::function<bool(CImageBuffer& image, const BufferFileHeader& header, int* failure_text)> create_image;
    std::function<bool(size_t bytes)> line_buffer_available;

    bool create(CImageBuffer& image, const BufferFileHeader& header, int* failure_text) const;
    bool line_buffer(size_t bytes) const;
};

// Why a step made no image: no block for the image, no line buffer.
enum class ProofFailure { kNone, kImage, kLineBuffer };

// A new image of the cut's size from source's header (origin 0, 0, the
// source's resolution), white, with the source's lines from the cut's
// offsets copied in; null on failure, with *failure saying which.
std::unique_ptr<CImageBuffer> cut_image(const CImageBuffer& source, const BufferFileHeader& header,
                                        const ProofCut& cut, const ProofMemory& memory, ProofFailure* failure);

// The image in the middle of a white side × side square (place_oriented).
std::unique_ptr<CImageBuffer> make_square(const CImageBuffer& image, const OrientedPlacement& placement,
                                          const ProofMemory& memory);

// The oriented image out of its oriented square, with header's resolution.
std::unique_ptr<CImageBuffer> cut_oriented(const CImageBuffer& square, const BufferFileHeader& header,
                                           const OrientedPlacement& placement, const ProofMemory& memory,
                                           ProofFailure* failure);

// A private folder (mkdtemp, mode 0700) for one proof's work files, removed
// with everything in it when this goes, also after a failure.
class ProofWorkFolder {
public:
    ProofWorkFolder();
    ~ProofWorkFolder();
    ProofWorkFolder(const ProofWorkFolder&) = delete;
    ProofWorkFolder& operator=(const ProofWorkFolder&) = delete;

    bool exists() const { return !m_path.empty(); }
    // name inside the folder; empty when there is no folder.
    std::string file(const char* name) const;
    // Removes one work file at once, as soon as it has served.
    void remove(const char* name) const;

private:
    std::string m_path;
};

// The work files' names.
inline constexpr char kProofCutFile[] = "alibuda.tmp";
inline constexpr char kProofTurnedFile[] = "nelotmp.tmp";
inline constexpr char kProofEngineFile[] = "nelotmp.tif";

// The image as a raw image file at path, made anew (never through a link)
// and only when the disk has room for it; false otherwise.
bool write_work_file(const CImageBuffer& image, const std::string& path);

// Where the work folders are made; tests look there for leftovers.
std::string proof_work_parent();

}  // namespace views
