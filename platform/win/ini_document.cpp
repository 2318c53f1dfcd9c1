#include "platform/win/ini_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/win/atomic_replace.h"
#include "platform/win/fd_io.h"
#include "platform/win/paths.h"
#include "platform/win/unique_handle.h"

namespace platform::ini {
namespace {

constexpr size_t npos = std::string::npos;

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t");
    if (begin == npos)
        return {};
    const size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

}  // namespace

bool has_line_break(const std::string& text) { return text.find_first_of("\r\n") != npos; }

IniDocument::Line IniDocument::parse_line(const std::string& text) {
    Line line{Kind::Other, text, {}, {}};
    const size_t first = text.find_first_not_of(" \t");
    if (first == npos)
        return line;
    if (text[first] == '[') {
        const size_t close = text.rfind(']');
        const size_t end = close == npos || close < first ? text.size() : close;
        line.kind = Kind::Section;
        line.name = trim(text.substr(first + 1, end - first - 1));
        return line;
    }
    if (text[first] == ';')
        return line;
    const size_t equals = text.find('=');
    if (equals == npos)
        return line;
    line.kind = Kind::Entry;
    line.name = text.substr(0, equals);
    line.value = text.substr(equals + 1);
    return line;
}

LoadResult IniDocument::load(const std::string& path) {
    m_lines.clear();
    m_crlf = false;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT || errno == ENOTDIR ? LoadResult::Missing : LoadResult::Failed;
    std::string data;
    if (!read_to_end(fd.get(), data))
        return LoadResult::Failed;
    size_t pos = 0;
    bool first_line = true;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        const bool has_newline = end != npos;
        if (!has_newline)
            end = data.size();
        std::string text = data.substr(pos, end - pos);
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
            if (first_line)
                m_crlf = true;
        }
        first_line = first_line && !has_newline;
        m_lines.push_back(parse_line(text));
        pos = end + 1;
    }
    return LoadResult::Loaded;
}

bool IniDocument::save(const std::string& path) const {
    std::string data;
    const char* eol = m_crlf ? "\r\n" : "\n";
    for (const Line& line : m_lines) {
        data += line.text;
        data += eol;
    }
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    return replace_file(path, data.data(), data.size(), mode, Durability::Contents);
}

size_t IniDocument::find_section(const std::string& section) const {
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Kind::Section && equals_ignore_case(m_lines[i].name, section))
            return i;
    }
    return npos;
}

bool IniDocument::has_section(const std::string& section) const {
    return find_section(section) != npos;
}

std::optional<std::string> IniDocument::stored_section_name(const std::string& section) const {
    const size_t index = find_section(section);
    if (index == npos)
        return std::nullopt;
    return m_lines[index].name;
}

std::optional<std::string> IniDocument::value(const std::string& section,
                                              const std::string& key) const {
    bool inside = false;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inside = equals_ignore_case(line.name, section);
        else if (inside && line.kind == Kind::Entry && equals_ignore_case(line.name, key))
            return line.value;
    }
    return std::nullopt;
}

std::vector<std::string> IniDocument::section_names() const {
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || equals_ignore_case(name, line.name);
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniDocument::key_names(const std::string& section) const {
    std::vector<std::string> names;
    bool inside = false;
    for (const Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inside = equals_ignore_case(line.name, section);
        else if (inside && line.kind == Kind::Entry)
            names.push_back(line.name);
    }
    return names;
}

void IniDocument::add_section(const std::string& section) {
    if (has_section(section))
        return;
    if (!m_lines.empty() && !m_lines.back().text.empty())
        m_lines.push_back(parse_line(""));
    m_lines.push_back(parse_line("[" + section + "]"));
}

void IniDocument::set_value(const std::string& section, const std::string& key,
                            const std::string& value) {
    const Line entry = parse_line(key + "=" + value);
    bool inside = false;
    for (Line& line : m_lines) {
        if (line.kind == Kind::Section)
            inside = equals_ignore_case(line.name, section);
        else if (inside && line.kind == Kind::Entry && equals_ignore_case(line.name, key)) {
            line = entry;
            return;
        }
    }
    add_section(section);
    const size_t header = find_section(section);
    size_t insert_at = header + 1;
    for (size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != Kind::Section; ++i) {
        if (m_lines[i].kind == Kind::Entry)
            insert_at = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
}

bool IniDocument::erase_key(const std::string& section, const std::string& key) {
    bool inside = false;
    bool erased = false;
    for (size_t i = 0; i < m_lines.size();) {
        const Line& line = m_lines[i];
        if (line.kind == Kind::Section)
            inside = equals_ignore_case(line.name, section);
        if (inside && line.kind == Kind::Entry && equals_ignore_case(line.name, key)) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            erased = true;
            continue;
        }
        ++i;
    }
    return erased;
}

bool IniDocument::erase_section(const std::string& section) {
    bool inside = false;
    bool erased = false;
    for (size_t i = 0; i < m_lines.size();) {
        if (m_lines[i].kind == Kind::Section)
            inside = equals_ignore_case(m_lines[i].name, section);
        if (inside) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            erased = true;
            continue;
        }
        ++i;
    }
    return erased;
}

}  // namespace platform::ini
