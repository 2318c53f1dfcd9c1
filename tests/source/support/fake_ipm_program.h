// Test helper: the outside separation program as the data source meets it.
// It installs itself (win.ini [dururazi], the program file, its parameter
// file and folders), runs when started (the service marker and a top-level
// "UIW_WINDOW" with the program's title), can be started by the data
// source's launch after a number of 400 ms steps, and takes hand-offs: once
// the data source has closed "QIPM.TIF" in the program's inbox, it writes
// the result file, holding it exclusively while it writes, or hangs, or
// sets the hand-off aside for checking.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win/types.h"

namespace fake_ipm {

enum class Outcome {
    Writes,  // the result file, in parts, held exclusively until complete
    Hangs,   // takes the hand-off and never answers
    Fails,   // moves the hand-off to the check folder instead
};

struct Options {
    std::string root;                 // the program's folder, a native path ending in '/'
    std::string version = "4.2";      // ipm_version
    std::string destination_line;     // the value line after "## Destination folder", without its end
    std::string check_line;           // the value line after the check-folder header
    const char* line_end = "\r\n";    // the parameter file's line end
    std::string result_path;          // empty: the user folder's QIPM.TIF
    Outcome outcome = Outcome::Writes;
    int result_parts = 4;             // the result is written in this many parts
    int part_delay_ms = 5;            // real time between parts, so waiters meet the file held
    bool marked_title = true;         // the title with the registered sign and a blank
};

class FakeIpmProgram {
public:
    explicit FakeIpmProgram(Options options);
    ~FakeIpmProgram();
    FakeIpmProgram(const FakeIpmProgram&) = delete;
    FakeIpmProgram& operator=(const FakeIpmProgram&) = delete;

    // win.ini's ipm_path and ipm_version, the program file, the parameter
    // file and the inbox. false when a file could not be written.
    bool install();
    // The service marker and the window, on the calling thread (which must
    // pump its windows), and the watch for hand-offs.
    bool start();
    // The program ends: its window and marker go, the watch stops.
    void stop();
    // Answers the next launch of the program file (WinExec) as started, and
    // starts after that many of the launch's 400 ms steps; the calling
    // thread's timers drive it. A negative count never starts.
    void answer_launch(int steps);

    std::string ipm_path() const;        // as win.ini names it: "C:" and backslashes
    std::string handoff_path() const;    // the inbox's QIPM.TIF, native
    std::string result_path() const;     // native
    std::string check_path() const;      // where a failed hand-off goes, native
    bool running() const { return m_window != nullptr; }
    int handoffs_taken() const { return m_taken.load(); }
    int results_written() const { return m_written.load(); }

private:
    static void on_launch_tick(HWND, UINT, UINT_PTR, DWORD);
    void launch_tick();
    void watch();
    bool take_handoff(std::string* contents);
    void answer(const std::string& contents);

    Options m_options;
    HWND m_window = nullptr;
    UINT_PTR m_launch_timer = 0;
    int m_launch_steps = -1;
    int m_steps_seen = 0;
    std::atomic<int> m_taken{0};
    std::atomic<int> m_written{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_watcher;
};

}  // namespace fake_ipm
