// The proof's Save As: the dialog on a copy of the job, the record and band
// of the image-file writer, and the file written or the engine asked for it.
#include "source/views/proof_save_as.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win/files.h"
#include "platform/win/memory.h"
#include "platform/win/responder.h"
#include "source/control/control_window_calls.h"
#include "source/control/file_format_binding.h"
#include "source/dialogs/file_option_dialog.h"
#include "source/dialogs/file_type_choice.h"
#include "source/jobs/image_buffer.h"
#include "source/jobs/job.h"
#include "source/twain/shell/message_boxes.h"
#include "source/twain/text/text_ids.h"
#include "source/views/wnd_proof.h"

namespace proof_save {

namespace {

constexpr char kDefaultExtension[] = "BMP";

// The folder is read and written only with the lock held.
struct SharedFolder {
    std::mutex lock;
    std::string folder;
};

// Made on first use and never deleted, so it stays valid even while other statics are being
// destroyed.
SharedFolder& last_folder() {
    static auto* shared = new SharedFolder;
    return *shared;
}

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The proof's file: created for the writer, deleted again unless kept.
class OutputFile {
public:
    // CREATE_ALWAYS empties a file already under this name, and share mode 0 keeps others from
    // opening it while it is written.
    explicit OutputFile(const std::string& path) : m_path(path) {
        m_handle = platform::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // A second owner would close the handle twice and could delete a file the first one kept.
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // The handle is closed before the delete, because a file opened without sharing cannot be
    // deleted while it is open. If the open failed, nothing under the name is touched.
    ~OutputFile() {
        if (!opened())
            return;
        platform::CloseHandle(m_handle);
        if (!m_keep)
            platform::DeleteFileA(m_path.c_str());
    }
    bool opened() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    int32_t descriptor() const { return platform::file_descriptor_of(m_handle); }
    // Called once the writer has been given everything; any return before that leaves the file to
    // be deleted.
    void keep() { m_keep = true; }

private:
    std::string m_path;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_keep = false;
};

// Owns the palette's global block and frees it on leaving the scope; null is allowed and means
// there was no palette.
class PaletteBlock {
public:
    explicit PaletteBlock(HGLOBAL block) : m_block(block) {}
    PaletteBlock(const PaletteBlock&) = delete;
    PaletteBlock& operator=(const PaletteBlock&) = delete;
    ~PaletteBlock() {
        if (m_block != nullptr)
            platform::GlobalFree(m_block);
    }

private:
    HGLOBAL m_block;
};

// The one place that ties a scan mode to a palette. Both the entry count and the block made for
// the record come from it, so the two cannot disagree.
control::HandoffPalette palette_kind(int scan_mode) {
    if (scan_mode == job_ids::kMode256Colors)
        return control::HandoffPalette::Rgb332;
    if (IsGrayModeId(scan_mode))
        return control::HandoffPalette::Grey;
    if (IsLineArtModeId(scan_mode))
        return control::HandoffPalette::BlackWhite;
    return control::HandoffPalette::None;
}

}  // namespace

// Returns a copy made while the lock is held, so a later change by another thread does not reach
// the caller.
std::string LastSaveFolder() {
    std::lock_guard<std::mutex> hold(last_folder().lock);
    return last_folder().folder;
}

void ResetLastSaveFolder() {
    std::lock_guard<std::mutex> hold(last_folder().lock);
    last_folder().folder.clear();
}

// Has to run before dialog_setup, which offers formats by scan mode; the record's colour mode and
// palette are later taken from the changed mode too.
void prepare_copy(CJob& copy) {
    if (copy.GetScanMode() == job_ids::kModeColorToGrey)
        copy.SetScanMode(job_ids::kModeGrey);
}

DialogSetup dialog_setup(const CJob& copy) {
    DialogSetup setup;
    setup.formats = output_formats::offered_formats(copy.GetScanMode(), FALSE, false);
    // A negative entry, for a format that is not among those offered, becomes 0, the first one.
    setup.preselected = std::max(setup.formats.entry_of(copy.GetFileFormat()), 0);
    setup.initial_folder = LastSaveFolder();
    // The folder confirmed last wins over the job's own path. An empty job path ends up as "/",
    // and testing for empty first keeps back() from being called on an empty string.
    if (setup.initial_folder.empty()) {
        setup.initial_folder = copy.GetJobPath();
        if (setup.initial_folder.empty() || !is_separator(setup.initial_folder.back()))
            setup.initial_folder += '/';
    }
    setup.file_name = copy.GetJobName(TRUE);
    setup.jpeg_quality = file_dialogs::clamp_quality(copy.GetJpegOption());
    return setup;
}

// Both separators count, whichever comes last: "a\b/c.bmp" gives "a\b/" and "c.bmp". Joining the
// parts gives the path back unchanged.
SplitPath split_at_last_separator(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos)
        return SplitPath{std::string(), path};
    return SplitPath{path.substr(0, cut + 1), path.substr(cut + 1)};
}

// Colour-match keeps the tone in every scan mode, full control only for grey ones; in all other
// cases it is reset.
bool resets_tone(const OperatorModes& modes, int scan_mode) {
    if (modes.match_mode)
        return false;
    return !(modes.full_control && IsGrayModeId(scan_mode));
}

std::string apply_choice(CJob& copy, const std::string& chosen_path, int format_id, int jpeg_quality,
                         const OperatorModes& modes) {
    const SplitPath split = split_at_last_separator(chosen_path);
    copy.SetJobPath(split.folder);
    copy.SetJobName(split.name);
    // For formats other than JPEG the copy's own option is passed back in, so the quality shown in
    // the dialog does not replace it.
    copy.SetFileFormat(format_id, format_id == output_formats::kFormatJpeg ? jpeg_quality : copy.GetJpegOption());
    {
        // The lock is held for this assignment alone, not during the work on the job copy.
        std::lock_guard<std::mutex> hold(last_folder().lock);
        last_folder().folder = split.folder;
    }
    if (resets_tone(modes, copy.GetScanMode()))
        copy.ResetToneSettings();
    return split.folder + split.name;
}

// The first matching test decides, so the order matters for a mode that more than one of them
// accepts.
int record_color_mode(int scan_mode) {
    if (IsLineArtModeId(scan_mode))
        return FILEFORMAT_LINE_ART;
    if (IsGrayModeId(scan_mode))
        return FILEFORMAT_GREY;
    if (IsCmykModeId(scan_mode))
        return FILEFORMAT_CMYK;
    if (scan_mode == job_ids::kMode256Colors)
        return FILEFORMAT_PALETTE;
    if (IsRgbModeId(scan_mode))
        return FILEFORMAT_RGB;
    if (scan_mode == job_ids::kModeLab)
        return FILEFORMAT_LAB;
    return -1;
}

// The 3-3-2 palette has 8 x 8 x 4 = 256 entries and grey one for each 8-bit value; black and white
// needs 2, and a mode without a palette gives 0.
int palette_entries(int scan_mode) {
    switch (palette_kind(scan_mode)) {
    case control::HandoffPalette::Rgb332:
    case control::HandoffPalette::Grey:
        return 256;
    case control::HandoffPalette::BlackWhite:
        return 2;
    default:
        return 0;
    }
}

// The path and the mode are checked before the palette is made, so those early returns leave
// *palette null and the caller has nothing to free. Width, height and depth come from pixels, not
// from the image, since the reduction may have changed the depth.
int fill_record(FileFormatRecord& record, const CJob& job, const std::string& path, const CImageBuffer& image,
                const RecordPixels& pixels, const PaletteMaker& make_palette, HGLOBAL* palette) {
    *palette = nullptr;
    record = FileFormatRecord{};
    // Cut to its field the path would name another file than the user chose.
    if (path.size() >= sizeof record.path)
        return text::kTextDlgTextInvalidPath;
    const int color_mode = record_color_mode(job.GetScanMode());
    if (color_mode < 0)
        return -1;
    // The length check left room for the terminating zero, which is copied along with the path.
    std::memcpy(record.path, path.c_str(), path.size() + 1);
    record.format = static_cast<uint16_t>(job.GetFileFormat());
    record.width = pixels.width;
    record.height = pixels.lines;
    record.color_mode = static_cast<uint16_t>(color_mode);
    // The depth of the data given, which the writer holds the mode to.
    record.bits_per_pixel = pixels.bits_per_pixel;
    record.bits_per_sample = pixels.bits_per_sample;
    record.x_resolution = static_cast<uint32_t>(image.GetXDpi());
    record.y_resolution = static_cast<uint32_t>(image.GetYDpi());
    record.jpeg_quality =
        job.GetFileFormat() == output_formats::kFormatJpeg ? static_cast<uint16_t>(job.GetJpegOption()) : 0;
    record.palette_entries = static_cast<uint16_t>(palette_entries(job.GetScanMode()));
    const control::HandoffPalette kind = palette_kind(job.GetScanMode());
    // Modes without a palette leave the pointer null and the entry count 0, which is not an error;
    // only a failed allocation is.
    if (kind != control::HandoffPalette::None) {
        *palette = make_palette(kind);
        if (*palette == nullptr)
            return text::kTextMemoryLow;
    }
    record.palette = *palette;
    record.reorder = 0;
    return 0;
}

// Line art 10 pixels wide and 20 lines high gives 20 x 2 = 40 bytes. The band only points into
// pixels, which must outlive it and not be resized until the writer has taken it.
FileFormatBand whole_image_band(RecordPixels& pixels) {
    FileFormatBand band{};
    band.left = 0;
    band.first_line = 0;
    band.bytes = pixels.lines * pixels.bytes_per_line;
    band.bytes_per_line = pixels.bytes_per_line;
    band.mode = FILEFORMAT_BAND_APPEND;
    band.data = pixels.bytes.data();
    return band;
}

// Each function goes to the control window's binding when it is called, so building this loads
// nothing.
WriterBinding ControlWindowWriter() {
    WriterBinding writer;
    writer.ensure_loaded = [] { return EnsureFileFormatLoaded(); };
    writer.call = [](int32_t command, int32_t file, void* record) { return CallFileFormat(command, file, record); };
    writer.library_path = [] { return GetFileFormatLibraryPath(); };
    writer.make_palette = [](control::HandoffPalette kind) { return control::MakeHandoffPalette(kind); };
    return writer;
}

// The calls have a fixed order: library loaded, file made, pixels and record prepared, then begin,
// band and end. Everything after the open relies on the OutputFile to remove the file on an early
// return.
BOOL WriteImageFile(const CImageBuffer* processed, const CJob& job, const std::string& path,
                    const WriterBinding& writer) {
    if (processed == nullptr || processed->IsEmpty())
        return FALSE;
    // Only 1 counts as loaded; any other result is shown with the library's path.
    if (writer.ensure_loaded() != 1) {
        ShowWarningWithText(text::kTextMsgFileNotFound, writer.library_path());
        return FALSE;
    }
    // Refused before any file is made, so nothing is left under the name.
    if (path.size() >= sizeof FileFormatRecord::path) {
        ShowWarningWithText(text::kTextDlgTextInvalidPath, path);
        return FALSE;
    }
    OutputFile file(path);
    if (!file.opened()) {
        ShowWarning(text::kTextMsgErrorOpenFile);
        return FALSE;
    }
    RecordPixels pixels;
    const int color_mode = record_color_mode(job.GetScanMode());
    // A mode without a kind skips the conversion and leaves pixels empty; fill_record then returns
    // -1, which ends the save without a message.
    if (color_mode >= 0 && !pixels_for_mode(*processed, color_mode, &pixels)) {
        ShowWarning(text::kTextMemoryLow);
        return FALSE;
    }
    FileFormatRecord record{};
    HGLOBAL palette_block = nullptr;
    const int filled = fill_record(record, job, path, *processed, pixels, writer.make_palette, &palette_block);
    // Takes the block before the result is looked at, so it is freed on every way out, and lives
    // until the writer's last call because the record points to it.
    const PaletteBlock palette(palette_block);
    if (filled != 0) {
        if (filled > 0)
            ShowWarning(filled);
        return FALSE;
    }
    // The record goes first because it describes the data; the band after it carries only the
    // lines.
    if (writer.call(FILEFORMAT_BEGIN, file.descriptor(), &record) != 0) {
        ShowWarning(text::kTextMsgErrorOpenFile);
        return FALSE;
    }
    FileFormatBand band = whole_image_band(pixels);
    if (writer.call(FILEFORMAT_WRITE_BAND, file.descriptor(), &band) != 0) {
        ShowWarning(text::kTextMsgErrorWriteFile);
        return FALSE;
    }
    uint8_t nothing[16] = {};
    writer.call(FILEFORMAT_END, file.descriptor(), nothing);
    // Reached only when both begin and the band returned 0.
    file.keep();
    return TRUE;
}

// The dialog and the changes work on a copy, so cancelling leaves the current job and the
// remembered folder as they were. IDOK says that a file was asked for, not that it was written.
int SaveProofAs(const CJob& current, const SaveAsServices& services) {
    CJob copy(current);
    prepare_copy(copy);
    const DialogSetup setup = dialog_setup(copy);
    if (setup.formats.formats.empty())
        return IDCANCEL;
    // The filter, like setup, is a local that outlives the dialog, which is given bare pointers to
    // their text.
    const std::string filter = setup.formats.filter();
    QFileOptionDialog dialog(kDefaultExtension, setup.file_name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                             filter.c_str(), services.parent);
    // The user picks the type here, whichever host runs us.
    dialog.SetKeepFileTypes(TRUE);
    dialog.SetJpegQuality(setup.jpeg_quality);
    // The dialog counts filters from 1, the preselected entry from 0: entry 2 becomes index 3.
    dialog.m_ofn.nFilterIndex = static_cast<DWORD>(setup.preselected + 1);
    dialog.m_ofn.Flags |= OFN_NONETWORKBUTTON;
    dialog.m_ofn.lpstrInitialDir = setup.initial_folder.c_str();
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    const int format = setup.formats.id_at(static_cast<int>(dialog.m_ofn.nFilterIndex));
    const std::string path = apply_choice(copy, dialog.GetPathName(), format, dialog.GetJpegQuality(), services.modes);
    // Exactly one of the two ways is used, by mode; a service that is not set is skipped and IDOK
    // still comes back.
    if (services.modes.ipm_mode) {
        if (services.write_image_file)
            services.write_image_file(copy, path);
    } else if (services.scan_proof) {
        services.scan_proof(copy, path);
    }
    return IDOK;
}

}  // namespace proof_save

