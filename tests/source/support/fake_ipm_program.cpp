/*
 * Plays the outside program through a few files, profile entries and one window, with a watch
 * thread that polls the inbox. install() lays down what the data source looks up, start() raises
 * the marker and the window and starts the thread, and each hand-off that take_handoff() reads
 * goes to answer(). A scripted launch reaches the same start() through a timer on the calling
 * thread. The mutex guards only m_stopping, which both threads use, and the counters are atomic.
 * The window and the timer stay with the calling thread, so the watch thread touches just files,
 * options and counters.
 */
#include "fake_ipm_program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "platform/win/system_folder.h"

namespace fake_ipm {

namespace {

constexpr char kClass[] = "UIW_WINDOW";
constexpr uint64_t kLaunchStepMs = 400;
// How often the watch looks at the inbox, in real time: the program is
// another process, which lives by the wall clock.
constexpr auto kWatchInterval = std::chrono::milliseconds(2);

// A timer callback gets no object, so the program awaiting its launch is found here; there is room
// for one at a time. Null when none waits.
FakeIpmProgram* g_launching = nullptr;

bool write_text(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushed here so that a failed write shows in the result and does not pass unseen when the
    // stream closes.
    return static_cast<bool>(out.flush());
}

// A folder that is already there counts as made. mkdir makes one level only, so callers name
// parents before children.
bool make_folder(const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST; }

LRESULT program_window_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// "/tmp/x/IPM.EXE" becomes "C:\tmp\x\IPM.EXE". The native path must be absolute, or no separator
// would follow the drive.
std::string windows_form(const std::string& native) {
    std::string path = "C:" + native;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

}  // namespace

FakeIpmProgram::FakeIpmProgram(Options options) : m_options(std::move(options)) {}

// The timer and the global go first, so no later tick can reach a destroyed object. stop() then
// joins the thread, since destroying a std::thread that is still joinable ends the process.
FakeIpmProgram::~FakeIpmProgram() {
    if (m_launch_timer != 0)
        platform::KillTimer(nullptr, m_launch_timer);
    if (g_launching == this)
        g_launching = nullptr;
    stop();
}

std::string FakeIpmProgram::ipm_path() const { return windows_form(m_options.root + "IPM.EXE"); }
std::string FakeIpmProgram::handoff_path() const { return m_options.root + "data/tmp/QIPM.TIF"; }
std::string FakeIpmProgram::result_path() const {
    return m_options.result_path.empty() ? platform::user_folder() + "QIPM.TIF" : m_options.result_path;
}
std::string FakeIpmProgram::check_path() const {
    // The first two characters of the line are dropped and the rest is a folder under the root:
    // "D:later" gives root + "later/qipm.tif". A line of two characters or fewer falls back to
    // "tocheck".
    const std::string folder = m_options.check_line.size() > 2 ? m_options.check_line.substr(2) : "tocheck";
    return m_options.root + folder + "/qipm.tif";
}

bool FakeIpmProgram::install() {
    const std::string& root = m_options.root;
    const std::string end = m_options.line_end;
    std::ostringstream params;
    params << "# written by the program" << end << "## Destination folder" << end << m_options.destination_line
           << end << "## Folder where to move dst file it SHOULD BE on the same volume as dst folder" << end
           << m_options.check_line << end;
    const bool folders = make_folder(root) && make_folder(root + "data") && make_folder(root + "data/tmp") &&
                         make_folder(root + "data/service") && make_folder(root + "data/modules");
    return folders && write_text(root + "IPM.EXE", "program") && write_text(root + "data/curparam.txt", params.str()) &&
           platform::WriteProfileStringA("dururazi", "ipm_path", ipm_path().c_str()) &&
           platform::WriteProfileStringA("dururazi", "ipm_version", m_options.version.c_str());
}

// A second call while the window stands changes nothing. The marker is written before the window
// is made, so whoever finds the window finds the marker too.
bool FakeIpmProgram::start() {
    if (m_window != nullptr)
        return true;
    make_folder(m_options.root + "data/service");
    if (!write_text(m_options.root + "data/service/ipm2", "running"))
        return false;
    platform::WNDCLASSA wc{};
    wc.lpfnWndProc = program_window_proc;
    wc.lpszClassName = kClass;
    platform::RegisterClassA(&wc);  // already registered by an earlier run: fine
    const char* title = m_options.marked_title ? "dururazi IPM\xAE " : "dururazi IPM";
    m_window = platform::CreateWindowExA(0, kClass, title, 0, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    if (m_window == nullptr)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Must be cleared before the thread exists: after an earlier stop() the flag is still set,
        // and the new watch would return at its first wait.
        m_stopping = false;
    }
    m_watcher = std::thread([this] { watch(); });
    return true;
}

// Also works when the program never started, since each step checks what is there. The flag
// changes under the mutex so that the watch cannot miss the wake-up between its check and its
// sleep, and the join comes after the lock is released because the waking thread needs the mutex.
void FakeIpmProgram::stop() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    if (m_window != nullptr) {
        platform::DestroyWindow(m_window);
        m_window = nullptr;
    }
    std::remove((m_options.root + "data/service/ipm2").c_str());
}

void FakeIpmProgram::answer_launch(int steps) {
    // WinExec reports success with a value above 31, so 33 reads as a started program.
    platform::responder_script(platform::responder_kind::kWinExec, 33);
    m_launch_steps = steps;
    m_steps_seen = 0;
    g_launching = this;
    m_launch_timer = platform::SetTimer(nullptr, 0, kLaunchStepMs, &FakeIpmProgram::on_launch_tick);
}

void FakeIpmProgram::on_launch_tick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_launching != nullptr)
        g_launching->launch_tick();
}

