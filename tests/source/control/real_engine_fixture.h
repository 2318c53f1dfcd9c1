// A data source in a private copy of the system folder whose engine, image
// library, writer, modules and still-image service are the real ones,
// scanning a simulated scanner; only the source manager is the test's.
#pragma once

#include <functional>
#include <string>

#include "interfaces/engine.h"
#include "platform/win/unique_handle.h"
#include "source/control/ventora_control.h"
#include "source_fixture.h"

namespace twain_test {

// The SCSI scanner of the shipped simulator, alone.
extern const char kScsiSimulator[];

// A front on the real engine, registered in the loader in its place: it
// forwards every entry, and changes each frame of the batches it is handed
// before the engine sees them, for frames the data source never asks for.
class EngineFront {
public:
    using Rewrite = void (*)(ScanBatchEntry& entry);
    // Loads the engine of folder; false when it or an entry is missing.
    bool install(const std::string& folder, Rewrite rewrite);

private:
    static int32_t rewritten_scan(ScanBatchHeader* header, EngineNotifyProc notify, int32_t user);
    platform::UniqueDl m_engine;
};

class RealEngineSource : public SourceFixture {
protected:
    // Copies the libraries and module tables in, writes the simulator's ini,
    // loads and opens the source on its chosen scanner. before_load may
    // register modules of its own in the loader; false fails the set-up.
    void SetUpWith(const std::string& simulator, const std::function<bool()>& before_load = {});

    QVgVentoraControl& Control() { return *GetControlWindow(); }
    CJob& Job() { return *Control().GetCurrentJob(); }
    std::string PreviewFile() const { return m_folder->user_path() + "QVgPreview"; }

    // A preview of area (1/1200 inch) at dpi, pumped until its end has been
    // handled and its raw file written; false when that took too long.
    bool Preview(const RECT& area, int dpi);
};

}  // namespace twain_test
