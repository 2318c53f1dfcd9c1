// ventora-acquire: the TWAIN host users run. Loads the source manager next to
// itself, lists the data sources and then prints the default identity or
// runs an acquisition with the options given.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/ventora-acquire/dsm_library.h"
#include "tools/ventora-acquire/first_image_deadline.h"
#include "tools/ventora-acquire/host_session.h"
#include "tools/ventora-acquire/identity_text.h"
#include "tools/ventora-acquire/image_writer.h"
#include "tools/ventora-acquire/job_list_batch.h"
#include "tools/ventora-acquire/options.h"
#include "tools/ventora-acquire/output_file.h"

namespace {

enum ExitStatus : int {
    kExitOk = 0,
    kExitFailed = 1,
    kExitUsage = 2,
    kExitNotBuilt = 3,  // a step the source does not offer
};

int report(const acquire::StepResult& result) {
    std::fprintf(stderr, "ventora-acquire: %s\n", result.message.c_str());
    return result.status == acquire::StepStatus::NotBuilt ? kExitNotBuilt : kExitFailed;
}

void print_sources(const std::vector<TW_IDENTITY>& sources) {
    std::printf("Data sources: %zu\n", sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        std::printf("Source %zu:\n%s", i + 1, acquire::identity_text(sources[i], "  ").c_str());
    }
    // Out before any source library runs again, whatever it then does.
    std::fflush(stdout);
}

const char* mode_name(int pixel_type) {
    switch (pixel_type) {
    case TWPT_BW:
        return "lineart";
    case TWPT_GRAY:
        return "gray";
    case TWPT_RGB:
        return "color";
    default:
        return "other";
    }
}

// A bar on the terminal while an image arrives; nothing when stderr is a
// file or a pipe.
class ProgressBar {
public:
    ProgressBar() : m_enabled(isatty(STDERR_FILENO) != 0) {}
    void show(uint64_t done, uint64_t total) {
        if (!m_enabled || total == 0)
            return;
        const int percent = static_cast<int>(done * 100 / total);
        if (percent == m_last)
            return;
        m_last = percent;
        const int filled = percent * kWidth / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", kWidth - filled, "",
                     percent);
        std::fflush(stderr);
    }
    void finish() {
        if (m_enabled && m_last >= 0)
            std::fputs("\r\033[K", stderr);
        m_last = -1;
    }

private:
    static constexpr int kWidth = 40;
    bool m_enabled;
    int m_last = -1;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "ventora-acquire: %s\n", message.c_str());
    return kExitFailed;
}

