// The simulated scanner's command set: state, faults and the answer to each
// command descriptor block. The image stream is rendered by raw_layout.cpp.
#include "simulated/scanner/simulated_scanner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/win/clock.h"
#include "simulated/scanner/raw_layout.h"

namespace scanner {
namespace {

constexpr uint8_t kGood = QV_SCSI_STATUS_SUCCESS;
// Pairs the error flag with the sense-valid flag, which tells the caller that the result's sense
// array is filled. A reservation conflict sends the bare error status instead, with no sense
// behind it.
constexpr uint8_t kCheck = QV_SCSI_STATUS_ERROR | QV_SCSI_STATUS_SENSE_VALID;
constexpr uint32_t kInquiryLength = 255;       // 5 + the additional length byte can say
constexpr uint32_t kMaxPixelsPerLine = 200000; // bounds the line buffers
constexpr uint64_t kHangLimitMs = 60000;       // a hung command gives up as a time-out
// Window byte 57, the scan mode: 0x8A opens a one-pass batch, 0x89 sets a
// later frame of it.
constexpr uint32_t kVendorFirstByte = 40;
constexpr uint32_t kScanModeByte = 57;
constexpr uint8_t kBatchContinuation = 0x89;

uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t be24(const uint8_t* p) { return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]); }
// The bytes are widened to unsigned before the shift because a top byte of 0x80 or more, shifted
// by 24 as an int, would run into the sign bit. be16 and be24 stay below that bit.
uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, v >> 16);
    put16(p + 2, v);
}
// Blanks go in first, so short text ends up padded to the field width. Longer text is cut, and no
// terminator is written.
void put_text(uint8_t* p, const std::string& text, size_t width) {
    std::memset(p, ' ', width);
    std::memcpy(p, text.data(), std::min(width, text.size()));
}

ScsiResult status_only(uint8_t status, uint32_t transferred = 0) {
    ScsiResult r;
    r.status = status;
    r.transferred = transferred;
    return r;
}

// Relies on set_window having already reduced 24 and 48 bits per pixel to 8 and 16 per sample: a
// 48-bit colour window arrives here as composition 5 with 16 bits and gives Colour48.
ChartMode mode_of(const ScanWindow& w) {
    if (w.composition == 0 || w.bits_per_pixel == 1)
        return ChartMode::LineArt;
    const bool deep = w.bits_per_pixel > 8;
    if (w.composition == 5)
        return deep ? ChartMode::Colour48 : ChartMode::Colour24;
    return deep ? ChartMode::Grey16 : ChartMode::Grey8;
}

}  // namespace

// The read position of one scan, kept between READ commands so that a host may fetch the image in
// pieces that do not match line ends. line_pos equal to line.size() means the buffer is used up
// and the next line has to be rendered.
struct SimulatedScanner::Raw {
    RawLineRenderer renderer;
    std::vector<uint8_t> line;
    uint64_t total_lines = 0;
    // Raised right after each render, so between reads it is the index of the next line to draw
    // and also the number drawn so far.
    uint64_t next_line = 0;   // the raw line held in `line` once `line_pos` < size
    size_t line_pos = 0;      // bytes of the current line already sent
    bool lsb_first = false;   // line art leaves the scanner leftmost pixel in bit 0
};

namespace {

// A scanner of this family sends line art with the leftmost pixel of each
// byte in bit 0; the device modules turn every byte round for the host.
void reverse_line_art_bits(uint8_t* bytes, size_t count) {
    // Each entry is its index with the four bits mirrored. A byte is turned by mirroring both
    // halves and swapping them: 0x12 gives 4 from the low half and 8 from the high half, so 0x48.
    static constexpr uint8_t kNibble[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(kNibble[bytes[i] & 0x0F] << 4 | kNibble[bytes[i] >> 4]);
}

}  // namespace

SimulatedScanner::SimulatedScanner(ModelProfile profile, DeviceSettings settings)
    : m_profile(std::move(profile)), m_settings(std::move(settings)) {
    // Storing the settings alone would leave the busy and warm-up counters at 0; set_faults loads
    // them from the configured poll counts.
    set_faults(m_settings.faults);
}

SimulatedScanner::~SimulatedScanner() {
    vanish();
}

// Rearms the polls and makes calibration data due again. The command and image-read counts carry
// on, so faults tied to the k-th command still count from the creation of the device, not from
// this call.
void SimulatedScanner::set_faults(const FaultSettings& faults) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.faults = faults;
    m_busy_left = faults.busy_polls;
    m_warm_up_left = faults.warm_up_polls;
    m_calibration_read = false;
}

