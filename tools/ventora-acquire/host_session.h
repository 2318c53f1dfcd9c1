// One acquisition as a sequence of TWAIN steps through the source manager:
// open the manager, pick and open the source, negotiate, enable, wait for
// the source's notice, transfer, close. Each step reports ok, failed, or
// not built yet; the destructor closes whatever is still open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <functional>

#include "platform/twain/twain.h"
#include "tools/ventora-acquire/acquired_image.h"
#include "tools/ventora-acquire/band_stream.h"
#include "tools/ventora-acquire/options.h"

namespace acquire {

enum class StepStatus { Ok, Failed, NotBuilt };

struct StepResult {
    StepStatus status = StepStatus::Ok;
    std::string message;  // for the user when not Ok

    bool ok() const { return status == StepStatus::Ok; }
};

class HostSession {
public:
    explicit HostSession(DSMENTRYPROC dsm_entry);
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // The host's own identity, as the manager sees it, and the open source's.
    const TW_IDENTITY& host_identity() const { return m_host; }
    const TW_IDENTITY& source_identity() const { return m_source; }

    StepResult open_manager();
    StepResult list_sources(std::vector<TW_IDENTITY>& sources);
    // The default source's identity, read by the manager without opening it.
    StepResult default_source(TW_IDENTITY& identity);
    StepResult open_source();
    StepResult negotiate(const Options& options);
    StepResult enable(ShowUi show_ui);
    // Polls DAT_EVENT MSG_PROCESSEVENT until the source sends a notice or
    // the clock reaches deadline_ms; late is the failure's message then.
    StepResult wait_for_notice(uint64_t deadline_ms, const std::string& late, TW_UINT16& message);
    // One image by the mechanism of the options; pending is the count the
    // source reports at MSG_ENDXFER. progress(done, total) as strips arrive.
    // With bands, a memory transfer's rows go there as they arrive and the
    // image keeps its shape only; other transfers hold the whole image.
    StepResult transfer_image(const Options& options, AcquiredImage& image, int& pending,
                              const std::function<void(uint64_t, uint64_t)>& progress, BandSink* bands = nullptr);
    // Disables (when enabled) and closes the source, then the manager.
    StepResult close();

private:
    TW_UINT16 call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // "what failed (TWRC n, TWCC m)" with the condition asked of dest.
    StepResult failure(const std::string& what, TW_UINT16 rc, TW_IDENTITY* dest);
    StepResult set_capability(TW_UINT16 capability, TW_UINT16 item_type, TW_UINT32 value, const char* name);
    StepResult set_frame(const Options& options);
    StepResult receive_memory(const TW_IMAGEINFO& info, AcquiredImage& image,
                              const std::function<void(uint64_t, uint64_t)>& progress, BandStream* stream);
    StepResult receive_streamed(const TW_IMAGEINFO& info, AcquiredImage& image,
                                const std::function<void(uint64_t, uint64_t)>& progress, BandSink& bands);
    StepResult receive_native(AcquiredImage& image);
    StepResult receive_file(const Options& options, AcquiredImage& image);
    StepResult end_transfer(int& pending);

    DSMENTRYPROC m_dsm_entry;
    TW_IDENTITY m_host;
    TW_IDENTITY m_source;
    bool m_manager_open = false;
    bool m_source_open = false;
    bool m_enabled = false;
};

}  // namespace acquire