int scan(acquire::HostSession& session, const acquire::Options& options) {
    std::string error;
    // A target that cannot take the image is refused before the scan, which
    // would otherwise be lost.
    if (!acquire::check_target(options.out, error))
        return fail(error);
    const auto writer = acquire::ImageWriter::load(acquire::program_folder(), error);
    if (!writer)
        return fail(error);
    // With the windows a person scans when they choose, as often as they
    // like, until the source asks to be closed: one deadline for it all.
    const bool with_windows = options.show_ui == acquire::ShowUi::Yes && options.batch.job_list.empty();
    acquire::FirstImageDeadline deadline(
        with_windows ? options.ui_timeout_seconds : options.timeout_seconds,
        with_windows ? "the data source's windows were still open after " +
                           std::to_string(options.ui_timeout_seconds) + " s"
                     : "the data source offered no image within " + std::to_string(options.timeout_seconds) + " s");
    acquire::StepResult step = session.open_source();
    if (!step.ok())
        return report(step);
    step = session.negotiate(options);
    if (step.ok())
        step = options.batch.job_list.empty() ? session.enable(options.show_ui)
                                              : acquire::start_job_list_batch(session, options.batch);
    TW_UINT16 notice = MSG_NULL;
    if (step.ok())
        step = session.wait_for_notice(deadline.deadline_ms(), deadline.message(), notice);
    if (!with_windows)
        deadline.disarm();
    // Closing the windows without scanning is the person's choice.
    if (step.ok() && notice != MSG_XFERREADY && !with_windows)
        step = {acquire::StepStatus::Failed, "the data source asked to be closed before any image"};

    std::vector<std::string> written;
    ProgressBar bar;
    for (int index = 1; step.ok() && notice == MSG_XFERREADY; ++index) {
        const auto started = std::chrono::steady_clock::now();
        // Made before the image arrives, so a folder that takes no file is
        // known before the scan and an interrupt finds it to remove.
        const auto output = acquire::TemporaryFile::create(options.out, "", error);
        if (!output) {
            step = {acquire::StepStatus::Failed, error};
            break;
        }
        acquire::AcquiredImage image;
        int pending = 0;
        // A memory transfer goes into the file strip by strip; its name is
        // settled once the source says whether more images follow.
        acquire::FileBands bands(*writer, options.format, output->fd(),
                                 acquire::numbered_path(options.out, index, index == 1 ? 1 : 2));
        step = session.transfer_image(
            options, image, pending, [&bar](uint64_t done, uint64_t total) { bar.show(done, total); },
            options.transfer == acquire::Transfer::Memory ? &bands : nullptr);
        bar.finish();
        if (!step.ok())
            break;
        // A second image numbers the first one too.
        if (index == 2 && written.size() == 1) {
            const std::string first = acquire::numbered_path(options.out, 1, 2);
            if (!acquire::check_target(first, error) || std::rename(written[0].c_str(), first.c_str()) != 0) {
                step = {acquire::StepStatus::Failed, error.empty() ? "cannot rename " + written[0] : error};
                break;
            }
            written[0] = first;
        }
        const std::string path = acquire::numbered_path(options.out, index, index == 1 && pending == 0 ? 1 : 2);
        if (!acquire::check_target(path, error) ||
            (!bands.used() && !writer->write(image, options.format, output->fd(), path, error)) ||
            !output->commit(path, error)) {
            step = {acquire::StepStatus::Failed, error};
            break;
        }
        written.push_back(path);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %u x %u pixels, %u x %u dpi, %s, %zu bytes, %.2f s, %d to come\n", path.c_str(),
                    image.width, image.height, image.x_dpi, image.y_dpi, mode_name(image.pixel_type),
                    static_cast<size_t>(image.row_bytes()) * image.height, seconds, pending);
        std::fflush(stdout);
        if (pending != 0)
            continue;
        if (!with_windows)
            break;
        // The windows stay for the next scan, or for their close.
        step = session.wait_for_notice(deadline.deadline_ms(), deadline.message(), notice);
    }
    deadline.disarm();
    const acquire::StepResult closed = session.close();
    if (!step.ok())
        return report(step);
    if (!closed.ok())
        return report(closed);
    return kExitOk;
}

int run(const acquire::Options& options) {
    std::string error;
    const auto dsm = acquire::DsmLibrary::load(acquire::program_folder(), error);
    if (!dsm) {
        return fail(error);
    }
    // The session closes the manager before the library goes.
    acquire::HostSession session(dsm->entry());
    acquire::StepResult step = session.open_manager();
    if (!step.ok())
        return report(step);
    std::vector<TW_IDENTITY> sources;
    step = session.list_sources(sources);
    if (!step.ok())
        return report(step);
    print_sources(sources);

    if (options.action == acquire::Action::Identity) {
        TW_IDENTITY identity;
        step = session.default_source(identity);
        if (!step.ok())
            return report(step);
        std::printf("Default source:\n%s", acquire::identity_text(identity, "  ").c_str());
        std::fflush(stdout);
        step = session.close();
        return step.ok() ? kExitOk : report(step);
    }
    return scan(session, options);
}

}  // namespace

int main(int argc, char** argv) {
    const acquire::ParseResult parsed = acquire::parse_options(argc, argv);
    if (!parsed.ok) {
        std::fprintf(stderr, "ventora-acquire: %s\nTry 'ventora-acquire --help'.\n", parsed.error.c_str());
        return kExitUsage;
    }
    if (parsed.options.action == acquire::Action::Help) {
        std::fputs(acquire::usage_text().c_str(), stdout);
        return kExitOk;
    }
    acquire::install_interrupt_cleanup();
    return run(parsed.options);
}
