// The separation kit's preset files (".DAT", big-endian): tone levels,
// curves and output levels per scanner model, mode and original. The
// reader only decodes, bounded by the file; ipm_preset.cpp applies a
// preset to a job.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ipm_preset {

// Channels in the file's order: red, green, blue, master.
struct Levels {
    int brightness = 0;
    uint32_t auto_adjust = 0;
    int highlight[4] = {};
    int shadow[4] = {};
    int gamma[4] = {};
};

struct CurvePoint {
    int input;
    int output;
};

struct Tail {
    int out_highlight[5] = {};  // red, green, blue, master, grey
    int out_shadow[5] = {};
};

struct Preset {
    bool current_layout = false;
    bool has_levels = false;   // the header was whole
    Levels levels;
    std::vector<std::vector<CurvePoint>> curves;  // those read whole, in order
    bool has_tail = false;     // the whole file was read: levels, curves and tail
    Tail tail;
};

inline constexpr size_t kCurrentHeader = 128;
inline constexpr size_t kOlderHeader = 124;
inline constexpr int kMaxCurves = 4;
inline constexpr int kMaxPoints = 25;

// Decodes what the bytes hold, stopping at the first part that is damaged
// or runs past the end; what came before stays in the result.
Preset parse(const uint8_t* data, size_t size);

// The preset's file name: model code, mode and original letters, ".DAT".
std::string file_name(const std::string& model_code, int scan_mode, int original);

}  // namespace ipm_preset
