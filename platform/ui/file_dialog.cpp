// The responder's side of the file dialogs: queued paths, the filter's two
// forms, and the open-file question answered without a window.
#include "platform/ui/file_dialog.h"

#include <cstring>
#include <deque>
#include <mutex>

#include "platform/win/responder.h"

namespace platform {

namespace {

struct ScriptedPaths {
    std::mutex mutex;
    std::deque<std::string> paths;
};

// Allocated once and never freed, so the queue and its mutex still exist for a caller that runs
// while static objects are being destroyed.
ScriptedPaths& scripted() {
    static auto* s = new ScriptedPaths;
    return *s;
}

}  // namespace

void file_dialog_script_path(std::string path) {
    std::lock_guard<std::mutex> lock(scripted().mutex);
    scripted().paths.push_back(std::move(path));
}

void file_dialog_clear_paths() {
    std::lock_guard<std::mutex> lock(scripted().mutex);
    scripted().paths.clear();
}

// Paths leave in the order they were queued. A null path still uses up the front entry.
bool file_dialog_take_path(std::string* path) {
    std::lock_guard<std::mutex> lock(scripted().mutex);
    if (scripted().paths.empty())
        return false;
    if (path != nullptr)
        *path = scripted().paths.front();
    scripted().paths.pop_front();
    return true;
}

// Each bar becomes a NUL, then the trailing NULs are cut back to exactly two: "A|*.a||" and
// "A|*.a" both give "A\0*.a\0\0". An empty text gives just the two NULs.
std::string filter_from_bars(const std::string& bars) {
    std::string out = bars;
    for (char& c : out) {
        if (c == '|')
            c = '\0';
    }
    // Ends in two NULs however the text ended.
    while (!out.empty() && out.back() == '\0')
        out.pop_back();
    out.append(2, '\0');
    return out;
}

// Steps from text to text by length plus one and stops at the empty one: "A\0*.a\0\0" gives
// "A|*.a||". Null or an empty list gives an empty string, without bars.
std::string filter_to_bars(LPCSTR pairs) {
    std::string out;
    if (pairs == nullptr)
        return out;
    for (const char* p = pairs; *p != '\0'; p += std::strlen(p) + 1)
        out += std::string(p) + "|";
    return out.empty() ? out : out + "|";
}

bool ask_open_file_name(HWND owner, const std::string& filter, const std::string& default_extension,
                        DWORD flags, std::string* path) {
    Request request;
    request.kind = responder_kind::kFileDialog;
    request.text = filter;
    request.owner = owner;
    request.style = flags;
    request.detail = default_extension;
    // Any answer but IDOK returns before the queue is touched, so a cancelled dialog leaves its
    // path for the next one.
    request.default_answer = IDCANCEL;
    if (responder_request(request) != IDOK)
        return false;
    return file_dialog_take_path(path);
}

}  // namespace platform
