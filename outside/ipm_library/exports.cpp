// The separation library as the data source drives it: open and close,
// the size of a scaled image, processing (each byte inverted, so a result
// is told from its source) and nearest-neighbour scaling. Every command is
// recorded. Script section [IpmLibrary] of the stand-ins' ini: OpenResult,
// ProcessResult, ScaleResult, and SizeError, added to the size the size
// query reports so a caller's check of it can be tried.
#include <cstdint>
#include <cstdio>
#include <string>

#include "interfaces/ipm_library.h"
#include "outside/recorder/outside_record.h"

namespace {

constexpr char kSection[] = "IpmLibrary";
// Returned for a null block, a missing argument, an unusable image, an unknown command or an
// exception.
constexpr uint32_t kRefused = 0xFFFF;

// Zero stands for a descriptor with no usable dimensions, and callers test for it.
uint64_t image_bytes(const IpmImageDescriptor& d) {
    if (d.Width <= 0 || d.Height <= 0 || d.BytesPerPixel <= 0)
        return 0;
    // Widened before multiplying: 40000 x 40000 x 3 is 4,800,000,000, which 32 bits cannot hold.
    return static_cast<uint64_t>(d.Width) * static_cast<uint64_t>(d.Height) * static_cast<uint64_t>(d.BytesPerPixel);
}

// The test against zero matters because a bad dimension yields 0 bytes, which would otherwise fit
// in any DataSize.
bool holds_image(const IpmImageDescriptor* d) {
    return d != nullptr && d->Pixels != nullptr && image_bytes(*d) != 0 && image_bytes(*d) <= d->DataSize;
}

std::string text_or_none(const char* text) { return text != nullptr ? text : "(none)"; }

uint32_t open(const IpmCommandBlock& block) {
    const auto* argument = static_cast<const IpmOpenArgument*>(block.Argument);
    if (argument == nullptr) {
        outside::record("ENTRYPOINT 1000 refused");
        return kRefused;
    }
    outside::record("ENTRYPOINT 1000 messages=" + text_or_none(argument->MessageFile) +
                    " modules=" + text_or_none(argument->ModuleFolder));
    return static_cast<uint32_t>(outside::script_int(kSection, "OpenResult", 0));
}

// Fills in the destination's dimensions and size but leaves its Pixels alone, so the caller can
// allocate from the answer.
uint32_t size_query(const IpmCommandBlock& block) {
    auto* argument = static_cast<IpmSizeArgument*>(block.Argument);
    if (argument == nullptr || block.Source == nullptr || block.Destination == nullptr) {
        outside::record("ENTRYPOINT 1001 refused");
        return kRefused;
    }
    const IpmImageDescriptor& source = *block.Source;
    IpmImageDescriptor& destination = *block.Destination;
    destination.BytesPerPixel = source.BytesPerPixel;
    destination.BytesPerPixel2 = source.BytesPerPixel;
    // The cast drops the fraction: a width of 101 at scale 0.5 gives 50.5 and so 50.
    destination.Width = static_cast<int32_t>(static_cast<float>(source.Width) * argument->Scale);
    destination.Height = static_cast<int32_t>(static_cast<float>(source.Height) * argument->Scale);
    destination.DataSize = static_cast<uint32_t>(image_bytes(destination));
    // Only the reported size carries the scripted error; the destination's DataSize keeps the
    // computed one. With 3000 bytes and SizeError=-4 the unsigned sum wraps round to 2996.
    argument->ScaledSize = destination.DataSize + static_cast<uint32_t>(outside::script_int(kSection, "SizeError", 0));
    char line[160];
    std::snprintf(line, sizeof line, "ENTRYPOINT 1001 %dx%dx%d scale=%.3f -> %dx%d size=%u", source.Width,
                  source.Height, source.BytesPerPixel, argument->Scale, destination.Width, destination.Height,
                  argument->ScaledSize);
    outside::record(line);
    return 0;
}

// The destination is judged by its Pixels and DataSize alone, so its width and height need not be
// filled in. It must hold at least as many bytes as the source image takes.
uint32_t process(const IpmCommandBlock& block) {
    const auto* argument = static_cast<const IpmProcessArgument*>(block.Argument);
    if (argument == nullptr || !holds_image(block.Source) || block.Destination == nullptr ||
        block.Destination->Pixels == nullptr || block.Destination->DataSize < image_bytes(*block.Source)) {
        outside::record("ENTRYPOINT 1002 refused");
        return kRefused;
    }
    // Takes 38 bytes whatever they hold, so the field needs no terminating zero but must be that
    // long. The %s below still stops at the first zero among them.
    const std::string description = argument->ScannerDescription != nullptr
                                         ? std::string(argument->ScannerDescription, 38)
                                         : std::string("(none)");
    char line[200];
    std::snprintf(line, sizeof line, "ENTRYPOINT 1002 %dx%dx%d values=%u,%u description=%s", block.Source->Width,
                  block.Source->Height, block.Source->BytesPerPixel, argument->FirstValue, argument->SecondValue,
                  description.c_str());
    outside::record(line);
    // A scripted failure comes after the call is recorded and before a pixel is written, so the
    // destination stays as it was.
    const int result = outside::script_int(kSection, "ProcessResult", 0);
    if (result != 0)
        return static_cast<uint32_t>(result);
    const uint64_t n = image_bytes(*block.Source);
    // Inverts sample by sample without regard to rows or channels: 10 becomes 245, and a second
    // pass would restore the source.
    for (uint64_t i = 0; i < n; ++i)
        block.Destination->Pixels[i] = static_cast<uint8_t>(255 - block.Source->Pixels[i]);
    return 0;
}

// The factor must be present but is only recorded. The real ratio comes from the two descriptors,
// so the caller sets the destination's dimensions and buffer first, and both images need the same
// bytes per pixel.
uint32_t scale(const IpmCommandBlock& block) {
    const auto* factor = static_cast<const float*>(block.Argument);
    if (factor == nullptr || !holds_image(block.Source) || !holds_image(block.Destination) ||
        block.Source->BytesPerPixel != block.Destination->BytesPerPixel) {
        outside::record("ENTRYPOINT 1011 refused");
        return kRefused;
    }
    const IpmImageDescriptor& from = *block.Source;
    const IpmImageDescriptor& to = *block.Destination;
    char line[120];
    std::snprintf(line, sizeof line, "ENTRYPOINT 1011 %dx%d -> %dx%d scale=%.3f", from.Width, from.Height, to.Width,
                  to.Height, *factor);
    outside::record(line);
    const int result = outside::script_int(kSection, "ScaleResult", 0);
    if (result != 0)
        return static_cast<uint32_t>(result);
    const size_t bpp = static_cast<size_t>(to.BytesPerPixel);
    for (int32_t y = 0; y < to.Height; ++y) {
        // Rounds down, which keeps sy below from.Height for every y. Going from 4 rows to 2 picks
        // rows 0 and 2; from 2 to 4 it picks 0, 0, 1, 1. The product is formed in 64 bits so large
        // images do not overflow it.
        const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * from.Height / to.Height);
        for (int32_t x = 0; x < to.Width; ++x) {
            const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * from.Width / to.Width);
            const uint8_t* s = from.Pixels + (static_cast<size_t>(sy) * from.Width + sx) * bpp;
            uint8_t* d = to.Pixels + (static_cast<size_t>(y) * to.Width + x) * bpp;
            for (size_t c = 0; c < bpp; ++c)
                d[c] = s[c];
        }
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) uint32_t ENTRYPOINT(IpmCommandBlock* block) {
    // No exception may cross the C boundary into the caller, so a throw, from a string allocation
    // for instance, turns into a refusal.
    try {
        if (block == nullptr)
            return kRefused;
        switch (block->Command) {
        case 1000: return open(*block);
        case 1001: return size_query(*block);
        case 1002: return process(*block);
        case 1010:
            // Open keeps nothing between calls, so close has nothing to free and only leaves its
            // line.
            outside::record("ENTRYPOINT 1010");
            return 0;
        case 1011: return scale(*block);
        default:
            outside::record("ENTRYPOINT " + std::to_string(block->Command) + " unknown");
            return kRefused;
        }
    } catch (...) {
        return kRefused;
    }
}
