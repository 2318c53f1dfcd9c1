// Free rotation of a headerless raw image by any angle: the mapping of each
// target pixel into the source, bilinear sampling, and two drivers over one
// pixel kernel, file to file in bands through a cache of source lines, and
// memory to memory. rotate_scan.cpp decides which one a scanned frame takes.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace imaging {

// The rotation of one image: source extent, the angle's cosine and sine,
// and the centre the source plane turns about.
struct RotationFrame {
    int source_width = 0;
    int source_height = 0;
    double cosine = 1.0;
    double sine = 0.0;
    double centre_x = 0.0;
    double centre_y = 0.0;
};

struct SourcePoint {
    int x;
    int y;
};

// The source pixel at or left of and above a point, and how far into the
// next pixel the point lies.
struct SourceSample {
    int x;
    int y;
    double fraction_x;
    double fraction_y;
};

// Any angle in degrees; quarter and half turns use exact sines.
RotationFrame SetRotation(int source_width, int source_height, double angle_degrees);
SourcePoint MapPointNearest(const RotationFrame& frame, int x, int y);
SourceSample MapPointBilinear(const RotationFrame& frame, int x, int y);

// The target frame sits centred in the source plane: target coordinate v
// is plane coordinate TargetToPlane(v, TargetOffset(source, target)).
int TargetOffset(int source_extent, int target_extent);
int TargetToPlane(int v, int offset);

struct RasterSize {
    int width;
    int height;
};

// Pixels of whole bytes; 16-bit samples are native unsigned values and are
// blended as such, never byte by byte.
struct PixelLayout {
    int bytes_per_pixel;
    int bits_per_sample;  // 8 or 16; 1-bit images are not rotated
};

inline constexpr int kMaxRotationExtent = 1 << 24;

// 8-bit RGB rotates on kernels built for the widest vector instructions the
// processor has. Tests turn that off to hold the baseline kernels against
// the same bytes; true restores it.
void allow_wide_rotation_kernels_for_tests(bool allow);

// Tests cut the file rotation into smaller bands: the bands are planned as
// if bytes were the size of the source image. 0 restores the plan.
void set_rotation_band_budget_for_tests(uint64_t bytes);

// Rotates the raw file at source_path (source.height lines of source.width
// pixels) into a target.width x target.height file at target_path, which
// then replaces the source. On any failure the source is left as it was and
// no target remains: kFileIo for a file error, kNoMemory for a full disk or
// too little memory, kUnsupportedMode for 1-bit pixels, kNoCompletion when
// stop was found set (it is cleared), kBadArgument for an impossible size.
[[nodiscard]] int32_t RotateFileBanded(const std::string& source_path, const std::string& target_path,
                                       RasterSize source, RasterSize target, double angle_degrees,
                                       PixelLayout layout, std::atomic<bool>& stop);

// The same rotation between two unpadded areas of memory. Points on the
// last row or column, or less than a pixel outside the first, blend with
// the pixels one further in rather than taking the nearest pixel.
void RotateInMemory(const uint8_t* source, RasterSize source_size, uint8_t* target,
                    RasterSize target_size, double angle_degrees, PixelLayout layout);

}  // namespace imaging
