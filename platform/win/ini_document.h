// An ini file held as its lines, so a rewrite keeps comments, blank lines and
// key order. Section and key names compare ignoring case; a key is the text
// before '=' exactly, blanks included. Values are kept raw (untrimmed).
// Shared by the profile functions and the registry store.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform::ini {

enum class LoadResult { Loaded, Missing, Failed };

class IniDocument {
public:
    // Replaces the contents with the file's; LF and CRLF both read.
    LoadResult load(const std::string& path);
    // Writes a temporary beside path, flushes it, then renames it into place,
    // keeping the line ending the file was read with (LF for a new file).
    [[nodiscard]] bool save(const std::string& path) const;

    bool has_section(const std::string& section) const;
    // The section's name as the file spells it.
    std::optional<std::string> stored_section_name(const std::string& section) const;
    // The raw text after '=' of the first matching key.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    std::vector<std::string> section_names() const;
    // Every entry inside a section, in file order, with the section's name
    // as the file spells it: one pass for a reader that indexes the file.
    template <typename Visit>
    void for_each_entry(Visit&& visit) const {
        const std::string* section = nullptr;
        for (const Line& line : m_lines) {
            if (line.kind == Kind::Section)
                section = &line.name;
            else if (section != nullptr && line.kind == Kind::Entry)
                visit(*section, line.name, line.value);
        }
    }
    std::vector<std::string> key_names(const std::string& section) const;

    // Replaces the first matching key in place, else adds it after the
    // section's last key, else adds the section at the end.
    void set_value(const std::string& section, const std::string& key, const std::string& value);
    // Adds an empty section when missing.
    void add_section(const std::string& section);
    // True when something was removed.
    bool erase_key(const std::string& section, const std::string& key);
    bool erase_section(const std::string& section);

private:
    enum class Kind { Section, Entry, Other };
    struct Line {
        Kind kind;
        std::string text;   // the whole line, without its line ending
        std::string name;   // section name or key
        std::string value;  // raw, for entries
    };
    static Line parse_line(const std::string& text);
    // Index of the first header of section, or npos.
    size_t find_section(const std::string& section) const;

    std::vector<Line> m_lines;
    bool m_crlf = false;
};

// Name checks shared by writers: text that would break the line structure.
bool has_line_break(const std::string& text);

}  // namespace platform::ini
