// Parsing ventora-acquire's command line into Options.
#include "tools/ventora-acquire/options.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace acquire {
namespace {

template <typename Value>
struct Choice {
    const char* name;
    Value value;
};

constexpr Choice<Transfer> kTransfers[] = {
    {"native", Transfer::Native}, {"memory", Transfer::Memory}, {"file", Transfer::File}};
constexpr Choice<Format> kFormats[] = {{"tiff", Format::Tiff}, {"bmp", Format::Bmp}, {"jpeg", Format::Jpeg}};
constexpr Choice<Mode> kModes[] = {{"color", Mode::Color}, {"gray", Mode::Gray}, {"lineart", Mode::Lineart}};

template <typename Value, size_t N>
std::optional<Value> pick(const Choice<Value> (&choices)[N], const std::string& text) {
    for (const auto& choice : choices)
        if (text == choice.name)
            return choice.value;
    return std::nullopt;
}

template <typename Value, size_t N>
std::string names_of(const Choice<Value> (&choices)[N]) {
    std::string names;
    for (const auto& choice : choices) {
        if (!names.empty())
            names += ", ";
        names += choice.name;
    }
    return names;
}

std::optional<int> parse_resolution(const std::string& text) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > kMaxResolution)
        return std::nullopt;
    return static_cast<int>(value);
}

// The format a file name's extension names, ignoring case; fallback for
// any other name.
Format format_of_path(const std::string& path, Format fallback) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && slash > dot))
        return fallback;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "tif" || extension == "tiff")
        return Format::Tiff;
    if (extension == "bmp")
        return Format::Bmp;
    if (extension == "jpg" || extension == "jpeg")
        return Format::Jpeg;
    return fallback;
}

ParseResult failure(std::string error) {
    ParseResult result;
    result.error = std::move(error);
    return result;
}

bool takes_value(const std::string& flag) {
    return flag == "--transfer" || flag == "--format" || flag == "--mode" || flag == "--resolution" ||
           flag == "--out" || flag == "--size" || flag == "--timeout" || flag == "--ui-timeout" ||
           is_batch_flag(flag);
}

}  // namespace

ParseResult parse_options(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            ParseResult result;
            result.ok = true;
            result.options.action = Action::Help;
            return result;
        }

    Options options;
    bool out_given = false;
    bool format_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        std::optional<std::string> value;
        const size_t equals = flag.find('=');
        if (flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.erase(equals);
        }
        if (flag == "--identity" || flag == "--show-ui") {
            if (value)
                return failure(flag + " takes no value");
            if (flag == "--identity")
                options.action = Action::Identity;
            else
                options.show_ui = ShowUi::Yes;
            continue;
        }
        if (!takes_value(flag))
            return failure("unknown argument \"" + flag + "\"");
        if (!value) {
            if (i + 1 >= argc)
                return failure(flag + " needs a value");
            value = argv[++i];
        }
        if (is_batch_flag(flag)) {
            std::string error;
            if (!parse_batch_flag(flag, *value, options.batch, error))
                return failure(error);
        } else if (flag == "--transfer") {
            const auto transfer = pick(kTransfers, *value);
            if (!transfer)
                return failure("--transfer must be one of " + names_of(kTransfers) + ", not \"" + *value + "\"");
            options.transfer = *transfer;
        } else if (flag == "--format") {
            const auto format = pick(kFormats, *value);
            if (!format)
                return failure("--format must be one of " + names_of(kFormats) + ", not \"" + *value + "\"");
            options.format = *format;
            format_given = true;
        } else if (flag == "--mode") {
            const auto mode = pick(kModes, *value);
            if (!mode)
                return failure("--mode must be one of " + names_of(kModes) + ", not \"" + *value + "\"");
            options.mode = *mode;
        } else if (flag == "--resolution") {
            const auto resolution = parse_resolution(*value);
            if (!resolution)
                return failure("--resolution must be a whole number of dots per inch from 1 to " +
                               std::to_string(kMaxResolution) + ", not \"" + *value + "\"");
            options.resolution = *resolution;
        } else if (flag == "--timeout") {
            const auto seconds = parse_resolution(*value);
            if (!seconds || *seconds > 3600)
                return failure("--timeout must be a whole number of seconds from 1 to 3600, not \"" + *value + "\"");
            options.timeout_seconds = *seconds;
        } else if (flag == "--ui-timeout") {
            const auto seconds = parse_resolution(*value);
            if (!seconds)
                return failure("--ui-timeout must be a whole number of seconds from 1 to " +
                               std::to_string(kMaxResolution) + ", not \"" + *value + "\"");
            options.ui_timeout_seconds = *seconds;
        } else if (flag == "--size") {
            if (!parse_size(*value, options.width_mm, options.height_mm))
                return failure("--size must be a4, letter or WIDTHxHEIGHT in millimetres, not \"" + *value + "\"");
        } else {
            if (value->empty())
                return failure("--out needs a file name");
            options.out = *value;
            out_given = true;
        }
    }
    std::string batch_error;
    if (!check_batch(options.batch, batch_error))
        return failure(batch_error);
    if (!out_given)
        options.out = std::string("scan.") + extension_of(options.format);
    else if (!format_given)
        options.format = format_of_path(options.out, options.format);
    ParseResult result;
    result.ok = true;
    result.options = options;
    return result;
}

