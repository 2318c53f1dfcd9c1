// The simulated SCSI-2 scanner: a transport-level device that answers every
// command the device modules send, the default device behind the
// still-image service, the USB bridge and the sharing server.
//
// What it provides:
//  - SimulatedScanner::execute(cdb, data, length): one command; returns the
//    transport status (QV_SCSI_STATUS_*, with QV_SCSI_STATUS_SENSE_VALID
//    when the sense bytes are valid), the bytes moved and the 36 sense bytes.
//    TEST UNIT READY, REQUEST SENSE, INQUIRY (standard 512 bytes and vital
//    product page 0xC0 with the 64-bit unique id at 16-23), RESERVE/RELEASE
//    UNIT, OBJECT POSITION, SCAN, SET WINDOW, READ(10) (image data, type 0;
//    calibration data, type 0x80), SEND(10) (gamma tables, type 3, kept and
//    applied to the image; calibration write-back, type 0x80). Other
//    opcodes get ILLEGAL REQUEST 5/20/00.
//  - Image data in the raw line order that the modules' reassembly undoes:
//    plain; colour delay (red 2D and green D lines behind blue); line delay
//    with line averaging (fine mode), row gaps and half-line stagger (high
//    mode). See raw_layout.h.
//  - FaultSettings: busy, warm-up, window processing, a sense error on the
//    k-th command, selection time-out, short and cut-off reads, a vanishing
//    device, a hang until released, unit attention after reset, calibration
//    pending with any N and L, a wrong unique id. The profile's descriptor
//    length can be any value.
//  - A log of every CDB (command_log), also appended to a file when asked.
//  - render_chart: the deterministic test chart for a window, resolution and
//    mode, the oracle of every image test (chart.h holds the line renderer).
// Settings come from SimScanner.ini in the system folder (simulator_config.h)
// or from a test.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/scsi_command_block.h"
#include "simulated/scanner/chart.h"
#include "simulated/scanner/gamma_tables.h"

