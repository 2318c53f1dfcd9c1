// Every export of the engine. Each body runs inside a guard, so nothing
// thrown inside crosses the library's boundary; every export but
// QVeInitEngine answers 5 while no engine object exists.
#include <new>

#include "engine/engine_state.h"
#include "engine/library_bindings.h"
#include "engine/scan_engine.h"
#include "interfaces/engine.h"
#include "interfaces/status.h"
#include "platform/win/export_guard.h"

#define QVE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Turns a body's exceptions into status codes through platform::guarded. Being noexcept, anything
// that still got out would end the process instead of unwinding into a C caller.
template <typename Body>
int32_t guarded(Body&& body) noexcept {
    return platform::guarded(body, status::kNoMemory, status::kDeviceFailure);
}

// body(engine) when the engine object exists, else 5.
template <typename Body>
int32_t with_engine(Body&& body) noexcept {
    // The engine lookup sits inside the guard together with the body, so a body can take its
    // reference as non-null and may throw.
    return guarded([&]() -> int32_t {
        engine::ScanEngine* e = engine::engine_object();
        if (e == nullptr)
            return QVE_NO_ENGINE;
        return body(*e);
    });
}

}  // namespace

// A repeated call keeps the existing engine and still answers kOk, so calls are not counted: one
// QVeReleaseEngine undoes any number of them.
QVE_EXPORT int32_t QVeInitEngine(void) {
    return guarded([]() -> int32_t {
        if (engine::engine_object() != nullptr)
            return status::kOk;
        // The nothrow form turns a failed allocation into null, tested below; an exception from
        // the constructor itself would still go to the guard.
        auto* e = new (std::nothrow) engine::ScanEngine();
        if (e == nullptr)
            return status::kNoMemory;
        engine::set_engine_object(e);
        return status::kOk;
    });
}

QVE_EXPORT int32_t QVeReleaseEngine(void) {
    return with_engine([](engine::ScanEngine& e) {
        // The global pointer is cleared before the delete, so a call that looks up the engine from
        // here on gets QVE_NO_ENGINE and not a pointer to a dying object. The DSP library goes
        // last, once the destructor has run.
        engine::set_engine_object(nullptr);
        delete &e;
        (void)engine::FreeDspLibrary();
        return status::kOk;
    });
}

QVE_EXPORT int32_t QVeChooseScanner(ScannerListRecord* record) {
    return with_engine([&](engine::ScanEngine& e) {
        return record != nullptr ? e.ChooseScanner(record) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVeReleaseScanner(void) {
    return with_engine([](engine::ScanEngine& e) { return e.ReleaseScanner(); });
}

QVE_EXPORT int32_t QVeScan(ScanBatchHeader* header) {
    return with_engine([&](engine::ScanEngine& e) {
        return header != nullptr ? e.Scan(header) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVeScanAsync(ScanBatchHeader* header, EngineNotifyProc callback, int32_t) {
    return with_engine([&](engine::ScanEngine& e) {
        // Only the header is checked here; the callback is passed on as given, null included.
        return header != nullptr ? e.ScanAsync(header, callback) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVePreview(PreviewRequest* request) {
    return with_engine([&](engine::ScanEngine& e) {
        return request != nullptr ? e.Preview(request) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVePreviewAsync(PreviewRequest* request, EngineNotifyProc callback, int32_t) {
    return with_engine([&](engine::ScanEngine& e) {
        return request != nullptr ? e.PreviewAsync(request, callback) : status::kBadArgument;
    });
}

// Only raises the request and returns without waiting for the workers to finish. With no control
// block there is nothing to stop, and the answer is still kOk.
QVE_EXPORT int32_t QVeStopScan(void) {
    return with_engine([](engine::ScanEngine&) {
        if (engine::ScanThreadControl* control = engine::thread_control())
            control->request_stop();
        return status::kOk;
    });
}

QVE_EXPORT int32_t QVeGetStatus(int32_t query, uint8_t* out, uint32_t* length) {
    // The pointers are handed on unchecked, unlike the record arguments above.
    return with_engine([&](engine::ScanEngine& e) { return e.GetStatus(query, out, length); });
}

QVE_EXPORT int32_t QVeSetStatus(int32_t code, void* data, int32_t size) {
    return with_engine([&](engine::ScanEngine& e) { return e.SetStatus(code, data, size); });
}

QVE_EXPORT int32_t QVeGetScannerCapabilities(ScannerCapabilities* capabilities) {
    return with_engine([&](engine::ScanEngine& e) {
        return capabilities != nullptr ? e.GetScannerCapabilities(capabilities) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVeGetEngineInfo(void) {
    return with_engine([](engine::ScanEngine&) { return status::kUnsupportedFunction; });
}

QVE_EXPORT int32_t QVeProcessImage(int32_t command, ScanJob* job) {
    // The engine object serves only as a gate here: the work goes straight to the DSP library, but
    // without an engine the caller still gets QVE_NO_ENGINE.
    return with_engine([&](engine::ScanEngine&) { return engine::DspProcessImage(command, job); });
}

QVE_EXPORT int32_t QVeGenerateScanFrameList(const char* raw_path, int32_t holder_type, FrameEntry* frames,
                                            int16_t* count) {
    return with_engine([&](engine::ScanEngine&) {
        return engine::DspGenerateScanFrameList(raw_path, holder_type, frames, count);
    });
}

QVE_EXPORT int32_t QVeScanProof(ScanBatchEntry* entry) {
    return with_engine([&](engine::ScanEngine& e) {
        return entry != nullptr ? e.ScanProof(entry) : status::kBadArgument;
    });
}

QVE_EXPORT int32_t QVeRegisterNotification(DeviceNotifyProc callback) {
    return with_engine([&](engine::ScanEngine& e) { return e.RegisterNotification(callback); });
}

