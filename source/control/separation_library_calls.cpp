// The separation library as the control window reaches it by default: the
// binding's own entry points.
#include "source/control/separation_library_calls.h"

#include "source/control/ipm_library.h"

namespace {

class LoadedLibrary final : public SeparationLibraryCalls {
public:
    uint32_t Command(uint32_t command) override { return IpmLibCommand(command, nullptr); }
    int ProcessImageData(uint8_t* data, const BufferFileHeader* header, int32_t first, int32_t second) override {
        return ::IpmProcessImageData(data, header, first, second);
    }
    int ScaleImage(uint8_t* data, const BufferFileHeader* header, int32_t scale_milli, RECT* rect) override {
        return ::IpmScaleImage(data, header, scale_milli, rect);
    }
};

}  // namespace

SeparationLibraryCalls& LoadedSeparationLibrary() {
    static LoadedLibrary library;
    return library;
}
