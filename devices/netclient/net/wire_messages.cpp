#include "devices/netclient/net/wire_messages.h"

#include <cstring>

namespace net::wire {

std::vector<uint8_t> encode_open_request(const ScannerListRecord& record, const CredentialBlockBytes& credentials) {
    MessageWriter writer(kOpenRequestSize);
    writer.u32(CreateScannerObject);
    const ScannerListRecordBytes bytes = encode_scanner_list_record(record, RecordChannel::OpenRequest);
    writer.bytes(bytes.data(), bytes.size());
    writer.bytes(credentials.data(), credentials.size());
    return writer.message();
}

DataFrameHeaderBytes encode_data_frame_header(int32_t state, uint32_t length) {
    DataFrameHeaderBytes out{};
    put_u32_be(out.data(), static_cast<uint32_t>(state));   // +0 state
    put_u32_be(out.data() + 4, length);                      // +4 length
    return out;
}

void decode_data_frame_header(const uint8_t* in, int32_t* state, uint32_t* length) {
    *state = static_cast<int32_t>(get_u32_be(in));
    *length = get_u32_be(in + 4);
}

CalibrationModuleBytes encode_calibration_module_reply(uint16_t chip_code, const char* module_name) {
    CalibrationModuleBytes out{};
    put_u16_be(out.data(), chip_code);
    if (module_name != nullptr) {
        const size_t length = ::strnlen(module_name, kCalibrationModuleNameSize - 1);
        std::memcpy(out.data() + 2, module_name, length);
    }
    return out;
}

void decode_calibration_module_reply(const uint8_t* in, uint16_t* out) {
    out[0] = get_u16_be(in);
    auto* name = reinterpret_cast<char*>(out + 1);
    std::memcpy(name, in + 2, kCalibrationModuleNameSize);
    name[kCalibrationModuleNameSize - 1] = '\0';
}

void append_status_value(MessageWriter& writer, const void* data, uint32_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (length == 2) {
        uint16_t value;
        std::memcpy(&value, bytes, sizeof value);
        writer.u16(value);
        return;
    }
    if (length == 4) {
        uint32_t value;
        std::memcpy(&value, bytes, sizeof value);
        writer.u32(value);
        return;
    }
    writer.bytes(bytes, length);
}

void decode_status_value(const uint8_t* in, uint32_t length, uint8_t* out) {
    if (length == 2) {
        const uint16_t value = get_u16_be(in);
        std::memcpy(out, &value, sizeof value);
        return;
    }
    if (length == 4) {
        const uint32_t value = get_u32_be(in);
        std::memcpy(out, &value, sizeof value);
        return;
    }
    if (in != out)
        std::memmove(out, in, length);
}

}  // namespace net::wire