// Takes effect at the next SCAN, when start_raw_stream works out the line layout; a stream already
// running keeps the layout it began with.
void SimulatedScanner::set_fine_mode(FineMode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_settings.fine_mode = mode;
}

// The command count, log, image-read count and m_vanished survive a reset. Faults numbered by
// command therefore keep their place, and a vanished device stays gone.
void SimulatedScanner::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_window_set = false;
    m_scanning = false;
    m_raw.reset();
    m_gamma.clear();
    m_reserved = false;
    m_reserved_by = 0;
    m_sense_pending = false;
    m_unit_attention = m_settings.faults.unit_attention_after_reset;
    // A command held by the hang fault wakes up here and then goes on through the remaining checks
    // in execute, against the state this reset has just cleared.
    m_hang_released = true;
    m_wake.notify_all();
}

// Helps only a command that is already waiting: execute clears the flag when a hang starts, so an
// earlier release is not remembered.
void SimulatedScanner::release_hang() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hang_released = true;
    m_wake.notify_all();
}

// Nothing sets the flag back. Later well-formed commands are still logged and counted before they
// get the selection time-out.
void SimulatedScanner::vanish() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_vanished = true;
    m_wake.notify_all();
}

// Hands out a copy made under the lock, because a command on another thread may be adding to the
// log.
std::vector<std::string> SimulatedScanner::command_log() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

ScanWindow SimulatedScanner::window() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_window;
}

bool SimulatedScanner::gamma_loaded() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gamma.loaded();
}

int SimulatedScanner::commands_executed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_command_count;
}

// Takes no lock, and must not: inquiry() calls it while execute holds the mutex, which is not
// recursive. It reads only the profile, which stays as constructed.
std::array<uint8_t, 512> SimulatedScanner::inquiry_data() const {
    std::array<uint8_t, 512> d{};
    const ModelProfile& p = m_profile;
    d[0] = 0x06;                                   // peripheral type: scanner
    // A transparency width of 0 stands for no transparency unit. The same test sets bit 0x40 of
    // byte 96, so the two bytes agree.
    d[1] = p.transparency[2] != 0 ? 0x02 : 0x00;   // transparency unit ready
    d[2] = 0x02;                                   // SCSI-2
    d[3] = 0x02;                                   // response data format
    // The field counts the bytes after itself: 255 - 5 = 250, and a host that adds 5 gets back the
    // full reply length.
    d[4] = static_cast<uint8_t>(kInquiryLength - 5);  // additional length
    put_text(&d[8], p.vendor, 8);
    put_text(&d[16], p.product, 16);
    put_text(&d[32], p.revision, 4);
    d[36] = p.flags36;
    d[96] = static_cast<uint8_t>(p.byte96 | (p.transparency[2] != 0 ? 0x40 : 0x00));
    d[97] = p.flags97;
    d[102] = p.depth102;
    d[115] = p.base_resolution;
    d[116] = p.optical_x;
    d[117] = p.optical_y;
    put16(&d[118], p.flatbed_width);
    put16(&d[120], p.flatbed_length);
    for (int i = 0; i < 4; ++i) {
        put16(&d[122 + 2 * i], p.transparency[i]);
        put16(&d[134 + 2 * i], p.second_area[i]);
    }
    d[130] = p.flags130;
    // Two four-bit values share the byte, so anything above 15 loses its upper bits. An average of
    // 2 with a stagger of 4 gives 0x24.
    d[142] = static_cast<uint8_t>((p.line_average & 0x0F) << 4 | (p.stagger & 0x0F));
    d[144] = p.row_gap;
    d[145] = p.window_ready;
    put16(&d[146], p.descriptor_length);
    d[154] = p.shading154;
    return d;
}

