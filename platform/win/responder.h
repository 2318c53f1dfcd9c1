// The recording responder: message boxes, beeps, help and program launches
// are logged (text, caption, style, owner, calling thread) and answered from
// a per-kind script, else with the default button. It never blocks any
// thread. Other layers route their own requests (file dialogs, modal
// dialogs, popup menus) through responder_request under their own kind.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/types.h"

#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

namespace platform {

// The kinds this layer logs.
namespace responder_kind {
inline constexpr char kMessageBox[] = "MessageBox";
inline constexpr char kMessageBeep[] = "MessageBeep";
inline constexpr char kShellExecute[] = "ShellExecute";
inline constexpr char kWinExec[] = "WinExec";
}  // namespace responder_kind

struct ResponderRecord {
    std::string kind;
    std::string text;
    std::string caption;
    UINT style = 0;
    HWND owner = nullptr;
    std::thread::id thread;
    std::string detail;  // ShellExecute: "params|folder"; others as their layer says
};

// A request of any kind. answers == false marks a notification (a beep) that
// takes no answer and is never "unscripted".
struct Request {
    std::string kind;
    std::string text;
    std::string caption;
    UINT style = 0;
    HWND owner = nullptr;
    std::string detail;
    int default_answer = 0;
    bool answers = true;
};
// Logs the request; returns the next scripted answer for its kind, else
// default_answer (counted as unscripted in strict mode).
int responder_request(const Request& request);
// True with *answer set when a scripted answer for kind was taken; false
// (nothing logged) otherwise. For callers that decide the default later.
bool responder_take_answer(const std::string& kind, int* answer);
// Whether a scripted answer waits for kind; nothing is taken or logged.
bool responder_has_answer(const std::string& kind);
// Logs the request as asked, taking no answer and counting nothing: for a
// window that ended before it needed one.
void responder_log_request(const Request& request);

std::vector<ResponderRecord> responder_log();
// Clears the log, every script, strict mode and the unscripted count.
void responder_clear();
// Queues an answer for the next request of kind; answers are taken in order.
void responder_script(std::string kind, int answer);
void responder_set_strict(bool strict);

// A step of the script for a modal window (a dialog, a box, a file dialog),
// run inside the window's own loop before it is answered: action runs once
// with the window (it may inject input, post, type or run any code), then
// the loop goes on delivering messages and timers until until(window) holds
// or timeout_ms of clock time has passed. Without until the loop only
// delivers what the action caused. Steps and answers of a kind are taken in
// the order they were scripted, by the innermost modal window of that kind.
struct ResponderStep {
    std::function<void(HWND)> action;
    std::function<bool(HWND)> until;
    uint64_t timeout_ms = 0;
};
void responder_script_step(std::string kind, ResponderStep step);
// True with *step filled when a step for kind comes next, before any
// scripted answer.
bool responder_take_step(const std::string& kind, ResponderStep* step);
size_t responder_unscripted_count();
// Called (outside the responder's lock) for each unscripted request in
// strict mode, so a fixture can fail the test at once. Null removes it.
using UnscriptedHandler = void (*)(const ResponderRecord& record);
void responder_set_unscripted_handler(UnscriptedHandler handler);
// Whether an unscripted ShellExecute really launches (xdg-open). On by
// default; tests turn it off. Strict mode never launches.
void responder_set_launches(bool enabled);

// Style MB_* picks the default button (MB_DEFBUTTON1..3) when unscripted.
// A box asked for without an owner is logged with the owner that the
// finder names (see responder_set_owner_finder). While no presenter shows
// windows to a person, each box is also written to standard error as one
// line, "caption: text", once, as it is shown: in a headless run that line
// is the only place a user reads it. On a thread that runs windows the
// window layer shows the box in its own modal loop (responder_set_box_runner).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// The window layer, when the calling thread runs windows, shows the box as
// a window in its own modal loop and returns true with *answer set; it
// returns false (a worker thread, an owner on another thread) and the box
// is answered at once. The request is complete (kind, owner, default).
using BoxRunner = bool (*)(const Request& request, int* answer);
void responder_set_box_runner(BoxRunner runner);
// The window layer, when a process has one, names the window an ownerless
// message box comes up over; without a finder such a box has no owner.
using OwnerFinder = HWND (*)();
void responder_set_owner_finder(OwnerFinder finder);
// Set by a presenter while it puts windows on a display, where the box
// itself is seen.
void responder_set_presenter_active(bool active);
bool responder_presenter_active();
// The line a box is written to standard error as: line breaks become
// blanks; an empty caption leaves the text alone.
std::string message_box_line(const std::string& caption, const std::string& text);
// Writes that line for a window shown in a box's place (an error dialog),
// unless a presenter is active. MessageBoxA calls it for every box.
void write_headless_line(const std::string& caption, const std::string& text);
BOOL MessageBeep(UINT type);
// "open" on a file or address: posix_spawnp("xdg-open", argv), never a
// shell. Values above 32 mean success, as on Win32.
HINSTANCE ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                        LPCSTR folder, INT show);
// Fails with ERROR_FILE_NOT_FOUND (2) unless scripted.
UINT WinExec(LPCSTR command_line, UINT show);

// The default button of a message box style.
int default_message_box_answer(UINT style);

}  // namespace platform
