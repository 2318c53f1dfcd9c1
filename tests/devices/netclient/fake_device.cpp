/*
 * Plays the scanner's device module: the functions handed out by procs() note their ordinal and
 * arguments in one shared FakeDevice and answer with what a test has scripted there. They get no
 * context argument, so they reach that object through FakeDevice::get(). Reads fill the buffer
 * with byte_at values, the asynchronous one on the device's own reader thread. A test scripts the
 * device, drives it through the server and then inspects the record.
 */
#include "fake_device.h"

#include <cstring>
#include <memory>

namespace net_test {
namespace {

// Built on first use and replaced by reset(), after which a reference taken earlier from get()
// refers to a destroyed object.
std::unique_ptr<FakeDevice>& instance() {
    static std::unique_ptr<FakeDevice> device = std::make_unique<FakeDevice>();
    return device;
}

void called(uint32_t ordinal) {
    FakeDevice& d = FakeDevice::get();
    std::lock_guard<std::mutex> guard(d.mutex);
    d.calls.push_back(ordinal);
}

int32_t create(uint32_t*, ScannerListRecord* record) {
    called(1);
    FakeDevice::get().record = *record;
    return FakeDevice::get().create_result;
}
int32_t release_object(uint32_t*) {
    called(2);
    FakeDevice& d = FakeDevice::get();
    // Waits for a running read, so its callbacks are over when the release returns.
    if (d.reader.joinable())
        d.reader.join();
    return 0;
}
int32_t reserve(uint32_t) {
    called(3);
    return FakeDevice::get().reserve_result;
}
int32_t release(uint32_t) {
    called(4);
    return 0;
}
int32_t set_frame(uint32_t, ScanFrameParameters* frame) {
    called(5);
    FakeDevice& d = FakeDevice::get();
    d.frame = *frame;
    const auto* trailing = static_cast<const uint8_t*>(frame->TrailingData);
    // A null pointer counts as length 0 whatever the frame says, which makes the range empty.
    d.trailing.assign(trailing, trailing + (trailing ? frame->TrailingDataLength : 0));
    return 0;
}
int32_t scan(uint32_t, uint32_t flags) {
    called(6);
    FakeDevice::get().scan_flags = flags;
    return 0;
}
int32_t raw_read(uint32_t, uint8_t* buffer, uint32_t* length, uint32_t type) {
    called(7);
    FakeDevice& d = FakeDevice::get();
    d.read_type = type;
    if (d.raw_read_result != 0)
        return d.raw_read_result;
    if (*length > d.deliver_at_most)
        *length = d.deliver_at_most;
    for (uint32_t i = 0; i < *length; ++i)
        buffer[i] = FakeDevice::byte_at(i);
    return 0;
}
// Delivers the total in chunks on a thread of its own, as a module does.
int32_t raw_read_async(uint32_t, uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                       RawReadCallback callback) {
    called(8);
    FakeDevice& d = FakeDevice::get();
    d.read_type = type;
    // Assigning to a std::thread that is still joinable would terminate the process.
    if (d.reader.joinable())
        d.reader.join();
    // Arguments are captured by value because this function returns while the thread runs; the
    // buffer itself has to last until the finishing callback.
    d.reader = std::thread([=] {
        callback(nullptr, 0, QVD_READ_STARTED);
        for (uint32_t done = 0; done < total;) {
            // The last chunk is what remains: 1000 bytes in chunks of 97 give ten full ones and
            // one of 30. Each chunk starts at the front of the buffer again, so the callback must
            // take the bytes before it returns.
            const uint32_t n = total - done < chunk ? total - done : chunk;
            for (uint32_t i = 0; i < n; ++i)
                buffer[i] = FakeDevice::byte_at(done + i);
            callback(buffer, static_cast<int32_t>(n), QVD_READ_DATA);
            done += n;
        }
        callback(nullptr, 0, QVD_READ_FINISHED);
    });
    return 0;
}
int32_t capabilities(uint32_t, ScannerCapabilities* caps) {
    called(9);
    *caps = FakeDevice::get().caps;
    return 0;
}
int32_t set_status(uint32_t, uint32_t id, void* data, uint32_t length) {
    called(10);
    FakeDevice& d = FakeDevice::get();
    d.set_status_id = id;
    const auto* bytes = static_cast<const uint8_t*>(data);
    d.set_status_data.assign(bytes, bytes + length);
    return 0;
}
int32_t get_status(uint32_t, uint32_t type, uint8_t* out, uint32_t* length) {
    called(11);
    FakeDevice& d = FakeDevice::get();
    d.get_status_type = type;
    // The area is noted before the answer overwrites it. The length set below is the answer's full
    // size: 9 bytes for an area of 3 copy 3 and report 9.
    d.get_status_in.assign(out, out + *length);
    if (d.get_status_result != 0)
        return d.get_status_result;
    // The fake's answer may be longer than the area (a misbehaving server).
    std::memcpy(out, d.status_answer.data(), std::min<size_t>(*length, d.status_answer.size()));
    *length = static_cast<uint32_t>(d.status_answer.size());
    return 0;
}
int32_t raw_write(uint32_t, void* data, uint32_t* length, uint32_t type) {
    called(12);
    FakeDevice& d = FakeDevice::get();
    const auto* bytes = static_cast<const uint8_t*>(data);
    d.written.assign(bytes, bytes + *length);
    d.write_type = type;
    // The flag lets a test script an answer of 0; without it the length stays as passed in.
    if (d.write_answer_set)
        *length = d.write_answer;
    return 0;
}
int32_t send_command(uint32_t, uint32_t code, DriverCommandRecord* record) {
    called(13);
    FakeDevice& d = FakeDevice::get();
    d.command_code = code;
    d.command_cells.clear();
    // Values are noted before 100 is added and null cells are skipped, so 1 and 2 in cells 16 and
    // 24 are recorded as {1, 2} and go back as 101 and 102.
    for (uint32_t* cell : {record->InOut16, record->InOut20, record->InOut24}) {
        if (cell != nullptr) {
            d.command_cells.push_back(*cell);
            *cell += 100;
        }
    }
    d.command_text = record->Text != nullptr ? record->Text : "";
    record->LineCount = 0x1234;
    return 0;
}
int32_t stop_io(uint32_t) {
    called(14);
    return 0;
}

}  // namespace

FakeDevice& FakeDevice::get() {
    return *instance();
}

void FakeDevice::reset() {
    // Destroying a joinable std::thread terminates the process, so the old reader is joined before
    // its device is replaced.
    if (instance()->reader.joinable())
        instance()->reader.join();
    instance() = std::make_unique<FakeDevice>();
}

DeviceProcs FakeDevice::procs() {
    DeviceProcs p;
    p.create = &create;
    p.release_object = &release_object;
    p.reserve = &reserve;
    p.release = &release;
    p.set_frame = &set_frame;
    p.scan = &scan;
    p.raw_read = &raw_read;
    p.raw_read_async = &raw_read_async;
    p.capabilities = &capabilities;
    p.set_status = &set_status;
    p.get_status = &get_status;
    p.raw_write = &raw_write;
    p.send_command = &send_command;
    p.stop_io = &stop_io;
    return p;
}

}  // namespace net_test