void SimulatedScanner::log_cdb(const uint8_t* cdb, uint32_t cdb_length) {
    // Every command is logged, image reads included: two digits a byte
    // without a formatted print each.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(cdb_length * 3);
    for (uint32_t i = 0; i < cdb_length; ++i) {
        if (i > 0)
            text += ' ';
        text += kDigits[cdb[i] >> 4];
        text += kDigits[cdb[i] & 0x0F];
    }
    m_log.push_back(std::move(text));
    if (m_settings.log_file.empty())
        return;
    // Opened and closed for each command, so every line is handed over before the command goes on.
    // If the file cannot be opened, the log in memory still has the entry.
    if (FILE* f = std::fopen(m_settings.log_file.c_str(), "ae")) {
        std::fprintf(f, "%s\n", m_log.back().c_str());
        std::fclose(f);
    }
}

void SimulatedScanner::fill_sense(std::array<uint8_t, QV_SCSI_SENSE_LENGTH>& sense, uint8_t key,
                                  uint8_t asc, uint8_t ascq) const {
    sense.fill(0);
    sense[0] = 0x70;   // current error, fixed format
    sense[2] = key;
    // Counts the bytes that follow byte 7: with 36 sense bytes this is 28.
    sense[7] = QV_SCSI_SENSE_LENGTH - 8;  // additional sense length
    sense[12] = asc;
    sense[13] = ascq;
    // Only this sense code carries the calibration size. read() builds the same sense to learn how
    // much to send, so the announced and the delivered sizes come from one place.
    if (key == 9 && asc == 0x80 && ascq == 2) {
        const FaultSettings& f = m_settings.faults;
        uint32_t length = f.calibration_length;
        // Without a configured length, a calibration line is as long as an image line of the
        // current window. The minimum of one pixel covers the time before any window is set.
        if (length == 0)
            length = static_cast<uint32_t>(
                chart_bytes_per_line(std::max<uint32_t>(m_window.pixels_per_line, 1), mode_of(m_window)));
        put32(&sense[24], length);                 // L: calibration line length
        put16(&sense[28], f.calibration_lines);    // N: calibration lines
        sense[30] = m_profile.calibration_format;  // how the lines are laid out
    }
}

// The sense goes out twice: in the result for the transport, and in m_sense for a REQUEST SENSE
// that follows. The caller must hold the lock.
ScsiResult SimulatedScanner::check_condition(uint8_t key, uint8_t asc, uint8_t ascq) {
    ScsiResult r;
    r.status = kCheck;
    fill_sense(r.sense, key, asc, ascq);
    m_sense = r.sense;
    m_sense_pending = true;
    return r;
}

