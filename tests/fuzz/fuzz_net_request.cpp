// Fuzzes the sharing program's request reading: any bytes, read as one
// request after another the way the server reads its command connection,
// must parse without a fault, and nothing may be sized beyond its bound.
#include <cstddef>
#include <cstdint>

#include "devices/netclient/net/wire_codec.h"
#include "netshare/request_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    net::wire::MemorySource source(data, size);
    for (int requests = 0; requests < 64; ++requests) {
        uint32_t code = 0;
        if (!net::wire::read_u32(source, &code))
            break;
        const bool known = code >= net::wire::CreateScannerObject && code <= net::wire::GetCalibrationModule;
        netshare::ParsedRequest request;
        const net::wire::ParseResult result = netshare::read_request_items(
            known ? code : uint32_t{net::wire::ReleaseScannerObject}, source, &request);
        if (request.data.size() > net::wire::kMaxTransferLength ||
            request.value.size() > net::wire::kMaxStatusDataLength ||
            request.trailing.size() > net::wire::kMaxTrailingBlockLength)
            __builtin_trap();
        if (result != net::wire::ParseResult::Ok)
            break;
        if (code == net::wire::SendCommand) {
            DriverCommandRecord bound = request.command.bind();
            (void)bound;
        }
    }
    return 0;
}
