// The fake libraries behind fake_modules.h.
#include "tests/engine/fake_modules.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>

#include "engine/library_bindings.h"
#include "engine/module_binding.h"
#include "interfaces/gamma.h"
#include "interfaces/image_library.h"
#include "platform/win/library.h"

namespace fakes {

namespace {

// The names add() has registered, kept so that unregister_all can take back exactly those.
std::vector<std::string> g_registered;

// Takes the device's mutex, which is not recursive, so a function already holding it must push to
// the log directly. set_frame, scan, raw_read, raw_write and get_status do so to keep the log
// entry and its data together.
void log_call(const std::string& call) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().calls.push_back(call);
}

// The handle is filled in even when create_result is a failure, so the status alone tells the
// caller whether it has an object.
int32_t create_object(uint32_t* handle, ScannerListRecord*) {
    log_call("Create");
    *handle = 77;
    return device().create_result;
}
int32_t release_object(uint32_t*) {
    log_call("ReleaseObject");
    return 0;
}
int32_t reserve(uint32_t) {
    log_call("Reserve");
    return 0;
}
int32_t release(uint32_t) {
    log_call("Release");
    return 0;
}
int32_t set_frame(uint32_t, ScanFrameParameters* frame) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().calls.push_back("SetFrame");
    // The frame is stored by value, so what the engine does with its own record afterwards doesn't
    // alter the log.
    device().frames.push_back(*frame);
    return 0;
}
int32_t scan(uint32_t, uint32_t flags) {
    std::lock_guard<std::mutex> lock(device().mutex);
    device().calls.push_back("Scan");
    device().scan_flags.push_back(flags);
    return 0;
}
int32_t raw_read(uint32_t, uint8_t* buffer, uint32_t* length, uint32_t type) {
    Device& d = device();
    // The hook runs before the mutex is taken, so it may read the call log or change the device's
    // settings. Its argument is the number of the read about to happen, 1 for the first, because
    // image_reads is raised only further down.
    if (type == QVD_DATA_IMAGE && d.before_image_read != nullptr)
        d.before_image_read(d.image_reads.load() + 1);
    std::lock_guard<std::mutex> lock(d.mutex);
    if (type == QVD_DATA_SENSE) {
        d.calls.push_back("Sense");
        // The copy is limited by the caller's buffer and by the sense array, but the length
        // reported is sense_length, whatever was copied.
        std::memcpy(buffer, d.sense, std::min<uint32_t>(*length, sizeof d.sense));
        *length = d.sense_length;
        return 0;
    }
    // Sense reads have returned by now, so read_lengths holds only the requested lengths of
    // calibration and other data reads.
    d.read_lengths.push_back(*length);
    // The whole requested length is filled, then calibration_got replaces the reported length
    // unless it is negative. The default -1 means a full read, while 0 reports that nothing came.
    if (type == QVD_DATA_CALIBRATION) {
        d.calls.push_back("ReadCalibration");
        std::memset(buffer, 0xC5, *length);
        if (d.calibration_got >= 0)
            *length = static_cast<uint32_t>(d.calibration_got);
        return 0;
    }
    d.calls.push_back("Read");
    ++d.image_reads;
    // The byte pattern runs on across reads: a read of 4 gives 0, 1, 2, 3 and the next starts at
    // 4, wrapping after 255. A dropped or swapped chunk therefore shows in the data. The buffer is
    // filled even when image_result is a failure.
    for (uint32_t i = 0; i < *length; ++i)
        buffer[i] = d.next_byte++;
    return d.image_result;
}
int32_t raw_write(uint32_t, void* data, uint32_t* length, uint32_t type) {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.calls.push_back(type == QVD_DATA_GAMMA ? "WriteGamma" : "WriteCalibration");
    auto* bytes = static_cast<uint8_t*>(data);
    // The bytes are copied before the length is touched, so the log keeps what was really sent
    // even when raw_write_reports makes the device claim another amount. A value of 0 leaves the
    // length alone.
    d.writes.push_back({std::vector<uint8_t>(bytes, bytes + *length), type});
    if (d.raw_write_reports != 0)
        *length = d.raw_write_reports;
    return 0;
}
int32_t get_caps(uint32_t, ScannerCapabilities* caps) {
    log_call("Caps");
    *caps = device().caps;
    return 0;
}
int32_t set_status(uint32_t, uint32_t, void*, uint32_t) { return -6; }
int32_t get_status(uint32_t, uint32_t type, uint8_t* out, uint32_t* length) {
    Device& d = device();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.calls.push_back("Status");
    // Scripted answers are used up in order, one a call. Once the script is empty the device
    // answers success, ready, one byte, so a polling loop can end.
    StatusAnswer a{0, 1, 1};
    if (!d.status_script.empty()) {
        a = d.status_script.front();
        d.status_script.pop_front();
    }
    *out = a.ready;
    *length = a.length;
    return a.status;
}
int32_t send_command(uint32_t, uint32_t, DriverCommandRecord*) { return -6; }
int32_t stop_io(uint32_t) {
    log_call("StopIO");
    return 0;
}