namespace scanner {

enum class Connection { Ieee1394, Usb, Scsi };

// How the scanner orders the lines of a colour or staggered read.
enum class LineLayout {
    Plain,        // every line whole and aligned
    ColourDelay,  // raw line j: blue of j, green of j - D, red of j - 2D
    LineDelay,    // line-average, row-gap and stagger scanner
};

// When a line-delay scanner averages lines. The window does not carry the
// modules' fine flag, so Auto takes a final scan at 300 < x <= 1200 dpi as
// fine and a SCAN with the preview bit (0x80) as not fine.
enum class FineMode { Auto, On, Off };

// One model's INQUIRY identity and geometry: a row of the model table.
struct ModelProfile {
    std::string name;       // profile key, e.g. "Lumora 525"
    std::string vendor;     // INQUIRY 8-15, blank padded
    std::string product;    // 16-31, in the model table's own case
    std::string revision;   // 32-35
    LineLayout layout = LineLayout::Plain;
    uint8_t base_resolution = 12;    // 115
    uint8_t optical_x = 12;          // 116: hundreds of dpi
    uint8_t optical_y = 12;          // 117
    uint16_t flatbed_width = 850;    // 118-119: 1/100 inch
    uint16_t flatbed_length = 1170;  // 120-121
    uint16_t transparency[4] = {0, 0, 0, 0};  // 122-129: left, top (1/1200 in), width, length
    uint16_t second_area[4] = {0, 0, 0, 0};   // 134-141
    uint8_t line_average = 1;        // A: 142 high nibble
    uint8_t stagger = 0;             // E: 142 low nibble
    uint8_t row_gap = 0;             // G: 144
    uint8_t window_ready = 1;        // 145: 0 = poll sense after SET WINDOW
    uint16_t descriptor_length = 82; // 146-147
    uint8_t flags36 = 0x04;          // 36: 0x04 gamma
    uint8_t flags97 = 0;             // 97: 0x10 / 0x20 levels stretch
    uint8_t flags130 = 0;            // 130: 0x40 bridge gamma down-sampling
    uint8_t depth102 = 0x10;         // 102: input depth flags
    uint8_t byte96 = 0x02;           // 96: single-pass colour etc.
    uint8_t shading154 = 0;          // 154: shading geometry
    uint8_t calibration_format = 0;  // calibration-pending sense byte 30: 1 = 24-bit lines
    uint16_t max_resolution = 2400;  // refuses windows above this
};

// Built-in profiles (the ini may override fields and add models).
std::vector<ModelProfile> builtin_model_profiles();

struct FaultSettings {
    int busy_polls = 0;              // TEST UNIT READY answers BUSY (5) this many times
    int warm_up_polls = 0;           // TEST UNIT READY answers NOT READY 2/04/01 this many times
    int polls_from_command = 0;      // busy and warm-up polls begin at the k-th command (0: at once)
    int window_busy_polls = 0;       // after each SET WINDOW: TEST UNIT READY / REQUEST SENSE see 9/80/01 this many times
    int sense_error_on_command = 0;  // the k-th command (1-based) ends in CHECK CONDITION ...
    uint8_t sense_error_key = 4;     // ... with this key (hardware error) ...
    uint8_t sense_error_asc = 0x44;  // ... ASC ...
    uint8_t sense_error_ascq = 0;    // ... ASCQ
    int selection_timeout_on_command = 0;  // from the k-th command on: selection time-out (0x0A)
    uint32_t short_read_bytes = 0;   // an image READ moves at most this many bytes, status 0x12
    int cut_off_after_reads = 0;     // after k image READs the device vanishes
    int hang_on_command = 0;         // the k-th command blocks until release_hang() or vanish()
    bool unit_attention_after_reset = false;  // 6/29/00 once after a reset
    bool calibration_pending = false;        // sense 9/80/02 until calibration data was read
    // With calibration_pending: TEST UNIT READY reports the pending data
    // once after each final SCAN (the sense keeps it), as a scanner that waits
    // for the host's calibration exchange does; a one-pass batch's later
    // frames (window mode 0x89) ask for none.
    bool calibration_reported_once = false;
    uint32_t calibration_lines = 4;          // N in sense 28-29
    uint32_t calibration_length = 0;         // L in sense 24-27; 0 = a line of the window
    bool wrong_unique_id = false;    // page 0xC0 answers another id
};

struct DeviceSettings {
    std::string model = "Lumora 525";   // a ModelProfile name
    Connection connection = Connection::Ieee1394;
    uint8_t path = 0, target = 0, lun = 0;
    uint64_t unique_id = 0;
    std::string serial;
    FineMode fine_mode = FineMode::Auto;
    FaultSettings faults;
    std::string log_file;   // full path; every CDB is appended when set
};

struct ScsiResult {
    uint8_t status = QV_SCSI_STATUS_SUCCESS;  // QV_SCSI_STATUS_* | flags
    uint32_t transferred = 0;
    std::array<uint8_t, QV_SCSI_SENSE_LENGTH> sense{};
};

// The window as the scanner took it from SET WINDOW (first descriptor;
// colour when three descriptors came or composition is 5).
// The window's source byte: 255 is the transparency unit (negative film
// goes out as 255 too); 17 is the flatbed and 1 the document feeder, and a
// window that leaves it 0 is taken as the flatbed as well.
constexpr bool is_transparency_source(uint8_t source) { return source == 0xFF; }

struct ScanWindow {
    uint16_t x_resolution = 0, y_resolution = 0;
    uint32_t left = 0, top = 0, width = 0, length = 0;  // 1/1200 inch
    uint8_t brightness = 0, threshold = 0, contrast = 0;
    uint8_t composition = 0;     // 0 line art, 2 grey, 5 colour
    uint8_t bits_per_pixel = 8;  // per sample
    uint8_t padding = 0;         // byte 29
    uint8_t source = 0;          // byte 47: see is_transparency_source
    uint32_t pixels_per_line = 0;  // bytes 68-71
    uint32_t lines = 0;            // bytes 72-75
    uint8_t vendor[42] = {};       // bytes 40-81 as sent
    int descriptor_count = 0;
};

class SimulatedScanner {
public:
    SimulatedScanner(ModelProfile profile, DeviceSettings settings);
    ~SimulatedScanner();
    SimulatedScanner(const SimulatedScanner&) = delete;
    SimulatedScanner& operator=(const SimulatedScanner&) = delete;

