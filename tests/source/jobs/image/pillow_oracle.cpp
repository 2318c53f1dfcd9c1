/*
 * Runs one fixed Python script as a child process and turns the file it leaves behind into C++
 * values. Each image operation derives an answer path from the image path, hands both to the
 * script together with the operation's name, and reads the answer only after exit code 0. Text
 * answers are split into lines and parsed as numbers, while turned pixels are taken as raw bytes.
 * Transpose and rotate use the same answer path, so two such calls on one image must not overlap.
 * The out pointers must not be null.
 */
#include "pillow_oracle.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program; the child gets the parent's environment through
// it.
extern char** environ;

namespace image_test {
namespace {

constexpr char kPython[] = "/usr/bin/python3";
constexpr auto kDeadline = std::chrono::seconds(60);

// The one script every oracle call runs; the operation is its first
// argument, so no text of a test ever becomes code.
constexpr char kScript[] = R"(
import sys
from PIL import Image, ImageStat
op = sys.argv[1]
if op == 'probe':
    sys.exit(0)
image = Image.open(sys.argv[2])
out = sys.argv[3]
if op == 'histogram':
    stat = ImageStat.Stat(image)
    with open(out, 'w') as f:
        f.write(' '.join(str(v) for v in image.histogram()) + '\n')
        f.write(' '.join(repr(v) for v in stat.mean) + '\n')
        f.write(' '.join(repr(v) for v in stat.stddev) + '\n')
elif op == 'transpose':
    result = image.transpose(getattr(Image.Transpose, sys.argv[4]))
    open(out, 'wb').write(result.tobytes())
elif op == 'rotate':
    white = 255 if image.mode == 'L' else (255, 255, 255)
    result = image.rotate(float(sys.argv[4]), resample=Image.BILINEAR, fillcolor=white)
    open(out, 'wb').write(result.tobytes())
elif op == 'describe':
    with open(out, 'w') as f:
        f.write('%s %d %d\n' % (image.mode, image.width, image.height))
        f.write(' '.join(str(v) for v in (image.getpalette() or [])) + '\n')
        values = []
        for p in image.getdata():
            values.extend(p if isinstance(p, tuple) else (p,))
        f.write(' '.join(str(v) for v in values) + '\n')
else:
    sys.exit(2)
)";

// Runs the script with args; the exit code, or -1 when it could not start
// or did not end within the deadline (it is then killed).
int run_script(const std::vector<std::string>& args) {
    // With -c Python puts "-c" itself in sys.argv[0], so the first element of args arrives as
    // sys.argv[1].
    std::vector<std::string> argv_text = {kPython, "-c", kScript};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers reach into argv_text, so that vector must be complete before the loop and
    // outlive the spawn; a later insert could move the strings.
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawn(&child, kPython, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    const auto give_up = std::chrono::steady_clock::now() + kDeadline;
    // waitpid has no timeout of its own, so WNOHANG and a short sleep stand in for one.
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        // A child ended by a signal has no exit code and also counts as -1.
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0)
            return -1;
        // The blocking wait after SIGKILL collects the child, which would otherwise stay behind as
        // a zombie.
        if (std::chrono::steady_clock::now() > give_up) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string scratch_name(const std::string& image, const char* suffix) { return image + suffix; }

}  // namespace

bool pillow_available() {
    // A function-local static is set once, so the probe process runs at most once per test
    // program; without an executable python3 it is not started.
    static const bool available = ::access(kPython, X_OK) == 0 && run_script({"probe"}) == 0;
    return available;
}

bool write_pnm(const std::string& path, int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    std::ofstream out(path, std::ios::binary);
    // For a 9 × 5 RGB image the header reads "P6", "9 5" and "255" on three lines, and the samples
    // follow the last newline directly.
    out << (channels == 1 ? "P5" : "P6") << '\n' << width << ' ' << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool pillow_histogram(const std::string& image, PillowStatistics* out) {
    const std::string answer = scratch_name(image, ".hist");
    if (run_script({"histogram", image, answer}) != 0)
        return false;
    std::ifstream in(answer);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    // The script writes exactly three lines here; with another count *out is still untouched.
    if (lines.size() != 3)
        return false;
    *out = PillowStatistics{};
    std::istringstream counts(lines[0]);
    // Extraction fails at the end of the line, which ends the loop, so the number of bands need
    // not be known.
    for (uint32_t v = 0; counts >> v;)
        out->counts.push_back(v);
    std::istringstream mean(lines[1]);
    for (double v = 0; mean >> v;)
        out->mean.push_back(v);
    std::istringstream deviation(lines[2]);
    for (double v = 0; deviation >> v;)
        out->std_dev.push_back(v);
    return true;
}

bool pillow_transpose(const std::string& image, const std::string& method, std::vector<uint8_t>* out) {
    const std::string answer = scratch_name(image, ".out");
    if (run_script({"transpose", image, answer, method}) != 0)
        return false;
    *out = read_all(answer);
    return true;
}

bool pillow_rotate(const std::string& image, double angle, std::vector<uint8_t>* out) {
    const std::string answer = scratch_name(image, ".out");
    char text[32];
    // Python's float() reads this text: 30 is sent as "30.000000".
    std::snprintf(text, sizeof text, "%.6f", angle);
    if (run_script({"rotate", image, answer, text}) != 0)
        return false;
    *out = read_all(answer);
    return true;
}

bool pillow_describe(const std::string& image, PillowDescription* out) {
    const std::string answer = scratch_name(image, ".txt");
    if (run_script({"describe", image, answer}) != 0)
        return false;
    std::ifstream in(answer);
    *out = PillowDescription{};
    std::string line;
    if (!std::getline(in, line))
        return false;
    std::istringstream head(line);
    head >> out->mode >> out->width >> out->height;
    // Without a palette the script still writes this line, empty; getline succeeds on it and the
    // loop below adds nothing.
    if (!std::getline(in, line))
        return false;
    std::istringstream palette(line);
    for (int v = 0; palette >> v;)
        out->palette.push_back(v);
    if (!std::getline(in, line))
        return false;
    std::istringstream values(line);
    for (int v = 0; values >> v;)
        out->values.push_back(v);
    return true;
}

}  // namespace image_test
