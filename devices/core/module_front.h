// The fourteen entries of a local device module (QVScsi, QVFireWire,
// QVBridgeUSB) as one front: the argument and state checks of each entry,
// the cross-process lock, the reader thread and the line-delay reassembly,
// and the order of the steps. A module supplies its device object and the
// steps where it differs; module_exports.cpp runs the entries on the front
// that the module names as this_module().
#pragma once

#include <cstdint>
#include <string>

#include "devices/core/device_lock.h"
#include "devices/core/line_delay.h"
#include "devices/core/reader_thread.h"
#include "devices/core/scanner_commands.h"
#include "devices/core/window_builder.h"
#include "interfaces/device_module.h"

namespace devcore {

// The plain values the modules' fronts differ in.
struct FrontRules {
    std::string lock_name;
    // QVdGetStatus types 0 and 1, which no local module answers.
    int32_t unavailable_status = QVD_STATUS_TYPE_UNAVAILABLE;
    // QVdGetStatus of types 0 to 3 and 7 answers 8 before a device object
    // exists, rather than asking the device.
    bool status_needs_device = true;
    // QVdSetScanFrameParameter needs a device that opened before it reads
    // anything; otherwise it needs a device object, and an opened device
    // only for the window itself.
    bool window_needs_open_device = false;
    WindowFlavour flavour = WindowFlavour::LineScanner;
};

// QVdGetStatus type 3 (wait until ready) and type 7 (a short wait).
enum class ReadyWait { UntilReady, Short };

class ModuleFront {
public:
    explicit ModuleFront(FrontRules rules);
    virtual ~ModuleFront();
    ModuleFront(const ModuleFront&) = delete;
    ModuleFront& operator=(const ModuleFront&) = delete;

    int32_t create_scanner_object(uint32_t* handle_out, ScannerListRecord* record);
    int32_t release_scanner_object(uint32_t* handle);
    int32_t reserve_scanner();
    int32_t release_scanner();
    int32_t set_scan_frame_parameter(ScanFrameParameters* frame);
    int32_t scan(uint32_t flags);
    int32_t raw_read(uint8_t* buffer, uint32_t* length, uint32_t type);
    int32_t raw_read_async(uint8_t* buffer, uint32_t chunk, uint32_t total, uint32_t type,
                           RawReadCallback callback);
    int32_t get_scanner_capabilities(ScannerCapabilities* caps);
    int32_t get_status(uint32_t type, uint8_t* out, uint32_t* length);
    int32_t raw_write(void* data, uint32_t* length, uint32_t type);
    int32_t stop_io();

    // False once a reader thread could not be stopped in time; every entry
    // then fails with 5.
    bool usable() const { return m_reader.usable(); }
    // A command reaches the scanner only through a usable module, a created
    // device object and a device that opened.
    int32_t device_ready() const;

protected:
    // The device object, valid while has_device().
    virtual bool has_device() const = 0;
    virtual ScannerCommands& commands() = 0;
    virtual int32_t open_status() const = 0;
    // The pending status byte, handed out once.
    virtual uint8_t take_pending_status() = 0;

    // QVdCreateScannerObject: the record's checks before and after the
    // lock is taken, one of three attempts to make and open the device
    // object, and the work after one succeeded.
    virtual int32_t check_record(const ScannerListRecord*) const { return QVD_OK; }
    virtual int32_t accept_record(ScannerListRecord*) { return QVD_OK; }
    virtual int32_t open_device(const ScannerListRecord* record) = 0;
    virtual int32_t after_open() { return QVD_OK; }
    // QVdReleaseScannerObject: the device object goes, and what was set up
    // for its frames.
    virtual void drop_device() = 0;
    // Stops a running reader and every wait of the device object. Each
    // module's destructor calls it as well.
    virtual void end_reader() = 0;

    // QVdSetScanFrameParameter: the reassembly beyond the line delay, whether
    // the frame's lines come delayed, and the wait after the window.
    virtual void set_up_reassembly(ScanFrameParameters&) {}
    virtual bool delays_lines() const = 0;
    virtual int32_t after_window(const ScanFrameParameters&, const uint8_t* inquiry, int32_t status) {
        return status;
    }

    // QVdScan: the control byte for the caller's flags, and a settling pause.
    virtual uint8_t scan_control(uint32_t caller_flags) const = 0;
    virtual void after_scan() {}

    // QVdRawRead of everything but the sense: data as the module reassembles
    // it. The front's version runs the line delay, else read_plain.
    virtual int32_t read_data(uint8_t* buffer, uint32_t* length, uint32_t type);
    virtual int32_t read_plain(uint8_t* buffer, uint32_t* length, uint32_t type);
    virtual int32_t read_sense(uint8_t* buffer, uint32_t length);
    // One piece of image data for a reassembly, from a device that opened.
    int32_t read_image(uint8_t* buffer, uint32_t length);

    // QVdRawReadAsync: whether a sense read runs on the caller's thread
    // rather than on the reader, and the hooks the reader runs on.
    virtual bool senses_on_caller_thread() const { return true; }
    virtual ReaderHooks reader_hooks() = 0;
    // Sleeps on the clock; false when a stop cut it short.
    virtual bool sleep(uint64_t ms) = 0;

    // QVdGetScannerCapabilities: the resolution lists a module knows better.
    virtual void adjust_capabilities(ScannerCapabilities&) const {}
    // QVdGetStatus types 3 and 7.
    virtual int32_t wait_ready(ReadyWait wait) = 0;
    int32_t test_unit_ready();

    int32_t read_inquiry(uint8_t* inquiry);

private:
    int32_t sense_on_caller_thread(uint8_t* buffer, uint32_t chunk, RawReadCallback callback);

    FrontRules m_rules;
    DeviceLock m_lock;

protected:
    ReaderThread m_reader;
    bool m_line_art = false;
    bool m_line_delay = false;
    LineDelayReassembly m_delay;
};

// Defined once by each module: the front its entries run on.
ModuleFront& this_module();

}  // namespace devcore
