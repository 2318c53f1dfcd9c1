// Small helpers shared by the benchmarks: a scratch folder, timing, and
// running an outside program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A folder made with mkdtemp, removed with its files at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The best of runs timings of body, in seconds.
double best_seconds(int runs, const std::function<void()>& body);

// Runs argv (no shell), standard output to out_path when given; the exit code.
int run(const std::vector<std::string>& argv, const std::string& out_path = "");

std::vector<unsigned char> read_all(const std::string& path);

// The yardstick of the strip benchmarks: a page of height lines passes
// through strip per_strip lines at a time, each strip copied from band and
// put through one 8-bit table in place.
void copy_and_table(const std::vector<uint8_t>& band, std::vector<uint8_t>& strip, int per_strip,
                    const uint8_t* lut, int height, size_t line_bytes);

}  // namespace bench