// Holds the lock for the whole command, so commands from several threads run one after the other;
// only the hang wait lets it go. The checks run from the outside in: transport faults, the
// injected sense error, reservation, unit attention, then the command itself.
ScsiResult SimulatedScanner::execute(const uint8_t* cdb, uint32_t cdb_length, uint8_t* data,
                                     uint32_t length, uintptr_t initiator) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Refused before it is logged or counted, so a malformed call does not shift the numbering
    // that the k-th command faults depend on. The length check also guarantees that cdb[0] to
    // cdb[5] can be read.
    if (cdb == nullptr || (cdb_length != 6 && cdb_length != 10 && cdb_length != 12))
        return check_condition(5, 0x20, 0);
    log_cdb(cdb, cdb_length);
    const int number = ++m_command_count;
    const FaultSettings& f = m_settings.faults;
    if (m_vanished)
        return status_only(QV_SCSI_STATUS_SELECTION_TIMEOUT);
    // Lasts from the k-th command on, whereas the hang and the sense error below strike that one
    // command alone.
    if (f.selection_timeout_on_command > 0 && number >= f.selection_timeout_on_command)
        return status_only(QV_SCSI_STATUS_SELECTION_TIMEOUT);
    if (f.hang_on_command > 0 && number == f.hang_on_command) {
        m_hang_released = false;
        const uint64_t deadline = platform::Clock::now_ms() + kHangLimitMs;
        const bool woken = platform::Clock::wait_until(lock, m_wake, deadline, [this] {
            return m_hang_released || m_vanished.load();
        });
        // Giving up after 60 seconds and vanishing both end in a time-out. A released command
        // carries on below; f is a reference, so faults changed during the wait apply to it.
        if (!woken || m_vanished)
            return status_only(QV_SCSI_STATUS_SELECTION_TIMEOUT);
    }
    if (f.sense_error_on_command > 0 && number == f.sense_error_on_command)
        return check_condition(f.sense_error_key, f.sense_error_asc, f.sense_error_ascq);
    const uint8_t op = cdb[0];
    if (op != 0x03)
        m_sense_pending = false;  // sense belongs to the command just before REQUEST SENSE
    // INQUIRY and REQUEST SENSE pass a foreign reservation and leave a unit attention pending, so
    // any host can still identify the device.
    const bool identification = op == 0x12 || op == 0x03;
    // Tested before unit attention, so that a caller who is locked out does not use up the notice
    // meant for the holder.
    if (m_reserved && m_reserved_by != initiator && !identification)
        return status_only(QV_SCSI_STATUS_ERROR);  // reservation conflict
    if (m_unit_attention && !identification) {
        // Cleared as it is reported: the same command sent again goes through.
        m_unit_attention = false;
        return check_condition(6, 0x29, 0);
    }
    // RESERVE and RELEASE are answered here because dispatch is not told the initiator. The holder
    // may reserve again without error.
    if (op == 0x16) {
        m_reserved = true;
        m_reserved_by = initiator;
        return status_only(kGood);
    }
    if (op == 0x17) {
        // While a reservation stands, the conflict check has turned everyone else away, so the
        // holder alone gets this far. With nothing reserved, the release changes nothing and still
        // succeeds.
        if (m_reserved_by == initiator)
            m_reserved = false;
        return status_only(kGood);
    }
    return dispatch(cdb, cdb_length, data, length);
}

ScsiResult SimulatedScanner::dispatch(const uint8_t* cdb, uint32_t cdb_length, uint8_t* data,
                                      uint32_t length) {
    switch (cdb[0]) {
    case 0x00:
        return test_unit_ready();
    case 0x03:
        return request_sense(data, length, cdb[4]);
    case 0x12:
        return inquiry(cdb, data, length);
    case 0x1B:
        return scan(cdb[5]);
    case 0x24:
        // Bytes 6 to 8 hold the transfer length, so the size must be checked before they are read.
        // A 6- or 12-byte block with this opcode is answered as an unknown command.
        if (cdb_length != 10)
            break;
        return set_window(data, length, be24(&cdb[6]));
    case 0x28:
        if (cdb_length != 10)
            break;
        return read(cdb[2], data, length, be24(&cdb[6]));
    case 0x2A:
        if (cdb_length != 10)
            break;
        return send(cdb[2], data, length, be24(&cdb[6]));
    case 0x31:  // unload: the carriage returns home and the scan ends
        // The window is kept, so another SCAN may follow without a new SET WINDOW.
        m_scanning = false;
        m_raw.reset();
        return status_only(kGood);
    default:
        break;
    }
    return check_condition(5, 0x20, 0);  // invalid command operation code
}

// Each poll uses up one count of the first condition that is due. With 2 busy and 1 warm-up polls
// the host sees BUSY, BUSY, 2/04/01 and then, if no window or calibration state is due, ready.
ScsiResult SimulatedScanner::test_unit_ready() {
    // execute has already counted the present command, so a value of 3 lets the third command be
    // the first busy one. The window polls further down do not wait for this.
    const bool polls_due = m_command_count >= m_settings.faults.polls_from_command;
    if (polls_due && m_busy_left > 0) {
        --m_busy_left;
        return status_only(QV_SCSI_STATUS_BUSY);
    }
    if (polls_due && m_warm_up_left > 0) {
        --m_warm_up_left;
        return check_condition(2, 0x04, 0x01);  // not ready, becoming ready
    }
    // Shares its counter with request_sense, which reports the same state as 9/80/01; polls of
    // either kind shorten the wait.
    if (m_window_busy_left > 0) {
        --m_window_busy_left;
        return status_only(QV_SCSI_STATUS_BUSY);
    }
    if (calibration_data_pending()) {
        // Reported at every poll until the calibration data is read. In the report-once case
        // below, scan() clears the flag, so each final scan can raise it again.
        if (!m_settings.faults.calibration_reported_once)
            return check_condition(9, 0x80, 2);
        if (!m_calibration_reported) {
            m_calibration_reported = true;
            return check_condition(9, 0x80, 2);
        }
    }
    return status_only(kGood);
}