// Ticks count only once the responder's log holds a WinExec of exactly ipm_path(). With 3 steps,
// the first tick that sees the launch counts 1 and the third calls start(); 0 and 1 both start on
// the first such tick.
void FakeIpmProgram::launch_tick() {
    bool launched = false;
    for (const platform::ResponderRecord& r : platform::responder_log())
        launched |= r.kind == platform::responder_kind::kWinExec && r.text == ipm_path();
    if (!launched || m_launch_steps < 0)
        return;
    if (++m_steps_seen < m_launch_steps)
        return;
    platform::KillTimer(nullptr, m_launch_timer);
    m_launch_timer = 0;
    g_launching = nullptr;
    start();
}

// The hand-off is complete once the data source no longer holds it: then
// it opens exclusively, and the program takes it out of the inbox.
bool FakeIpmProgram::take_handoff(std::string* contents) {
    const std::string path = handoff_path();
    // Share mode 0 asks for sole use, so the open fails while the writer still has the file; the
    // watch then tries again at its next round.
    HANDLE file = platform::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    contents->clear();
    char buffer[4096];
    DWORD done = 0;
    while (platform::ReadFile(file, buffer, sizeof buffer, &done, nullptr) && done > 0)
        contents->append(buffer, done);
    platform::CloseHandle(file);
    // Removed once read, or the next round would take the same hand-off again.
    platform::DeleteFileA(path.c_str());
    return true;
}

// Runs on the watch thread, so the next hand-off waits until this answer is finished.
void FakeIpmProgram::answer(const std::string& contents) {
    switch (m_options.outcome) {
    case Outcome::Hangs:
        return;
    case Outcome::Fails:
        // Whole or not at all: the data source looks only for the name.
        make_folder(check_path().substr(0, check_path().rfind('/')));
        if (write_text(check_path() + ".part", contents))
            std::rename((check_path() + ".part").c_str(), check_path().c_str());
        return;
    case Outcome::Writes:
        break;
    }
    // Locked before its name appears: made and locked under a name of its
    // own, then renamed, so nobody meets the result unlocked before it is
    // complete.
    const std::string path = result_path();
    const std::string staging = path + ".new";
    HANDLE file = platform::CreateFileA(staging.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // When the rename fails, the staging file is removed and no result appears under either name.
    if (std::rename(staging.c_str(), path.c_str()) != 0) {
        platform::CloseHandle(file);
        std::remove(staging.c_str());
        return;
    }
    const int parts = m_options.result_parts > 0 ? m_options.result_parts : 1;
    // The added 1 keeps the step above zero, so the loop ends even when there are fewer bytes than
    // parts. 10 bytes in 4 parts give a step of 3 and writes of 3, 3, 3 and 1; 8 bytes give 3, 3
    // and 2, one write fewer than asked.
    const size_t part = contents.size() / parts + 1;
    for (size_t at = 0; at < contents.size(); at += part) {
        DWORD done = 0;
        const size_t n = std::min(part, contents.size() - at);
        platform::WriteFile(file, contents.data() + at, static_cast<DWORD>(n), &done, nullptr);
        std::unique_lock<std::mutex> lock(m_mutex);
        // The pause between parts is a wait on the stop flag, so stop() need not sit through the
        // remaining delays.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(m_options.part_delay_ms), [this] { return m_stopping; }))
            break;
    }
    platform::CloseHandle(file);
    ++m_written;
}

// Waiting comes first in each round, so a stop is noticed between two hand-offs. The lock ends
// with its block, before any file work, which leaves stop() free to set the flag meanwhile.
void FakeIpmProgram::watch() {
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, kWatchInterval, [this] { return m_stopping; }))
                return;
        }
        std::string contents;
        if (!take_handoff(&contents))
            continue;
        ++m_taken;
        answer(contents);
    }
}

}  // namespace fake_ipm
