// The engine's bindings to the image library (QVDSP) and the image-file
// writer (QVFileFormat): each is loaded from the system folder on the first
// call that needs it and kept; every entry point is looked up at its call.
// A library that does not load answers -22, a missing entry point -6.
#pragma once

#include <cstdint>

#include "interfaces/image_library.h"

namespace engine {

int32_t DspProcessImage(int32_t command, ScanJob* job);
int32_t DspGenerateScanFrameList(const char* raw_path, int32_t holder_type, FrameEntry* frames,
                                 int16_t* count);
int32_t DspSetScannerID(int32_t model_id);
// Always 0.
int32_t FreeDspLibrary();

// FileFormat (command, file, record or band) of the writer.
int32_t CallFileFormat(int32_t command, int32_t file, void* record);
// 5 when the writer is not loaded, else 0.
int32_t FreeFileFormatLibrary();

}  // namespace engine
