// The module's debug boxes: with DebugMode on, a plain OK box at each
// failing step, through the responder, which answers at once on any thread
// (the reader thread included). Dump failures are shown whatever the mode.
#pragma once

#include <string>

namespace bridge {

class DebugMessages {
public:
    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool enabled() const { return m_enabled; }
    // Shown only with DebugMode on.
    void show(const std::string& text, const std::string& caption) const;
    // Shown in every mode.
    void always(const std::string& text, const std::string& caption) const;

private:
    bool m_enabled = false;
};

}  // namespace bridge