// Without CalibrationReportedOnce the data is pending from the window on;
// with it, as on the scanners it stands for, only a final scan asks for it.
// Some modules send every SCAN with the same flags, so a scan counts as final
// when it is no preview and, on a model that takes gamma tables, fresh tables
// came before it (the host downloads them for final scans only), or when it
// is line art, which no preview ever is. A one-pass batch is calibrated once,
// at its first frame: a window that continues it asks for nothing.
bool SimulatedScanner::calibration_data_pending() const {
    // Reading calibration data settles the matter until the next SET WINDOW or set_faults.
    if (!m_window_set || !m_settings.faults.calibration_pending || m_calibration_read)
        return false;
    // Descriptor byte 57 is vendor[17]. A descriptor too short to reach it leaves a zero there,
    // which does not count as a continuation.
    if (m_window.vendor[kScanModeByte - kVendorFirstByte] == kBatchContinuation)
        return false;
    return !m_settings.faults.calibration_reported_once || (m_scanning && m_final_scan);
}

ScsiResult SimulatedScanner::request_sense(uint8_t* data, uint32_t length, uint32_t allocation) {
    std::array<uint8_t, QV_SCSI_SENSE_LENGTH> sense{};
    // The sense of a command that has just failed comes first and is delivered once. After that
    // the answer describes the present state, so a host can poll with REQUEST SENSE alone.
    if (m_sense_pending) {
        sense = m_sense;
        m_sense_pending = false;
    } else if (m_window_busy_left > 0) {
        --m_window_busy_left;
        fill_sense(sense, 9, 0x80, 1);  // still preparing the window
    } else if (calibration_data_pending()) {
        fill_sense(sense, 9, 0x80, 2);  // calibration data pending
    } else if (m_window_set) {
        fill_sense(sense, 9, 0, 0);     // window ready
    } else {
        fill_sense(sense, 0, 0, 0);
    }
    if (data == nullptr)
        return status_only(kGood);
    const uint32_t n = std::min({length, allocation, QV_SCSI_SENSE_LENGTH});
    std::memcpy(data, sense.data(), n);
    // Overrun here means that fewer bytes were moved than the caller's buffer holds; inquiry and
    // the reads use the status in the same way.
    return status_only(n < length ? QV_SCSI_STATUS_DATA_OVERRUN : kGood, n);
}

ScsiResult SimulatedScanner::inquiry(const uint8_t* cdb, uint8_t* data, uint32_t length) {
    std::array<uint8_t, 512> reply{};
    uint32_t available = kInquiryLength;
    if (cdb[1] & 0x01) {
        if (cdb[2] != 0xC0)
            return check_condition(5, 0x24, 0);  // invalid field in CDB
        reply.fill(0);
        reply[0] = 0x06;
        reply[1] = 0xC0;
        // Counts the bytes after the four-byte page header, so 4 + 20 gives the 24 bytes
        // available. The id fills the last eight, highest byte first.
        reply[3] = 20;
        uint64_t id = m_settings.unique_id;
        if (m_settings.faults.wrong_unique_id)
            id ^= 0x00000000000000A5ull;  // differs in the low half only
        for (int i = 0; i < 8; ++i)
            reply[16 + i] = static_cast<uint8_t>(id >> (56 - 8 * i));
        available = 24;
    } else {
        reply = inquiry_data();  // byte 2 (page code) is ignored without EVPD
    }
    const uint32_t allocation = cdb[4];
    // An allocation of 0 is taken as 256, and the smallest of the three limits wins: a 96-byte
    // buffer with allocation 0 gets 96 bytes and a good status.
    const uint32_t n = std::min({length, allocation == 0 ? 256u : allocation, available});
    if (data != nullptr && n > 0)
        std::memcpy(data, reply.data(), n);
    return status_only(n < length ? QV_SCSI_STATUS_DATA_OVERRUN : kGood, data ? n : 0);
}