// The functions capture this and are called only inside SaveProofAs, so they do not outlive the
// window's handler. The image is processed only when the write is asked for, after the user has
// confirmed; without m_output a null image goes on, and WriteImageFile returns FALSE silently.
void CWndProof::OnSaveAs() {
    ControlWindowCallsBase* control = ControlWindowCalls();
    const CJob* current = control != nullptr ? control->GetCurrentJob() : nullptr;
    if (current == nullptr)
        return;
    proof_save::SaveAsServices services;
    services.parent = this;
    services.modes.match_mode = control->IsVentoraMatchMode() != FALSE;
    services.modes.full_control = control->IsFullControlMode() != FALSE;
    services.modes.ipm_mode = control->IsIpmMode() != FALSE;
    services.write_image_file = [this](const CJob& job, const std::string& path) {
        // The separation kit's tone goes into the file, as the proof shows it.
        const std::unique_ptr<CImageBuffer> processed =
            m_output != nullptr ? ProcessWithIpm(*m_output) : std::unique_ptr<CImageBuffer>();
        return proof_save::WriteImageFile(processed.get(), job, path, proof_save::ControlWindowWriter());
    };
    services.scan_proof = [this](const CJob& job, const std::string& path) { return ScanProof(CJob(job), path); };
    proof_save::SaveProofAs(*current, services);
    // Gives the focus back to the proof after the dialog, on cancel as well.
    SetFocus();
}
