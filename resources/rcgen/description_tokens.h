// Splits a line of a resource description into words and quoted strings
// (a quoted string keeps its blanks and is marked so that it is never read
// as a name or number).
#pragma once

#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rcgen {

inline std::vector<std::string> tokens(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            out.push_back("\x01" + line.substr(i + 1, end - i - 1));  // marks a quoted string
            i = end == std::string::npos ? line.size() : end + 1;
            continue;
        }
        size_t end = line.find_first_of(" \t", i);
        out.push_back(line.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? line.size() : end;
    }
    return out;
}

inline std::string unquote(const std::string& t) {
    return !t.empty() && t[0] == '\x01' ? t.substr(1) : t;
}

// Hands each line of a description file that holds words (blank lines and
// lines starting with # are skipped) to handle as tokens. A handler throws
// std::runtime_error for a line it cannot read; that and a missing file are
// reported on standard error, with the line number, as false.
inline bool read_description(const std::string& path,
                             const std::function<void(const std::vector<std::string>& t)>& handle) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "rcgen: cannot read " << path << "\n";
        return false;
    }
    std::string line;
    int number = 0;
    try {
        while (std::getline(in, line)) {
            ++number;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const auto t = tokens(line);
            if (!t.empty() && t[0][0] != '#')
                handle(t);
        }
        handle({});  // the end: a handler finishes what is still open
    } catch (const std::exception& e) {
        std::cerr << path << ":" << number << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

}  // namespace rcgen