Dsp g_dsp;

// Plays the image library for one scan: begin points the job at the strip buffer and sets its
// sizes, then each strip command moves LinesDone on. Other commands are logged and succeed.
int32_t process_image(int32_t command, ScanJob* job) {
    Dsp& f = g_dsp;
    std::lock_guard<std::mutex> lock(f.mutex);
    f.commands.push_back(command);
    switch (command) {
    case QV_CMD_BEGIN_SCAN:
        // A failing begin returns before the job is touched.
        if (f.begin_result != 0)
            return f.begin_result;
        f.strips = 0;
        // The job points straight into the fake's own buffer, so the strip must not be resized
        // while a scan runs.
        job->ImageData = f.strip.data();
        job->ImageSize = static_cast<int32_t>(f.strip.size());
        job->ImageWidth = f.out_width;
        job->ImageLines = static_cast<int32_t>(f.out_lines);
        job->BytesPerLine = f.out_bytes_per_line;
        job->SamplesPerPixel = 3;
        job->LinesDone = 0;
        return 0;
    case QV_CMD_PROCESS_STRIP: {
        ++f.strips;
        // The counter was raised just above, so 1 fails the first strip and the default 0 never
        // matches. A failed strip leaves LinesDone and the rectangle as they were.
        if (f.strip_failure_at == f.strips)
            return f.strip_result;
        // Each strip yields one line, or none while out_bytes_per_line is 0. With LinesDone at 2
        // the rectangle is 0, 2, out_width, 3 and LinesDone becomes 3.
        const int32_t lines = f.out_bytes_per_line > 0 ? 1 : 0;
        f.rect[0] = 0;
        f.rect[1] = job->LinesDone;
        f.rect[2] = static_cast<int32_t>(f.out_width);
        f.rect[3] = job->LinesDone + lines;
        job->LinesDone += lines;
        // This is the fake's single rectangle, so the next strip overwrites what the job points
        // at.
        job->FrameRect = f.rect;
        return 0;
    }
    default:
        return 0;
    }
}
int32_t frame_list(const char*, int32_t, FrameEntry*, int16_t* count) {
    *count = 0;
    return 0;
}
int32_t set_scanner_id(int32_t id) {
    std::lock_guard<std::mutex> lock(g_dsp.mutex);
    g_dsp.scanner_ids.push_back(id);
    return 0;
}

Gamma g_gamma;