// Everything is parsed and checked in a local window first, so a refused command leaves the
// earlier window and any running scan untouched.
ScsiResult SimulatedScanner::set_window(const uint8_t* data, uint32_t length, uint32_t transfer) {
    if (data == nullptr || transfer != length || length < 8)
        return check_condition(5, 0x26, 0);  // invalid field in parameter list
    // Read as the length of all descriptors together. With 82-byte descriptors, 82 means one
    // window and 246 three; 164 would be two and is refused.
    const uint32_t total = be16(&data[6]);
    const uint32_t l = m_profile.descriptor_length;
    // The minimum of 48 lets the fixed fields up to byte 47 be read without further checks. Bytes
    // after the last descriptor are tolerated.
    if (l < 48 || total == 0 || total % l != 0 || 8 + total > length)
        return check_condition(5, 0x26, 0);
    const uint32_t count = total / l;
    if (count != 1 && count != 3)
        return check_condition(5, 0x26, 0);
    const uint8_t* d = data + 8;
    ScanWindow w;
    w.descriptor_count = static_cast<int>(count);
    w.x_resolution = static_cast<uint16_t>(be16(&d[2]));
    w.y_resolution = static_cast<uint16_t>(be16(&d[4]));
    w.left = be32(&d[6]);
    w.top = be32(&d[10]);
    w.width = be32(&d[14]);
    w.length = be32(&d[18]);
    w.brightness = d[22];
    w.threshold = d[23];
    w.contrast = d[24];
    w.composition = d[25];
    w.bits_per_pixel = d[26];
    w.padding = d[29];
    w.source = l > 47 ? d[47] : 0;
    // Copies at most bytes 40 to 81; for a shorter descriptor the rest of the array stays zero.
    std::memcpy(w.vendor, d + 40, std::min<uint32_t>(42, l - 40));
    if (count == 3)
        w.composition = 5;
    // Turns bits per pixel into bits per sample, 24 into 8 and 48 into 16. It has to come before
    // the depth check, which accepts just 1, 8 and 16.
    if (w.bits_per_pixel == 24 || w.bits_per_pixel == 48)
        w.bits_per_pixel = static_cast<uint8_t>(w.bits_per_pixel / 3);
    if (l >= 76) {
        w.pixels_per_line = be32(&d[68]);
        w.lines = be32(&d[72]);
    }
    // Lengths are in 1/1200 inch: a width of 10200 at 300 dpi gives 10200 * 300 / 1200 = 2550
    // pixels. The product is formed in 64 bits so that a large width cannot overflow, and
    // fractions are dropped.
    if (w.pixels_per_line == 0 && w.x_resolution != 0)
        w.pixels_per_line = static_cast<uint32_t>(uint64_t{w.width} * w.x_resolution / 1200);
    if (w.lines == 0 && w.y_resolution != 0)
        w.lines = static_cast<uint32_t>(uint64_t{w.length} * w.y_resolution / 1200);
    const bool depth_ok = w.composition == 0 ? (w.bits_per_pixel == 1)
                                             : (w.bits_per_pixel == 8 || w.bits_per_pixel == 16);
    const bool composition_ok = w.composition == 0 || w.composition == 2 || w.composition == 5;
    if (w.x_resolution == 0 || w.y_resolution == 0 || w.x_resolution > m_profile.max_resolution ||
        w.y_resolution > m_profile.max_resolution || !composition_ok || !depth_ok ||
        w.pixels_per_line == 0 || w.pixels_per_line > kMaxPixelsPerLine || w.lines == 0)
        return check_condition(5, 0x26, 0);
    // The three colour windows must agree on everything but id, channel,
    // highlight and shadow.
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* other = d + i * l;
        for (uint32_t b = 1; b < std::min<uint32_t>(l, 82); ++b) {
            if (b == 41 || b == 42 || b == 43)
                continue;
            if (other[b] != d[b])
                return check_condition(5, 0x26, 0);
        }
    }
    // The window is accepted from here on. It ends the scan in progress and makes calibration due
    // again; preparing polls follow only on a model whose window_ready is 0.
    m_window = w;
    m_window_set = true;
    m_scanning = false;
    m_raw.reset();
    m_calibration_read = false;
    m_window_busy_left = m_profile.window_ready == 0 ? m_settings.faults.window_busy_polls : 0;
    return status_only(kGood, length);
}

