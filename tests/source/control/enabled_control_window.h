// The control window enabled with its user interface, its child windows
// and the separation library behind recording stand-ins.
#pragma once

#include <string>
#include <vector>

#include "open_control_window.h"
#include "recording_child_windows.h"
#include "source/control/ipm_library.h"
#include "source/control/separation_library_calls.h"

namespace twain_test {

// Logs each command and image call; open answers as a test says.
class RecordingSeparationLibrary : public SeparationLibraryCalls {
public:
    std::vector<std::string> log;
    // Answered to kOpen alone; every other command gets 0. It is cast to unsigned on the way out,
    // so a test that sets -1 hands the caller 0xFFFFFFFF.
    int open_status = 0;
    int processed = 1;
    int scaled = 1;
    RECT scaled_rect{1, 2, 30, 40};
    // The log holds just the word "scale", so the value passed is kept here: the last one given,
    // or 0 while ScaleImage has not been called.
    int32_t scale_seen = 0;

    uint32_t Command(uint32_t command) override {
        log.push_back(std::to_string(command));
        return command == ipm_library::kOpen ? static_cast<uint32_t>(open_status) : 0;
    }
    int ProcessImageData(uint8_t*, const BufferFileHeader*, int32_t first, int32_t second) override {
        log.push_back("process " + std::to_string(first) + " " + std::to_string(second));
        return processed;
    }
    int ScaleImage(uint8_t*, const BufferFileHeader*, int32_t scale_milli, RECT* rect) override {
        log.push_back("scale");
        scale_seen = scale_milli;
        // With scaled set to 0 the caller's rectangle stays as it was, so a test can tell a
        // refused scaling from one that answered 1, 2, 30, 40.
        if (scaled != 0)
            *rect = scaled_rect;
        return scaled;
    }
};

class EnabledControlWindow : public OpenControlWindow {
protected:
    void SetUp() override {
        OpenControlWindow::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this stops the
        // setup here before it uses a window that did not open.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(Enable(1), TWRC_SUCCESS);
        Control().SetChildWindows(m_windows.windows());
        Control().SetSeparationLibrary(&m_library);
        // Cleared last, so a test reads only what its own actions cause.
        m_windows.log.clear();
    }
    void TearDown() override {
        // A test may have closed the window itself. If it still stands, it must let go of the
        // recorders, which are members of this fixture and end with it.
        if (GetControlWindow() != nullptr) {
            Control().SetChildWindows(ChildWindows{});
            Control().SetSeparationLibrary(nullptr);
            Control().SetDeferredModules(nullptr);
        }
        SourceFixture::TearDown();
    }

    RecordingChildWindows m_windows;
    RecordingSeparationLibrary m_library;
};

}  // namespace twain_test