    // One command. data is read from (SET WINDOW, SEND) or written to (the
    // others) for up to length bytes. Thread safe; a hang fault blocks only
    // the caller.
    // initiator names the caller (a device object): RESERVE UNIT keeps the
    // others out until RELEASE UNIT or a reset.
    ScsiResult execute(const uint8_t* cdb, uint32_t cdb_length, uint8_t* data, uint32_t length,
                       uintptr_t initiator = 0);

    void reset();          // a device reset: window, scan and gamma dropped
    void release_hang();   // lets a command held by hang_on_command finish
    void vanish();         // from now on every command times out; wakes a hang
    void set_faults(const FaultSettings& faults);
    void set_fine_mode(FineMode mode);

    const ModelProfile& profile() const { return m_profile; }
    const DeviceSettings& settings() const { return m_settings; }
    std::array<uint8_t, 512> inquiry_data() const;
    // Each CDB as upper-case hex bytes separated by blanks, in order.
    std::vector<std::string> command_log() const;
    ScanWindow window() const;
    bool gamma_loaded() const;
    int commands_executed() const;

private:
    struct Raw;
    ScsiResult dispatch(const uint8_t* cdb, uint32_t cdb_length, uint8_t* data, uint32_t length);
    ScsiResult test_unit_ready();
    ScsiResult request_sense(uint8_t* data, uint32_t length, uint32_t allocation);
    ScsiResult inquiry(const uint8_t* cdb, uint8_t* data, uint32_t length);
    ScsiResult set_window(const uint8_t* data, uint32_t length, uint32_t transfer);
    ScsiResult scan(uint8_t control);
    ScsiResult read(uint8_t type, uint8_t* data, uint32_t length, uint32_t transfer);
    ScsiResult send(uint8_t type, const uint8_t* data, uint32_t length, uint32_t transfer);
    ScsiResult read_image(uint8_t* data, uint32_t length);
    ScsiResult check_condition(uint8_t key, uint8_t asc, uint8_t ascq);
    void fill_sense(std::array<uint8_t, QV_SCSI_SENSE_LENGTH>& sense, uint8_t key, uint8_t asc,
                    uint8_t ascq) const;
    bool fine_mode_on() const;
    bool calibration_data_pending() const;
    void start_raw_stream();
    void log_cdb(const uint8_t* cdb, uint32_t cdb_length);

    ModelProfile m_profile;
    DeviceSettings m_settings;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_log;
    int m_command_count = 0;
    int m_busy_left = 0, m_warm_up_left = 0, m_window_busy_left = 0;
    int m_image_reads = 0;
    bool m_hang_released = false;
    std::atomic<bool> m_vanished{false};
    bool m_unit_attention = false;
    bool m_calibration_read = false;
    bool m_calibration_reported = false;
    bool m_tables_for_next_scan = false;  // gamma tables sent since the last SCAN
    bool m_final_scan = false;
    uintptr_t m_reserved_by = 0;
    bool m_reserved = false;
    bool m_window_set = false;
    bool m_scanning = false;
    bool m_preview = false;
    bool m_sense_pending = false;
    ScanWindow m_window;
    GammaTables m_gamma;
    std::array<uint8_t, QV_SCSI_SENSE_LENGTH> m_sense{};  // for REQUEST SENSE
    // The raw stream of the current scan: bytes delivered so far and the
    // line renderer state (see raw_layout.h).
    std::unique_ptr<Raw> m_raw;
};

}  // namespace scanner
