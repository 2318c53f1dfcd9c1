/*
 * Finds the separation program through the dururazi section of the profile, works out its folders,
 * and tells whether it is running or starts it. The temporary, destination and check folders fall
 * under GetRootFolder by default, and the last two take their name from the parameter file through
 * ReadCurParam. Host answers live in one shared record that SetHostCallback fills and Reset
 * empties. The temporary and destination getters prefer that record to the defaults, so the
 * callback has to be set before they are asked.
 */
#include "source/control/ipm_link.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "platform/ui/message_queue.h"
#include "platform/ui/messages.h"
#include "platform/ui/window.h"
#include "platform/win/clock.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/responder.h"
#include "platform/win/system_folder.h"
#include "source/control/ventora_control.h"
#include "source/twain/protocol/app_startup.h"
#include "source/twain/protocol/scanner_source.h"
#include "source/twain/shell/status_window.h"
#include "source/twain/text/text_ids.h"

namespace {

// The host's texts are read into a buffer of this size, zeroed first, so an
// answer without a terminator ends at the last byte.
constexpr size_t kAnswerBuffer = 260;
// Launch: steps of this length, and this many before giving up (40 s).
constexpr uint64_t kLaunchStepMs = 400;
constexpr int kLaunchSteps = 100;
constexpr char kWindowClass[] = "UIW_WINDOW";
constexpr char kWindowTitle[] = "dururazi IPM";
// The program's title as it registers it: the registered sign of the
// Windows code page, then a blank.
constexpr char kWindowTitleMarked[] = "dururazi IPM\xAE ";

// An empty folder here means the host gave none, and the getters then build their default. Mode
// and value stay 0 until answered.
struct HostAnswers {
    CIpmLink::HostCallback callback = nullptr;
    std::string temp_folder;
    std::string destination_folder;
    short mode = 0;
    unsigned value = 0;
};

// Built on first use and handed out by reference, so what SetHostCallback writes is seen by each
// later getter.
HostAnswers& answers() {
    static HostAnswers state;
    return state;
}

bool ends_in_separator(const std::string& path) {
    return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

// Makes a folder ready for a file name to be appended: "C:\ipm" becomes "C:\ipm\", while "C:/ipm/"
// stays as it is.
std::string with_separator(std::string folder) {
    if (!ends_in_separator(folder))
        folder += '\\';
    return folder;
}

// The host answers with a pointer to its own text; the source keeps a copy
// of at most 259 characters.
std::string folder_answer(const void* data) {
    char buffer[kAnswerBuffer] = {};
    const char* text = static_cast<const char*>(data);
    std::memcpy(buffer, text, strnlen(text, kAnswerBuffer - 1));
    return with_separator(buffer);
}

// A missing ipm_path comes back as "<None>", which IsInstalled has to rule out before the text is
// used as a path.
std::string program_path() {
    char path[kAnswerBuffer];
    platform::GetProfileStringA("dururazi", "ipm_path", "<None>", path, sizeof path);
    return path;
}

// Only a regular file counts, so a folder with the same name is neither a program nor a marker.
bool file_exists(const std::string& path) {
    struct stat info {};
    return ::stat(platform::resolve_path(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string lower_case(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A line without its end, whichever end it has.
std::string strip_line_end(std::string line) {
    // getline has already taken the line feed, so a carriage return here is what remains of a
    // Windows line end.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// Without a source there is no host to ask, and the answer is false.
bool host_is_dururazi() {
    const twain::CScannerSource* source = GetScannerSource();
    return source != nullptr && source->GetHostKind() == twain::kHostDururazi;
}

}  // namespace

namespace ipm_link {

bool version_at_least(const std::string& text, int major, int minor) {
    const char* p = text.c_str();
    // strtol would also accept leading blanks and a sign, so the first character is tested before
    // it runs.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    char* end = nullptr;
    const long found_major = std::strtol(p, &end, 10);
    long found_minor = 0;
    // A point counts only with a digit behind it: "3" and "3.x" both have minor 0.
    if (*end == '.' && std::isdigit(static_cast<unsigned char>(end[1])))
        found_minor = std::strtol(end + 1, nullptr, 10);
    // The minor parts are compared only between equal majors: 4.0 passes for 3.9 without setting 0
    // against 9, and 3.10 passes because 10 is at least 9.
    if (found_major != major)
        return found_major > major;
    return found_minor >= minor;
}

std::string program_folder(const std::string& program_path) {
    // The folder, whatever the length of the file's name: a short path has
    // nothing to cut a fixed count of characters from.
    std::string folder = platform::folder_of(program_path);
    // Callers join their subfolders with a leading backslash, so a closing one left here would be
    // doubled.
    if (ends_in_separator(folder))
        folder.pop_back();
    return folder;
}

}  // namespace ipm_link

bool CIpmLink::IsInstalled() {
    const std::string path = program_path();
    return path != "<None>" && file_exists(path);
}

std::string CIpmLink::GetRootFolder() {
    if (IsInstalled()) {
        return ipm_link::program_folder(program_path());
    }
    return with_separator(platform::GetWindowsDirectory()) + "IPM";
}

bool CIpmLink::IsRunning() {
    // With the program as host, neither the profile entry nor the window is looked at.
    if (host_is_dururazi())
        return true;
    if (!IsInstalled())
        return false;
    if (!file_exists(GetRootFolder() + "\\data\\service\\ipm2"))
        return false;
    return platform::FindWindowA(kWindowClass, kWindowTitleMarked) != nullptr ||
           platform::FindWindowA(kWindowClass, kWindowTitle) != nullptr;
}

bool CIpmLink::Launch() {
    if (!IsInstalled())
        return false;
    // A program already running counts as started, so no second copy is launched.
    if (IsRunning())
        return true;
    // The program file itself, never a command line to be split or a shell.
    if (platform::WinExec(program_path().c_str(), SW_SHOW) <= 31)
        return false;
    // WinExec reports failure with values up to 31, so from here on the program was started and
    // only its appearance is awaited.
    QVgVentoraControl* control = GetControlWindow();
    CDlgStatu status(control);
    // The wait does not depend on the status window: if it cannot be created, the steps run the
    // same without showing progress.
    const bool shown = status.Create(CDlgStatu::IDD) != FALSE;
    if (shown) {
        status.Show(TRUE);
        status.SetMessageId(text::kTextLaunchIPM);
    }
    const uint64_t start = platform::Clock::now_ms();
    bool running = false;
    for (int step = 1; step <= kLaunchSteps && !running; ++step) {
        // Each deadline is counted from start, not from the end of the step before, so time spent
        // on the status window does not add up: step 1 ends at 400 ms, step 100 at 40,000 ms. With
        // 100 steps, the step number also serves as the progress value.
        running = platform::run_until([] { return IsRunning(); }, start + step * kLaunchStepMs);
        if (shown && !running) {
            status.BringWindowToTop();
            status.SetProgress(step, FALSE);
        }
    }
    if (shown)
        status.DestroyWindow();
    return running;
}

std::string CIpmLink::GetTempFolder() {
    const HostAnswers& state = answers();
    if (!state.temp_folder.empty())
        return state.temp_folder;
    return GetRootFolder() + "\\data\\tmp\\";
}

std::string CIpmLink::GetDestinationFolder() {
    const HostAnswers& state = answers();
    if (!state.destination_folder.empty())
        return state.destination_folder;
    const std::string folder = ReadCurParam(ipm_link::kDestinationHeader);
    // Only this default is put in lower case; a folder from the host keeps its spelling. With the
    // root "C:\IPM" and no value in the file, the result is "c:\ipm\done\".
    return lower_case(GetRootFolder() + "\\" + (folder.empty() ? std::string("done") : folder) + "\\");
}

std::string CIpmLink::GetPresetFolder() {
    if (IsInstalled())
        return GetRootFolder() + "\\data\\modules\\";
    return with_separator(platform::GetWindowsDirectory()) + "binupref\\factoset\\";
}

std::string CIpmLink::GetCheckFilePath() {
    const std::string folder = ReadCurParam(ipm_link::kCheckFolderHeader);
    return GetRootFolder() + "\\" + (folder.empty() ? std::string("tocheck") : folder) + "\\qipm.tif";
}

bool CIpmLink::IsFlaggedForCheck() { return file_exists(GetCheckFilePath()); }

double CIpmLink::GetVersion() {
    char text[64];
    platform::GetProfileStringA("dururazi", "ipm_version", "0.0", text, sizeof text);
    return std::strtod(text, nullptr);
}

// A missing ipm_version reads as "0.0", so any requirement above that fails.
bool CIpmLink::IsVersionAtLeast(int major, int minor) {
    char text[64];
    platform::GetProfileStringA("dururazi", "ipm_version", "0.0", text, sizeof text);
    return ipm_link::version_at_least(text, major, minor);
}

std::string CIpmLink::ReadCurParam(const std::string& header) {
    std::ifstream file(platform::resolve_path(GetRootFolder() + "\\data\\curparam.txt"), std::ios::binary);
    if (!file)
        return std::string();
    // The header constants end in a line feed that getline removes from the file's lines, so it is
    // cut here too. For a header without one, find gives npos and the whole text is kept.
    const std::string wanted = strip_line_end(header.substr(0, header.find('\n')));
    std::string line;
    while (std::getline(file, line)) {
        if (!platform::equals_ignore_case(strip_line_end(line), wanted))
            continue;
        // The whole next line is the value, however long: a folder name cut
        // short would name another folder.
        if (!std::getline(file, line))
            return std::string();
        line = strip_line_end(line);
        // The first two characters go, whatever they are: "xxdone" gives "done". A line of two
        // characters or fewer gives an empty value, and the folder getters then use their own
        // default name.
        return line.size() > 2 ? line.substr(2) : std::string();
    }
    return std::string();
}

void CIpmLink::SetHostCallback(HostCallback callback) {
    if (callback == nullptr)
        return;
    HostAnswers& state = answers();
    state.callback = callback;
    // Set to null again before each question, so a callback that reports an answer without storing
    // a pointer does not have the previous one read in its place.
    void* answer = nullptr;
    if (callback(10, &answer) != 0 && answer != nullptr)
        state.temp_folder = folder_answer(answer);
    answer = nullptr;
    // The pointer has to lead to a 16-bit value for this code and to a 32-bit one for code 14;
    // both are copied out at once.
    if (callback(11, &answer) != 0 && answer != nullptr)
        state.mode = *static_cast<const int16_t*>(answer);
    answer = nullptr;
    if (callback(14, &answer) != 0 && answer != nullptr)
        state.value = *static_cast<const uint32_t*>(answer);
    // Code 14 is asked before 13 because its value decides: 255 skips the question, 256 asks it.
    // The stored value is tested, so one above 255 from an earlier call still counts when 14 goes
    // unanswered.
    if (state.value > 255) {
        answer = nullptr;
        if (callback(13, &answer) != 0 && answer != nullptr)
            state.destination_folder = folder_answer(answer);
    }
}

short CIpmLink::GetHostMode() { return answers().mode; }
unsigned CIpmLink::GetHostValue() { return answers().value; }
void CIpmLink::Reset() { answers() = HostAnswers{}; }
