/*
 * Answers message boxes, beeps and program launches for code written against Win32, logging
 * requests and taking results from per-kind script queues or from a default. Calls build a Request
 * and pass it to answer(), which logs it, pops a scripted result if one waits, and in strict mode
 * reports a missing one. MessageBoxA first offers its request to an installed box runner, and
 * ShellExecuteA may start a real opener when no script answered. Logs, scripts and switches share
 * one Responder behind its mutex; the installable finder, runner and presenter flag are atomics
 * outside it.
 */
#include "platform/win/responder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/win/fd_io.h"

// Handed to posix_spawnp so that the opener inherits this process's environment.
extern char** environ;

namespace platform {
namespace {

// Win32 reports success from ShellExecute as a value above this.
constexpr intptr_t kShellExecuteSuccess = 33;
constexpr intptr_t kShellExecuteFileNotFound = 2;
constexpr UINT kWinExecFileNotFound = 2;

// The mutex guards every other field and is not recursive, so no function here may call another
// that locks it while holding it.
struct Responder {
    std::mutex mutex;
    std::vector<ResponderRecord> log;
    // Answers and steps carry the order they were scripted in, so a modal
    // window takes them interleaved as the script gave them.
    std::map<std::string, std::deque<std::pair<uint64_t, int>>> scripts;
    std::map<std::string, std::deque<std::pair<uint64_t, ResponderStep>>> steps;
    // One counter numbers both queues, which makes their entries comparable. It is not reset by
    // responder_clear.
    uint64_t next_order = 0;
    // Besides counting requests without a script, this keeps ShellExecuteA from launching
    // anything.
    bool strict = false;
    bool launches = true;
    size_t unscripted = 0;
    UnscriptedHandler handler = nullptr;
    std::vector<pid_t> children;  // launched helpers not yet reaped
};

Responder& responder() {
    static Responder r;
    return r;
}

// Constant-initialised, so the window layer may install its finder while
// the libraries load, before any static of this one is made.
std::atomic<OwnerFinder> g_owner_finder{nullptr};

std::atomic<bool> g_presenter_active{false};

// A runner returns true once it has stored the box's result; false sends the request on to the
// scripts.
std::atomic<BoxRunner> g_box_runner{nullptr};

// The whole line in one call, so lines of boxes shown on two threads never
// interleave; a closed or full stderr must not stop the box.
void write_to_standard_error(const std::string& line) {
    const std::string out = line + "\n";
    (void)write_fully(STDERR_FILENO, out.data(), out.size());
}

// A null pointer becomes an empty string, since std::string must not be built from null.
std::string text_of(LPCSTR text) { return text ? text : ""; }

// Caller holds the mutex. Launched helpers are collected without waiting,
// so no request ever blocks on a child.
void reap_children(Responder& r) {
    for (size_t i = 0; i < r.children.size();) {
        int status = 0;
        // Zero means the child still runs. Its pid means it was reaped and -1 that it cannot be
        // waited for, so both drop the entry. After an erase the next child sits at index i, hence
        // no increment on that path.
        if (::waitpid(r.children[i], &status, WNOHANG) != 0) {
            r.children.erase(r.children.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

// Takes the mutex itself, so the caller must not hold it. The target is one argument with no shell
// in between, so blanks and quotes in it need no escaping. True means the opener was started; its
// exit status is not looked at.
bool launch_opener(const std::string& target) {
    std::string program = "xdg-open";
    std::vector<char*> argv{program.data(), const_cast<char*>(target.c_str()), nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.children.push_back(pid);
    return true;
}

// Logs and answers; scripted tells whether a script supplied the answer.
int answer(const Request& request, bool* scripted) {
    Responder& r = responder();
    ResponderRecord record{request.kind,  request.text,  request.caption,
                           request.style, request.owner, std::this_thread::get_id(),
                           request.detail};
    UnscriptedHandler handler = nullptr;
    int result = request.default_answer;
    {
        std::lock_guard<std::mutex> guard(r.mutex);
        reap_children(r);
        r.log.push_back(record);
        *scripted = false;
        auto it = r.scripts.find(request.kind);
        // A scripted entry is used up even by a request that needs no answer, such as a beep.
        if (it != r.scripts.end() && !it->second.empty()) {
            result = it->second.front().second;
            it->second.pop_front();
            *scripted = true;
        } else if (request.answers && r.strict) {
            // The default is still returned; strict mode only counts the request and notifies the
            // handler.
            ++r.unscripted;
            handler = r.handler;
        }
    }
    // Called after the lock is released, so the handler may itself use the responder functions
    // without deadlock.
    if (handler)
        handler(record);
    return result;
}

}  // namespace

int responder_request(const Request& request) {
    bool scripted = false;
    return answer(request, &scripted);
}

// Does not check for earlier steps of this kind. To keep script order, try responder_take_step
// first and come here when it returns false. A null result discards the answer.
bool responder_take_answer(const std::string& kind, int* result) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.scripts.find(kind);
    if (it == r.scripts.end() || it->second.empty())
        return false;
    if (result)
        *result = it->second.front().second;
    it->second.pop_front();
    return true;
}

bool responder_has_answer(const std::string& kind) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.scripts.find(kind);
    return it != r.scripts.end() && !it->second.empty();
}

// Adds to the log without touching the scripts or the unscripted count.
void responder_log_request(const Request& request) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.log.push_back(ResponderRecord{request.kind, request.text, request.caption, request.style, request.owner,
                                    std::this_thread::get_id(), request.detail});
}

std::vector<ResponderRecord> responder_log() {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.log;
}

// The launch switch, the handler and the installed hooks survive this. So do the children, which
// still have to be reaped.
void responder_clear() {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.log.clear();
    r.scripts.clear();
    r.steps.clear();
    r.strict = false;
    r.unscripted = 0;
}

void responder_script(std::string kind, int result) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.scripts[std::move(kind)].emplace_back(r.next_order++, result);
}

void responder_script_step(std::string kind, ResponderStep step) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.steps[std::move(kind)].emplace_back(r.next_order++, std::move(step));
}

bool responder_take_step(const std::string& kind, ResponderStep* step) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    auto it = r.steps.find(kind);
    if (it == r.steps.end() || it->second.empty())
        return false;
    auto answers = r.scripts.find(kind);
    // With an answer numbered 4 and a step numbered 5, the step is held back until the answer has
    // been taken.
    if (answers != r.scripts.end() && !answers->second.empty() &&
        answers->second.front().first < it->second.front().first)
        return false;  // an answer comes first
    if (step != nullptr)
        *step = std::move(it->second.front().second);
    it->second.pop_front();
    return true;
}

