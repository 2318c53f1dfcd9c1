#include "source/control/frame_detection_links.h"

#include "source/control/ventora_control.h"

namespace control {
namespace {

class ControlFrameLinks : public FrameDetectionLinks {
public:
    explicit ControlFrameLinks(QVgVentoraControl& window) : m_window(window) {}

    const CImageBuffer* GetPreviewImage() override { return m_window.GetPreviewImage(); }
    CJobList* GetJobList() override { return m_window.GetJobList(); }
    void GenerateScanFrameList(int holderType, FrameEntry* entries, int16_t* count) override {
        // An engine without the finder, or a finder that fails before it
        // counts, finds nothing.
        *count = 0;
        static_cast<void>(m_window.GetEngineInterface()->GenerateScanFrameList(holderType, entries, count));
    }

private:
    QVgVentoraControl& m_window;
};

}  // namespace

std::unique_ptr<FrameDetectionLinks> MakeFrameDetectionLinks(QVgVentoraControl& window) {
    return std::make_unique<ControlFrameLinks>(window);
}

}  // namespace control