bool SimulatedScanner::fine_mode_on() const {
    switch (m_settings.fine_mode) {
    case FineMode::On: return true;
    case FineMode::Off: return false;
    case FineMode::Auto: break;
    }
    // 300 dpi itself is not fine, 1200 is. m_preview must already belong to the current SCAN,
    // which is why scan() sets it before it starts the stream.
    return !m_preview && m_window.x_resolution > 300 && m_window.x_resolution <= 1200;
}

void SimulatedScanner::start_raw_stream() {
    auto raw = std::make_unique<Raw>();
    ChartWindow chart;
    chart.left = m_window.left;
    chart.top = m_window.top;
    chart.pixels = m_window.pixels_per_line;
    chart.lines = m_window.lines;
    chart.source = is_transparency_source(m_window.source) ? ChartSource::Transparency
                                                           : ChartSource::Flatbed;
    chart.threshold = m_window.threshold;
    const ChartMode mode = mode_of(m_window);
    LayoutInputs in;
    in.colour = m_window.composition == 5;
    in.line_art = mode == ChartMode::LineArt;
    in.x_resolution = m_window.x_resolution;
    in.y_resolution = m_window.y_resolution;
    in.fine = fine_mode_on();
    in.line_average = m_profile.line_average;
    in.stagger = m_profile.stagger;
    in.row_gap = m_profile.row_gap;
    // The defaults, one raw line per line and no offsets, are the plain layout, so that case needs
    // no branch.
    RawLayout layout;
    if (m_profile.layout == LineLayout::ColourDelay)
        layout = colour_delay_layout(in);
    else if (m_profile.layout == LineLayout::LineDelay)
        layout = line_delay_layout(in);
    // The renderer is given a pointer to m_gamma. m_raw is declared after m_gamma and so is
    // destroyed before it.
    raw->renderer.configure(chart, ChartResolution{m_window.x_resolution, m_window.y_resolution},
                            mode, layout, &m_gamma);
    raw->line.resize(raw->renderer.bytes_per_line());
    // The stream ends after as many raw lines as the window asks for, whatever delays or averaging
    // the layout has.
    raw->total_lines = m_window.lines;
    raw->line_pos = raw->line.size();  // nothing rendered yet
    raw->lsb_first = mode == ChartMode::LineArt;
    m_raw = std::move(raw);
}

ScsiResult SimulatedScanner::scan(uint8_t control) {
    if (!m_window_set)
        return check_condition(5, 0x2C, 0);  // command sequence error
    m_preview = (control & 0x80) != 0;
    m_scanning = true;
    m_calibration_reported = false;
    m_final_scan = !m_preview && (m_tables_for_next_scan || !m_profile.flags36 ||
                                  mode_of(m_window) == ChartMode::LineArt);
    // Cleared after the test above has used it, so one download of tables marks one scan as final.
    m_tables_for_next_scan = false;
    start_raw_stream();
    return status_only(kGood);
}