// Writes six header bytes, then a pattern that depends on the position: byte 6 is 42 and byte 37
// is 259 - 256 = 3. The caller's block must have room for g_gamma.length bytes.
int32_t generate_gamma(ScanJob*, const ScannerCapabilities*, GammaTableBlock* block, int32_t* length) {
    ++g_gamma.calls;
    auto* bytes = reinterpret_cast<uint8_t*>(block);
    bytes[0] = g_gamma.header0;
    bytes[1] = 0;
    bytes[2] = 1;
    bytes[3] = 0;
    bytes[4] = 1;
    bytes[5] = 0;
    for (int32_t i = 6; i < g_gamma.length; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    *length = g_gamma.length;
    return 0;
}

Writer g_writer;

// Any command other than begin and write band is answered with end_result.
int32_t file_format(int32_t command, int32_t, void* record) {
    Writer& w = g_writer;
    std::lock_guard<std::mutex> lock(w.mutex);
    w.commands.push_back(command);
    if (command == FILEFORMAT_BEGIN) {
        w.records.push_back(*static_cast<FileFormatRecord*>(record));
        return w.begin_result;
    }
    if (command == FILEFORMAT_WRITE_BAND) {
        w.bands.push_back(*static_cast<FileFormatBand*>(record));
        // The band is stored before the check, so band_failure_at counts from 1 and the refused
        // band is in the list too. The default 0 never matches.
        if (w.band_failure_at == static_cast<int>(w.bands.size()))
            return w.band_result;
        return 0;
    }
    return w.end_result;
}

void add(const std::string& name, std::vector<platform::FakeEntry> entries) {
    platform::register_fake_module(name, std::move(entries));
    g_registered.push_back(name);
}

}  // namespace

// One device stands behind every module registered with register_device_module, so FakeScsi and
// FakeWire share a log and settings. It is built on first use.
Device& device() {
    static Device d;
    return d;
}

// The fields are set one by one because the mutex member can't be assigned. A field added to
// Device needs a line here, or its value leaks into the next test.
void Device::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    calls.clear();
    writes.clear();
    frames.clear();
    scan_flags.clear();
    read_lengths.clear();
    status_script.clear();
    create_result = 0;
    caps = ScannerCapabilities{};
    std::memset(sense, 0, sizeof sense);
    sense_length = 31;
    calibration_got = -1;
    image_result = 0;
    raw_write_reports = 0;
    image_reads = 0;
    next_byte = 0;
    before_image_read = nullptr;
}

std::vector<std::string> Device::call_log() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
}

// Names in left_out are dropped from the table, which gives a module that loads but lacks those
// entries. A name that matches nothing is ignored.
void register_device_module(const std::string& name, const std::vector<std::string>& left_out) {
    const std::vector<platform::FakeEntry> all = {
        {"QVdCreateScannerObject", reinterpret_cast<void*>(&create_object)},
        {"QVdReleaseScannerObject", reinterpret_cast<void*>(&release_object)},
        {"QVdReserveScanner", reinterpret_cast<void*>(&reserve)},
        {"QVdReleaseScanner", reinterpret_cast<void*>(&release)},
        {"QVdSetScanFrameParameter", reinterpret_cast<void*>(&set_frame)},
        {"QVdScan", reinterpret_cast<void*>(&scan)},
        {"QVdRawRead", reinterpret_cast<void*>(&raw_read)},
        {"QVdGetScannerCapabilities", reinterpret_cast<void*>(&get_caps)},
        {"QVdSetStatus", reinterpret_cast<void*>(&set_status)},
        {"QVdGetStatus", reinterpret_cast<void*>(&get_status)},
        {"QVdRawWrite", reinterpret_cast<void*>(&raw_write)},
        {"QVdSendCommand", reinterpret_cast<void*>(&send_command)},
        {"QVdStopIO", reinterpret_cast<void*>(&stop_io)},
    };
    std::vector<platform::FakeEntry> kept;
    for (const platform::FakeEntry& e : all)
        if (std::find(left_out.begin(), left_out.end(), e.name) == left_out.end())
            kept.push_back(e);
    add(name, kept);
}

Dsp& dsp() { return g_dsp; }

