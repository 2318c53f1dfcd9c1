// The whole of a file as text, for tests that check what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace platform_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace platform_test