ScsiResult SimulatedScanner::read(uint8_t type, uint8_t* data, uint32_t length, uint32_t transfer) {
    if (data == nullptr && transfer != 0)
        return check_condition(5, 0x24, 0);
    const uint32_t wanted = std::min(length, transfer);
    if (type == 0x00)
        return read_image(data, wanted);
    if (type == 0x80) {
        if (!m_window_set)
            return check_condition(5, 0x2C, 0);
        std::array<uint8_t, QV_SCSI_SENSE_LENGTH> sense{};
        fill_sense(sense, 9, 0x80, 2);
        // The product is taken in 64 bits, since a 32-bit length times a 16-bit count may not fit
        // in 32. A length of 7650 and 4 lines make 30600 bytes.
        const uint64_t size = uint64_t{be32(&sense[24])} * be16(&sense[28]);
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(wanted, size));
        // The remainder is at most 60, so values run from 192 to 252 and stay within a byte. The
        // pattern depends on the position alone, so each read starts it afresh.
        for (uint32_t i = 0; i < n; ++i)
            data[i] = static_cast<uint8_t>(0xC0 + (i * 7 + i / 251) % 61);  // white-level ramp
        // Even a partial read counts as the calibration exchange and ends the pending state.
        m_calibration_read = true;
        return status_only(n < length ? QV_SCSI_STATUS_DATA_OVERRUN : kGood, n);
    }
    return check_condition(5, 0x24, 0);
}

ScsiResult SimulatedScanner::read_image(uint8_t* data, uint32_t length) {
    if (!m_scanning || !m_raw)
        return check_condition(5, 0x2C, 0);
    const FaultSettings& f = m_settings.faults;
    // With a limit of 2, two image reads succeed and the third makes the device vanish. The count
    // runs over the life of the device, not per scan.
    if (f.cut_off_after_reads > 0 && m_image_reads >= f.cut_off_after_reads) {
        m_vanished = true;
        return status_only(QV_SCSI_STATUS_SELECTION_TIMEOUT);
    }
    ++m_image_reads;
    uint32_t limit = length;
    if (f.short_read_bytes > 0)
        limit = std::min(limit, f.short_read_bytes);
    Raw& raw = *m_raw;
    uint32_t done = 0;
    // With 100-byte lines and 250 bytes wanted, two lines are drawn straight into the host's
    // buffer, the third goes into raw.line and gives 50 bytes. The next read starts with its other
    // 50.
    while (done < limit) {
        if (raw.line_pos == raw.line.size()) {
            if (raw.next_line >= raw.total_lines || raw.line.empty())
                break;
            // A whole line that fits is drawn where the host wants it.
            if (limit - done >= raw.line.size()) {
                uint8_t* at = data + done;
                raw.renderer.render(static_cast<int64_t>(raw.next_line), at);
                if (raw.lsb_first)
                    reverse_line_art_bits(at, raw.line.size());
                ++raw.next_line;
                done += static_cast<uint32_t>(raw.line.size());
                // line_pos is left at the end of the buffer, so the next pass again sees a used-up
                // line and renders a new one.
                continue;
            }
            raw.renderer.render(static_cast<int64_t>(raw.next_line), raw.line.data());
            if (raw.lsb_first)
                reverse_line_art_bits(raw.line.data(), raw.line.size());
            ++raw.next_line;
            raw.line_pos = 0;
        }
        const size_t n = std::min<size_t>(limit - done, raw.line.size() - raw.line_pos);
        std::memcpy(data + done, raw.line.data() + raw.line_pos, n);
        raw.line_pos += n;
        done += static_cast<uint32_t>(n);
    }
    // Compared with the requested length, not the limit, so a read shortened by the fault reports
    // overrun, as does one that reaches the end of the image.
    return status_only(done < length ? QV_SCSI_STATUS_DATA_OVERRUN : kGood, done);
}

ScsiResult SimulatedScanner::send(uint8_t type, const uint8_t* data, uint32_t length,
                                  uint32_t transfer) {
    if (data == nullptr || transfer != length)
        return check_condition(5, 0x26, 0);
    if (type == 0x03) {
        // The scanner behind the bridge takes its tables sampled down to
        // 257 entries.
        const bool reduced = (m_profile.flags130 & 0x40) != 0 && m_gamma.load_reduced(data, length);
        // If the reduced form is not accepted, the same data is tried as full tables. A model with
        // no gamma flags refuses the command.
        if (!m_profile.flags36 || (!reduced && !m_gamma.load(data, length)))
            return check_condition(5, 0x26, 0);
        m_tables_for_next_scan = true;
        return status_only(kGood, length);
    }
    if (type == 0x80)
        return status_only(kGood, length);  // calibration write-back: taken as sent
    return check_condition(5, 0x24, 0);
}

}  // namespace scanner