void responder_set_strict(bool strict) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.strict = strict;
}

size_t responder_unscripted_count() {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    return r.unscripted;
}

void responder_set_unscripted_handler(UnscriptedHandler handler) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.handler = handler;
}

void responder_set_launches(bool enabled) {
    Responder& r = responder();
    std::lock_guard<std::mutex> guard(r.mutex);
    r.launches = enabled;
}

int default_message_box_answer(UINT style) {
    const UINT button = (style & MB_DEFMASK) >> 8;  // 0, 1 or 2: which button is default
    auto pick = [button](std::initializer_list<int> buttons) {
        // A default button the box lacks falls back to the first: MB_YESNO with button 2 gives
        // IDYES, while button 1 gives IDNO.
        const size_t index = button < buttons.size() ? button : 0;
        return *(buttons.begin() + index);
    };
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return pick({IDOK, IDCANCEL});
    case MB_ABORTRETRYIGNORE:
        return pick({IDABORT, IDRETRY, IDIGNORE});
    case MB_YESNOCANCEL:
        return pick({IDYES, IDNO, IDCANCEL});
    case MB_YESNO:
        return pick({IDYES, IDNO});
    case MB_RETRYCANCEL:
        return pick({IDRETRY, IDCANCEL});
    default:
        return IDOK;
    }
}

void responder_set_presenter_active(bool active) { g_presenter_active = active; }
bool responder_presenter_active() { return g_presenter_active.load(); }

std::string message_box_line(const std::string& caption, const std::string& text) {
    std::string line = caption.empty() ? text : caption + ": " + text;
    // Each break becomes one blank, so "a\r\nb" gives two blanks between the letters.
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

void write_headless_line(const std::string& caption, const std::string& text) {
    if (!g_presenter_active)
        write_to_standard_error(message_box_line(caption, text));
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    write_headless_line(text_of(caption), text_of(text));
    Request request;
    request.kind = responder_kind::kMessageBox;
    request.text = text_of(text);
    request.caption = text_of(caption);
    request.style = style;
    request.owner = owner;
    // The finder runs only for a box without an owner, before the request is shown or logged, so
    // both see the owner it found.
    if (owner == nullptr) {
        if (OwnerFinder finder = g_owner_finder.load())
            request.owner = finder();
    }
    request.default_answer = default_message_box_answer(style);
    int result = 0;
    // When the runner answers, this function neither logs the request nor takes a scripted answer.
    if (BoxRunner runner = g_box_runner.load(); runner != nullptr && runner(request, &result))
        return result;
    return responder_request(request);
}

void responder_set_box_runner(BoxRunner runner) {
    g_box_runner.store(runner);
}

void responder_set_owner_finder(OwnerFinder finder) {
    g_owner_finder.store(finder);
}

BOOL MessageBeep(UINT type) {
    Request request;
    request.kind = responder_kind::kMessageBeep;
    request.style = type;
    // Keeps strict mode from counting a beep as unscripted.
    request.answers = false;
    responder_request(request);
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR folder, INT show) {
    Request request;
    request.kind = responder_kind::kShellExecute;
    request.text = text_of(file);
    request.caption = text_of(operation);
    request.style = static_cast<UINT>(show);
    request.owner = owner;
    request.detail = text_of(parameters) + "|" + text_of(folder);
    request.default_answer = static_cast<int>(kShellExecuteSuccess);
    bool scripted = false;
    const int result = answer(request, &scripted);
    // A scripted result is final, error values included, and nothing is launched.
    if (scripted)
        return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result));
    bool may_launch = false;
    {
        // The block ends the lock before launch_opener, which takes the same mutex.
        Responder& r = responder();
        std::lock_guard<std::mutex> guard(r.mutex);
        may_launch = r.launches && !r.strict;
    }
    if (!may_launch)
        return reinterpret_cast<HINSTANCE>(kShellExecuteSuccess);
    // Only the file reaches the opener; operation, parameters, folder and show are just logged.
    if (request.text.empty() || !launch_opener(request.text))
        return reinterpret_cast<HINSTANCE>(kShellExecuteFileNotFound);
    return reinterpret_cast<HINSTANCE>(kShellExecuteSuccess);
}

// Starts no program: without a script the caller is told the file was not found.
UINT WinExec(LPCSTR command_line, UINT show) {
    Request request;
    request.kind = responder_kind::kWinExec;
    request.text = text_of(command_line);
    request.style = show;
    request.default_answer = static_cast<int>(kWinExecFileNotFound);
    return static_cast<UINT>(responder_request(request));
}

}  // namespace platform