void Dsp::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    commands.clear();
    scanner_ids.clear();
    begin_result = strip_result = 0;
    strip_failure_at = 0;
    strips = 0;
    // With the sizes at zero a strip makes no progress, so a test that wants lines has to set the
    // output sizes itself.
    out_width = out_lines = 0;
    out_bytes_per_line = 0;
    strip.assign(4096, 0);
}

void register_image_library(const std::vector<std::string>& left_out) {
    const std::vector<platform::FakeEntry> all = {
        {"QVeProcessImage", reinterpret_cast<void*>(&process_image)},
        {"QVeGenerateScanFrameList", reinterpret_cast<void*>(&frame_list)},
        {"QVeSetScannerID", reinterpret_cast<void*>(&set_scanner_id)},
    };
    std::vector<platform::FakeEntry> kept;
    for (const platform::FakeEntry& e : all)
        if (std::find(left_out.begin(), left_out.end(), e.name) == left_out.end())
            kept.push_back(e);
    add("QVDSP", kept);
}

Gamma& gamma() { return g_gamma; }

// Without the entry the library still loads and only the lookup fails, which is a different case
// from not registering it at all.
void register_gamma_library(bool with_entry) {
    if (with_entry)
        add("QVGammaCalibration", {{"GenerateGammaCurve", reinterpret_cast<void*>(&generate_gamma)}});
    else
        add("QVGammaCalibration", {});
}

Writer& writer() { return g_writer; }

void Writer::reset() {
    std::lock_guard<std::mutex> lock(mutex);
    commands.clear();
    records.clear();
    bands.clear();
    begin_result = band_result = end_result = 0;
    band_failure_at = 0;
}

void register_file_writer(bool with_entry) {
    if (with_entry)
        add("QVFileFormat", {{"FileFormat", reinterpret_cast<void*>(&file_format)}});
    else
        add("QVFileFormat", {});
}

void unregister_all() {
    for (const std::string& name : g_registered)
        platform::unregister_fake_module(name);
    g_registered.clear();
}

void FakeSystem::SetUp() {
    device().reset();
    dsp().reset();
    writer().reset();
    g_gamma = Gamma{};
    // Bindings and libraries left by an earlier test are dropped before this one registers its own
    // fakes, so no old entry pointers are used.
    engine::reset_binding_for_tests();
    (void)engine::FreeDspLibrary();
    (void)engine::FreeFileFormatLibrary();
    write_modules_ini("[SCSI]\nLLMODULE =FakeScsi.dll\n[FIREWIRE]\nLLMODULE =FakeWire.dll\n");
    place("FakeScsi");
    place("FakeWire");
}

void FakeSystem::TearDown() {
    // The engine lets go of its bindings and libraries first; only then are the fakes behind them
    // unregistered.
    engine::reset_binding_for_tests();
    (void)engine::FreeDspLibrary();
    (void)engine::FreeFileFormatLibrary();
    unregister_all();
}

void FakeSystem::write_modules_ini(const std::string& text) {
    ASSERT_TRUE(m_folder.write_file("NeloModules.ini", text));
}

// The stem follows the ini's naming: FakeScsi.dll there is libFakeScsi.so here. The file's content
// is no library, so the entries have to come from register_device_module.
void FakeSystem::place(const std::string& library_stem) {
    ASSERT_TRUE(m_folder.write_file("lib" + library_stem + ".so", "placeholder"));
}

ScannerListRecord scsi_record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_SCSI;
    r.UniqueId = 4;
    std::strcpy(r.VendorText, "NELO");
    return r;
}

// Unlike the SCSI record, this one identifies the scanner by vendor number and unique id and
// leaves the vendor text empty.
ScannerListRecord firewire_record() {
    ScannerListRecord r{};
    r.ConnectionType = QV_CONNECTION_IEEE1394;
    r.VendorId = QV_MAKER_1394_VENDOR_ID;
    r.UniqueId = 0x0C0DE50005100000ull;
    return r;
}

}  // namespace fakes
