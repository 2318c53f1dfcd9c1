// Command-line options of ventora-acquire: what to do, and how the image is
// to be negotiated, transferred and stored.
#pragma once

#include <string>

#include "tools/ventora-acquire/batch_options.h"

namespace acquire {

enum class Action { Scan, Identity, Help };
enum class Transfer { Native, Memory, File };
enum class Format { Tiff, Bmp, Jpeg };
enum class Mode { Color, Gray, Lineart };
enum class ShowUi { No, Yes };

struct Options {
    Action action = Action::Scan;
    Transfer transfer = Transfer::Native;
    Format format = Format::Tiff;
    Mode mode = Mode::Color;
    int resolution = 300;  // dots per inch
    std::string out;       // "scan." plus the format's extension unless given
    ShowUi show_ui = ShowUi::No;
    // The frame from the bed's top-left corner, in millimetres; 0 keeps the
    // source's frame.
    double width_mm = 0.0;
    double height_mm = 0.0;
    // How long the source may take to offer its first image.
    int timeout_seconds = 120;
    // With the source's windows: how long they may stay open before the
    // program gives up waiting for the source to ask to be closed.
    int ui_timeout_seconds = 3600;
    BatchOptions batch;
};

struct ParseResult {
    bool ok = false;
    Options options;
    std::string error;  // what was wrong, for the user, when !ok
};

// The highest resolution a TW_FIX32 can carry in its whole part.
inline constexpr int kMaxResolution = 32767;

// Parses argv[1..argc-1]. Flags take their value as the next argument or
// after '=' ("--mode gray", "--mode=gray"). --help anywhere wins.
ParseResult parse_options(int argc, const char* const* argv);

// The --help text, one paragraph per flag.
std::string usage_text();

// The frame of --size: "a4", "letter" or "WxH" in millimetres.
bool parse_size(const std::string& text, double& width_mm, double& height_mm);

// The file extension (without the dot) that a format is written with.
const char* extension_of(Format format);

}  // namespace acquire
