// The proof window's Save As: the proof written as an image file in a format
// the job's scan mode allows. Every change the user makes goes on a copy of
// the current job; the folder confirmed last is where the next Save As
// opens while the data source stays loaded. Outside the separation mode the
// engine writes the file from the saved preview; in it the proof's own
// processed image goes to the image-file writer here (WriteImageFile).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "interfaces/file_format.h"
#include "platform/win/types.h"
#include "source/control/output_formats.h"
#include "source/control/separation_output.h"
#include "source/views/proof_pixels.h"

class CImageBuffer;
class CJob;
namespace platform {
class CWnd;
}

namespace proof_save {

// The folder (with its separator) of the last Save As the user confirmed;
// empty until then. Tests start from empty.
std::string LastSaveFolder();
void ResetLastSaveFolder();

// What the save-option dialog opens on for the job copy.
struct DialogSetup {
    output_formats::Offered formats;
    int preselected = 0;         // 0-based entry: the copy's format, else the first
    std::string initial_folder;  // ends in a separator
    std::string file_name;       // the copy's name with its extension
    int jpeg_quality = 1;        // the copy's JPEG option held to 1..5
};

// A Color to Gray job is saved as the Gray 256 job it gives.
void prepare_copy(CJob& copy);
DialogSetup dialog_setup(const CJob& copy);

// The path cut after its last separator of either kind.
struct SplitPath {
    std::string folder;  // with the separator; empty for a bare name
    std::string name;
};
SplitPath split_at_last_separator(const std::string& path);

// The operator's mode as the tone reset reads it.
struct OperatorModes {
    bool match_mode = false;    // colour-match: tone settings are the profile's
    bool full_control = false;  // full control: a grey job keeps its tone
    bool ipm_mode = false;      // the separation program's mode
};
bool resets_tone(const OperatorModes& modes, int scan_mode);

// The user's choice applied to the copy: folder, name, format and, for
// JPEG, the quality; the folder becomes the last one; then the tone reset.
// The full path comes back.
std::string apply_choice(CJob& copy, const std::string& chosen_path, int format_id, int jpeg_quality,
                         const OperatorModes& modes);

// The writer's colour mode of a scan mode, -1 for a mode the record has no
// kind for; and how many palette entries go with it.
int record_color_mode(int scan_mode);
int palette_entries(int scan_mode);

// Fills record for command 1 of the writer from the pixels the band will
// give (their size and depth) and the image's resolution, the palette
// block made and handed back in *palette (the caller frees it). 0, or the text id of the
// message to show: MemoryLow when no palette block could be had, the path
// message when the path does not fit its field (never cut: the writer
// would make a file under another name). -1 for a mode without a kind,
// which fails without a message.
using PaletteMaker = std::function<HGLOBAL(control::HandoffPalette)>;
int fill_record(FileFormatRecord& record, const CJob& job, const std::string& path, const CImageBuffer& image,
                const RecordPixels& pixels, const PaletteMaker& make_palette, HGLOBAL* palette);
// The one band of command 2: the whole image.
FileFormatBand whole_image_band(RecordPixels& pixels);

// How the writer is reached: the control window's binding unless a test
// puts another in place.
struct WriterBinding {
    std::function<int()> ensure_loaded;
    std::function<int32_t(int32_t command, int32_t file, void* record)> call;
    std::function<std::string()> library_path;
    PaletteMaker make_palette;
};
WriterBinding ControlWindowWriter();

// The processed image written to path through the writer. FALSE after any
// failure, each shown with its message; a file made and then failed is
// deleted. No image: FALSE without a message.
BOOL WriteImageFile(const CImageBuffer* processed, const CJob& job, const std::string& path,
                    const WriterBinding& writer);

// What Save As asks of the proof window around it.
struct SaveAsServices {
    platform::CWnd* parent = nullptr;
    OperatorModes modes;
    // The separation mode's own writing, with the job copy and full path.
    std::function<BOOL(const CJob& job, const std::string& path)> write_image_file;
    // The engine's proof into path (outside the separation mode).
    std::function<int(const CJob& job, const std::string& path)> scan_proof;
};

// The Save As command on the current job: the dialog, then the file. The
// current job is never changed. IDOK when a file was asked for.
int SaveProofAs(const CJob& current, const SaveAsServices& services);

}  // namespace proof_save