bool parse_size(const std::string& text, double& width_mm, double& height_mm) {
    if (text == "a4") {
        width_mm = 210.0;
        height_mm = 297.0;
        return true;
    }
    if (text == "letter") {
        width_mm = 215.9;
        height_mm = 279.4;
        return true;
    }
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size())
        return false;
    char* end = nullptr;
    const std::string width_text = text.substr(0, x);
    const std::string height_text = text.substr(x + 1);
    const double width = std::strtod(width_text.c_str(), &end);
    if (*end != '\0' || !(width > 0.0) || width > 10000.0)
        return false;
    const double height = std::strtod(height_text.c_str(), &end);
    if (*end != '\0' || !(height > 0.0) || height > 10000.0)
        return false;
    width_mm = width;
    height_mm = height;
    return true;
}

const char* extension_of(Format format) {
    switch (format) {
    case Format::Bmp:
        return "bmp";
    case Format::Jpeg:
        return "jpg";
    case Format::Tiff:
        break;
    }
    return "tiff";
}

std::string usage_text() {
    return "Usage: ventora-acquire [options]\n"
           "\n"
           "Acquires an image from the default TWAIN data source through the source\n"
           "manager libtwaindsm.so next to this program. Every run first lists the\n"
           "data sources the manager finds.\n"
           "\n"
           "Options:\n"
           "  --identity            Print the default source's identity (manufacturer,\n"
           "                        family, product name, version, protocol and data\n"
           "                        groups) without opening the source, then exit.\n"
           "  --transfer MECHANISM  How the source hands over the image: native (one\n"
           "                        bitmap in memory), memory (strips into buffers) or\n"
           "                        file (the source writes the file). Default: native.\n"
           "  --format FORMAT       Image file format: tiff, bmp or jpeg. Default: the\n"
           "                        extension of --out, else tiff.\n"
           "  --mode MODE           Pixel type: color, gray or lineart (black and white).\n"
           "                        Default: color.\n"
           "  --resolution DPI      Scan resolution in dots per inch, 1 to 32767.\n"
           "                        Default: 300.\n"
           "  --size SIZE           The frame from the bed's top-left corner: a4,\n"
           "                        letter, or WIDTHxHEIGHT in millimetres (210x297).\n"
           "                        Default: the source's own frame.\n"
           "  --out FILE            The image file to write; several images become\n"
           "                        FILE-1, FILE-2 and so on. Default: scan.tiff,\n"
           "                        scan.bmp or scan.jpg after the format.\n"
           "  --timeout SECONDS     How long the source may take to offer its first\n"
           "                        image, 1 to 3600. Default: 120.\n"
           "  --show-ui             Show the source's own user interface instead of\n"
           "                        scanning at once with the settings above; every\n"
           "                        image scanned from it is written, until the source\n"
           "                        asks to be closed (its main window closed).\n"
           "  --ui-timeout SECONDS  With --show-ui, how long the windows may stay open,\n"
           "                        1 to 32767. Default: 3600.\n"
           + std::string(batch_usage_text()) +
           "  --help                Print this text and exit.\n"
           "\n"
           "Each image is reported on one line (size, resolution, mode, bytes, time,\n"
           "and how many images are still to come), with a progress bar while it\n"
           "arrives when the output is a terminal.\n"
           "\n"
           "Exit status: 0 every image arrived and was written, 1 the source manager,\n"
           "the source or the writing failed, 2 bad arguments.\n";
}

}  // namespace acquire
