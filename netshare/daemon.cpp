#include "netshare/daemon.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "netshare/message_log.h"
#include "netshare/netshare_service.h"
#include "netshare/server_settings.h"
#include "platform/win/named_lock.h"

namespace netshare {
namespace {

constexpr char kUsage[] =
    "usage: qvnetworkui [--foreground] [--ui | --no-ui]\n"
    "Shares the scanners of this computer with data sources on other computers.\n"
    "With a display that answers (DISPLAY) it shows its tray icon and windows;\n"
    "otherwise it runs as a daemon detached from the terminal.\n"
    "  --foreground  no windows; stay attached to the terminal, messages also go to it\n"
    "  --ui          show the tray icon and the windows (stays attached)\n"
    "  --no-ui       no windows, even with a display\n";

// Detaches from the terminal: a new session, no controlling terminal, the
// standard streams on /dev/null. False when a fork fails. Only the final
// child returns; the single-instance lock's descriptor stays with it.
bool detach() {
    const pid_t first = ::fork();
    if (first < 0)
        return false;
    if (first > 0)
        ::_exit(kExitOk);
    if (::setsid() < 0)
        return false;
    const pid_t second = ::fork();
    if (second < 0)
        return false;
    if (second > 0)
        ::_exit(kExitOk);
    ::umask(077);
    if (::chdir("/") != 0)
        return false;
    const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null_fd >= 0) {
        ::dup2(null_fd, STDIN_FILENO);
        ::dup2(null_fd, STDOUT_FILENO);
        ::dup2(null_fd, STDERR_FILENO);
        if (null_fd > STDERR_FILENO)
            ::close(null_fd);
    }
    return true;
}

}  // namespace

int run_program(int argc, char** argv, WindowsRunner windows, DisplayProbe display_answers) {
    bool foreground = false;
    bool ui = false;
    bool no_ui = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--foreground") == 0) {
            foreground = true;
            continue;
        }
        if (std::strcmp(argv[i], "--no-ui") == 0) {
            no_ui = true;
            continue;
        }
        if (windows != nullptr && std::strcmp(argv[i], "--ui") == 0) {
            // A desktop program belongs to the session that started it.
            ui = true;
            foreground = true;
            continue;
        }
        std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
        return std::strcmp(argv[i], "--help") == 0 ? kExitOk : kExitUsage;
    }
    if (ui && no_ui) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    // Every thread inherits this mask (the display's reader too, started
    // by the probe below), so the stop signals reach only the wait below.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Someone at a desktop who starts the program wants its windows; a
    // terminal's --foreground or a service's --no-ui keeps it headless.
    if (!ui && !foreground && !no_ui && windows != nullptr && display_answers != nullptr && display_answers()) {
        ui = true;
        foreground = true;
    }

    const ServerSettings settings = read_server_settings();
    platform::NamedLock instance(kInstanceLockName);
    if (instance.acquire() != platform::NamedLock::kAcquired)
        return kExitAlreadyRunning;
    if (!make_private_folder(settings.data_folder)) {
        std::fprintf(stderr, "qvnetworkui: cannot create %s\n", settings.data_folder.c_str());
        return kExitFailed;
    }
    if (!foreground && !detach())
        return kExitFailed;

    auto log = std::make_shared<LogFile>(settings.log_file);
    set_message_sink([log, foreground](const std::string& text) {
        log->write_line(text);
        if (foreground)
            std::fprintf(stderr, "qvnetworkui: %s\n", text.c_str());
    });


    int result = kExitOk;
    {
        NetShareService service(settings);
        log_message("Started as process " + std::to_string(::getpid()));
        if (ui) {
            // The tray frame starts the service; its Exit (or a stop
            // signal, which takes the same path) ends the loop.
            result = windows(service, stop_signals);
        } else {
            service.start();
            int received = 0;
            if (sigwait(&stop_signals, &received) != 0)
                result = kExitFailed;
            log_message(std::string("Stopping on ") + (received == SIGINT ? "SIGINT" : "SIGTERM"));
        }
        service.stop();
    }
    flush_repeated_messages();
    log_message("Stopped");
    set_message_sink(nullptr);
    return result;
}

}  // namespace netshare
