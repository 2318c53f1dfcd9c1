#include "tools/qvd-probe/scanner_probe.h"

#include <algorithm>
#include <cstring>

#include "interfaces/device_module.h"
#include "tools/qvd-probe/loaded_module.h"
#include "tools/qvd-probe/pnm_writer.h"

namespace probe {
namespace {

// Lines per QVdRawRead, fewer where they would pass the READ's 24-bit length.
constexpr uint32_t kLinesPerRead = 64;
constexpr size_t kMaxReadBytes = 0xFFFFFF;

std::string field_text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

std::string status_message(const char* step, int32_t status) {
    return std::string(step) + " failed with status " + std::to_string(status);
}

void print_capabilities(const ScannerCapabilities& caps, std::FILE* out) {
    std::fprintf(out, "Vendor: %s\nProduct: %s\nRevision: %s\n",
                 field_text(caps.VendorId, sizeof caps.VendorId).c_str(),
                 field_text(caps.ProductId, sizeof caps.ProductId).c_str(),
                 field_text(caps.ProductRevision, sizeof caps.ProductRevision).c_str());
    std::fprintf(out, "Optical resolution: %u x %u dpi\n", caps.MaxOpticalResX * 100u,
                 caps.MaxOpticalResY * 100u);
    std::fprintf(out, "Flatbed: %u x %u (1/100 inch)\n", caps.FlatbedWidth, caps.FlatbedLength);
    if (caps.TransparencyWidth != 0)
        std::fprintf(out, "Transparency: %u,%u %u x %u (1/1200 inch)\n", caps.TransparencyLeft,
                     caps.TransparencyTop, caps.TransparencyWidth, caps.TransparencyLength);
    const auto print_list = [out](const char* name, uint16_t count, const uint16_t* values) {
        std::fprintf(out, "%s:", name);
        for (uint16_t i = 0; i < std::min<uint16_t>(count, QV_CAPS_RESOLUTIONS); ++i)
            std::fprintf(out, " %u", values[i]);
        std::fprintf(out, "\n");
    };
    print_list("Resolutions x", caps.ResolutionCountX, caps.ResolutionsX);
    print_list("Resolutions y", caps.ResolutionCountY, caps.ResolutionsY);
}

ScanFrameParameters frame_for(const Options& o, uint32_t pixels, uint32_t lines) {
    ScanFrameParameters frame{};
    frame.UpperLeftX = o.left;
    frame.UpperLeftY = o.top;
    frame.Width = o.width;
    frame.Length = o.length;
    frame.PixelsPerLine = pixels;
    frame.Lines = lines;
    frame.ResolutionX = frame.ResolutionY = o.resolution;
    switch (o.mode) {
    case ScanMode::LineArt:
        frame.ColorMode = 3;
        frame.ImageComposition = 0;
        frame.BitsPerSample = 1;
        frame.PaddingType = 131;
        frame.Threshold = 128;
        break;
    case ScanMode::Grey8:
        frame.ColorMode = 2;
        frame.ImageComposition = 2;
        frame.BitsPerSample = 8;
        frame.PaddingType = 3;
        break;
    case ScanMode::Colour24:
    case ScanMode::Colour48:
        frame.ColorMode = 1;
        frame.ImageComposition = 5;
        frame.BitsPerSample = o.mode == ScanMode::Colour48 ? 16 : 8;
        frame.PaddingType = 3;
        break;
    }
    frame.FineScan = 1;
    frame.WaitAfterWindow = 1;
    return frame;
}

// Releases the scanner object on every path out of a scan.
class OpenScanner {
public:
    explicit OpenScanner(const DeviceEntries& entries) : m_entries(entries) {}
    ~OpenScanner() {
        uint32_t handle = m_handle;
        m_entries.release_scanner_object(&handle);
    }
    OpenScanner(const OpenScanner&) = delete;
    OpenScanner& operator=(const OpenScanner&) = delete;
    uint32_t handle() const { return m_handle; }
    uint32_t* handle_out() { return &m_handle; }

private:
    const DeviceEntries& m_entries;
    uint32_t m_handle = 0;
};

}  // namespace

int list_scanners(std::vector<ScannerListRecord>& records, std::string& error) {
    LoadedModule chooser("QVLocalChooser");
    ChooserEntries entries;
    if (!chooser.loaded() || !bind_chooser(chooser, entries)) {
        error = "the local chooser (libQVLocalChooser.so) is not in the system folder";
        return QVD_FAILURE;
    }
    ScannerListFilter filter{};
    ScannerListRecord* list = nullptr;
    int16_t count = 0;
    const int32_t status = entries.get_scanner_list(&filter, &list, &count);
    if (status != QVD_OK) {
        error = status_message("QVcGetScannerList", status);
        return status;
    }
    records.clear();
    if (list == nullptr || count <= 0)
        return QVD_OK;
    records.assign(list, list + count);
    (void)entries.release_scanner_list(&list);
    return QVD_OK;
}

std::string scanner_line(const ScannerListRecord& r) {
    return connection_name(r.ConnectionType) + "\t" + field_text(r.VendorText, sizeof r.VendorText) + "\t" +
           field_text(r.ProductText, sizeof r.ProductText);
}

// A scanner of this family holds a final scan back until the host has read
// its calibration lines and sent the first one back; the sense bytes say how
// many lines of how many bytes it has.
int32_t answer_calibration_request(const DeviceEntries& entries, uint32_t handle) {
    uint8_t sense[36] = {};
    uint32_t sense_length = 31;
    if (entries.raw_read(handle, sense, &sense_length, QVD_DATA_SENSE) != QVD_OK || sense_length < 30 ||
        (sense[2] & 0x0F) != 9 || sense[12] != 0x80 || sense[13] != 2)
        return QVD_BUSY;
    const uint32_t line = static_cast<uint32_t>(sense[24]) << 24 | static_cast<uint32_t>(sense[25]) << 16 |
                          static_cast<uint32_t>(sense[26]) << 8 | sense[27];
    const uint32_t lines = static_cast<uint32_t>(sense[28]) << 8 | sense[29];
    if (line == 0 || lines == 0 || uint64_t{line} * lines > kMaxReadBytes)
        return QVD_BUSY;
    std::vector<uint8_t> data(size_t{line} * lines);
    for (size_t done = 0; done < data.size();) {
        uint32_t length = static_cast<uint32_t>(std::min<size_t>(line, data.size() - done));
        const int32_t status = entries.raw_read(handle, data.data() + done, &length, QVD_DATA_CALIBRATION);
        if (status != QVD_OK)
            return status;
        if (length == 0)
            return QVD_BUSY;
        done += length;
    }
    uint32_t length = line;
    return entries.raw_write(handle, data.data(), &length, QVD_DATA_CALIBRATION);
}

int scan_to_file(const ScannerListRecord& record, const Options& options, std::FILE* out,
                 std::string& error) {
    const std::string name = device_module_name(record.ConnectionType);
    LoadedModule module(name.empty() ? std::string("?") : name);
    DeviceEntries entries;
    if (name.empty() || !module.loaded() || !bind_device(module, entries)) {
        error = "no device module for connection " + connection_name(record.ConnectionType) +
                (name.empty() ? std::string() : " (" + name + ")");
        return QVD_FAILURE;
    }
    const uint32_t pixels = static_cast<uint32_t>(uint64_t{options.width} * options.resolution / 1200);
    const uint32_t lines = static_cast<uint32_t>(uint64_t{options.length} * options.resolution / 1200);
    if (pixels == 0 || lines == 0) {
        error = "the window holds no pixel at this resolution";
        return QVD_BAD_ARGUMENT;
    }
    const size_t line_bytes = bytes_per_line(pixels, options.mode);
    const uint32_t lines_per_read =
        static_cast<uint32_t>(std::min<size_t>(kLinesPerRead, kMaxReadBytes / line_bytes));
    if (lines_per_read == 0) {
        error = "the window is too wide";
        return QVD_BAD_ARGUMENT;
    }
    ScannerListRecord copy = record;
    OpenScanner scanner(entries);
    int32_t status = entries.create_scanner_object(scanner.handle_out(), &copy);
    if (status != QVD_OK) {
        error = status_message("QVdCreateScannerObject", status);
        return status;
    }
    ScannerCapabilities caps;
    status = entries.get_scanner_capabilities(scanner.handle(), &caps);
    if (status != QVD_OK) {
        error = status_message("QVdGetScannerCapabilities", status);
        return status;
    }
    print_capabilities(caps, out);
    ScanFrameParameters frame = frame_for(options, pixels, lines);
    status = entries.set_scan_frame_parameter(scanner.handle(), &frame);
    if (status != QVD_OK) {
        error = status_message("QVdSetScanFrameParameter", status);
        return status;
    }
    status = entries.scan(scanner.handle(), 0);
    if (status != QVD_OK) {
        error = status_message("QVdScan", status);
        return status;
    }
    uint8_t ready = 0;
    uint32_t ready_length = 1;
    status = entries.get_status(scanner.handle(), 3, &ready, &ready_length);
    if (status == QVD_COMMAND_FAILED) {
        const int32_t answered = answer_calibration_request(entries, scanner.handle());
        if (answered != QVD_BUSY)
            status = answered;
    }
    if (status != QVD_OK) {
        error = status_message("QVdGetStatus", status);
        return status;
    }
    std::vector<uint8_t> image(line_bytes * lines);
    for (uint32_t done = 0; done < lines;) {
        const uint32_t now = std::min(lines_per_read, lines - done);
        uint32_t length = static_cast<uint32_t>(now * line_bytes);
        status = entries.raw_read(scanner.handle(), image.data() + done * line_bytes, &length, QVD_DATA_IMAGE);
        if (status != QVD_OK) {
            error = status_message("QVdRawRead", status);
            return status;
        }
        done += now;
    }
    if (!write_pnm(options.output, pixels, lines, options.mode, image)) {
        error = "cannot write " + options.output;
        return QVD_FAILURE;
    }
    std::fprintf(out, "Wrote %s: %u x %u\n", options.output.c_str(), pixels, lines);
    return QVD_OK;
}

}  // namespace probe
