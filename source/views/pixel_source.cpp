/*
 * Chooses between an image's own memory and the processed display copy, then locks the chosen
 * block for reading. The constructor publishes pointer and dimensions only once each check has
 * passed, and the destructor releases the lock, so pixels() must not be used after the object is
 * gone.
 */
#include "source/views/pixel_source.h"

#include "platform/win/memory.h"
#include "source/control/control_window_calls.h"
#include "source/control/preview_notify.h"

namespace views {
namespace {

// Equal layouts let a caller use the image's coordinates on either buffer.
bool same_layout(const CImageBuffer& a, const CImageBuffer& b) {
    return a.GetBytesPerLine() == b.GetBytesPerLine() && a.GetLines() == b.GetLines() &&
           a.GetPixelType() == b.GetPixelType();
}

}  // namespace

// The null test comes first because the rest dereferences the image. Three bytes a line guarantee
// a width of at least one pixel.
bool is_renderable(const CImageBuffer* image) {
    return image != nullptr && !image->IsEmpty() && image->GetPixelType() == buffer_file::kRgb &&
           image->GetBytesPerLine() >= 3 && image->GetLines() > 0;
}

PixelSource::PixelSource(const CImageBuffer& image) {
    if (!is_renderable(&image)) return;
    const CImageBuffer* source = &image;
    const CImageBuffer* display = GetDisplayBuffer();
    if (display != nullptr && display != &image && IsDisplayBufferValid() && !control::IsPreviewRunning() &&
        same_layout(*display, image)) {
        source = display;
        m_from_display = true;
    }
    // Widened before multiplying, since a product of two ints could overflow for a large image.
    const size_t needed = static_cast<size_t>(source->GetBytesPerLine()) * static_cast<size_t>(source->GetLines());
    if (platform::GlobalSize(source->GetHandle()) < needed) return;
    m_block = source->GetHandle();
    m_pixels = static_cast<const uint8_t*>(platform::GlobalLock(m_block));
    if (m_pixels == nullptr) {
        // Clearing the handle keeps the destructor from unlocking a block that was never locked.
        m_block = nullptr;
        return;
    }
    // Whole pixels only: 302 bytes a line give 100 pixels, and the two spare bytes count only in
    // the line stride.
    m_width = source->GetBytesPerLine() / 3;
    m_lines = source->GetLines();
    m_bytes_per_line = source->GetBytesPerLine();
}

PixelSource::~PixelSource() {
    if (m_block != nullptr) platform::GlobalUnlock(m_block);
}

}  // namespace views
