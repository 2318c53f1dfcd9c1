#include "source/control/ipm_library.h"

// Until the library binding lands the library never opens: every command
// answers that it cannot be loaded and nothing reaches an image.
uint32_t IpmLibCommand(uint32_t /*command*/, IpmImageRequest* /*request*/) {
    return ipm_library::kNotLoaded;
}

int IpmProcessImageData(uint8_t* /*memory*/, const BufferFileHeader* /*header*/,
                        int32_t /*first_value*/, int32_t /*second_value*/) {
    return 0;
}

int IpmScaleImage(uint8_t* /*memory*/, const BufferFileHeader* /*header*/,
                  int32_t /*scale_milli*/, RECT* /*rectangle*/) {
    return 0;
}
