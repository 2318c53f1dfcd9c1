/*
 * Gives the benchmarks their common tools: a temporary folder, a timer that keeps the fastest run,
 * a launcher for outside programs, a file reader and a plain copy-and-table loop to measure
 * against. The parts share no state, so they can be used in any order.
 */
#include "bench/bench_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bench {

ScratchFolder::ScratchFolder() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/ventora-bench-XXXXXX";
    m_path = ::mkdtemp(name) ? name : "/tmp";
}

ScratchFolder::~ScratchFolder() {
    if (DIR* dir = ::opendir(m_path.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.')
                ::unlink(file(e->d_name).c_str());
        ::closedir(dir);
    }
    ::rmdir(m_path.c_str());
}

double best_seconds(int runs, const std::function<void()>& body) {
    // Larger than any real timing, so the first run replaces it; with runs at 0 it is returned as
    // it stands.
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

int run(const std::vector<std::string>& argv, const std::string& out_path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!out_path.empty()) {
            const int fd = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, 1);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program that cannot be started gives 127, from the child's _exit; one ended by a signal
    // gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<unsigned char> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void copy_and_table(const std::vector<uint8_t>& band, std::vector<uint8_t>& strip, int per_strip,
                    const uint8_t* lut, int height, size_t line_bytes) {
    // per_strip must be above 0, and band and strip must each hold a full strip. With height 10
    // and per_strip 4 the passes take 4, 4 and 2 lines, each from the start of band.
    for (int line = 0; line < height; line += per_strip) {
        const int lines = std::min(per_strip, height - line);
        const size_t n = static_cast<size_t>(lines) * line_bytes;
        std::memcpy(strip.data(), band.data(), n);
        uint8_t* out = strip.data();
        for (size_t i = 0; i < n; ++i)
            out[i] = lut[out[i]];
    }
}

}  // namespace bench
