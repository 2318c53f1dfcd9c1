/*
 * Fills a ParsedRequest from the bytes that follow a request's code. read_request_items chooses
 * the items by code and takes them strictly in wire order, because the source is read forward only
 * and nothing is skipped. Each helper yields a ParseResult, and the first one that is not Ok ends
 * the reading. Fields read before a failure keep their values, so the request may be used only
 * after Ok.
 */
#include "netshare/request_parser.h"

namespace netshare {
namespace {

using net::wire::ByteSource;
using net::wire::ParseResult;

ParseResult read_word(ByteSource& source, uint32_t* value) {
    return net::wire::read_u32(source, value) ? ParseResult::Ok : ParseResult::Truncated;
}

// length bytes into *out, after checking length against its bound.
ParseResult read_block(ByteSource& source, uint32_t length, uint32_t bound, std::vector<uint8_t>* out) {
    // Checked before the vector grows, so a length word of 0xFFFFFFFF costs no memory. A length
    // equal to bound is still accepted.
    if (length > bound)
        return ParseResult::TooLong;
    out->assign(length, 0);
    // With length 0 the vector is empty and the source is left untouched, so data() of an empty
    // vector is not handed to read.
    if (length > 0 && !source.read(out->data(), length))
        return ParseResult::Truncated;
    return ParseResult::Ok;
}

ParseResult read_frame(ByteSource& source, ScanFrameParameters* frame, std::vector<uint8_t>* trailing) {
    net::wire::ScanFrameParametersBytes bytes;
    if (!source.read(bytes.data(), bytes.size()))
        return ParseResult::Truncated;
    *frame = ScanFrameParameters{};
    net::wire::decode_scan_frame_parameters(bytes.data(), frame);
    // The trailing length is a field of the frame itself, so the frame has to be decoded before
    // the block can be read.
    return read_block(source, frame->TrailingDataLength, net::wire::kMaxTrailingBlockLength, trailing);
}

// Returns from the function that uses it, not just from the loop. The do/while makes it a single
// statement that takes a semicolon.
#define READ_OR_RETURN(expression)             \
    do {                                       \
        const ParseResult parsed = expression; \
        if (parsed != ParseResult::Ok)         \
            return parsed;                     \
    } while (0)

}  // namespace

ParseResult read_open_record(ByteSource& source, ScannerListRecord* record) {
    net::wire::ScannerListRecordBytes bytes;
    if (!source.read(bytes.data(), bytes.size()))
        return ParseResult::Truncated;
    net::wire::decode_scanner_list_record(bytes.data(), net::wire::RecordChannel::OpenRequest, record);
    return ParseResult::Ok;
}

ParseResult read_request_items(uint32_t code, ByteSource& source, ParsedRequest* r) {
    r->code = code;
    if (code == net::wire::CreateScannerObject) {
        READ_OR_RETURN(read_open_record(source, &r->record));
        // The block is kept as it came; CheckLogin deciphers it later.
        return source.read(r->credentials.data(), r->credentials.size()) ? ParseResult::Ok : ParseResult::Truncated;
    }
    READ_OR_RETURN(read_word(source, &r->handle));
    switch (code) {
    case net::wire::SetScanFrameParameter:
        return read_frame(source, &r->frame, &r->trailing);
    case net::wire::Scan:
        return read_word(source, &r->flags);
    case net::wire::RawRead:
        READ_OR_RETURN(read_word(source, &r->length));
        READ_OR_RETURN(read_word(source, &r->type));
        // No data follows in this request. The length is what the client wants back, so only its
        // bound is checked here.
        return r->length > net::wire::kMaxTransferLength ? ParseResult::TooLong : ParseResult::Ok;
    case net::wire::RawReadAsync:
        READ_OR_RETURN(read_word(source, &r->total));
        READ_OR_RETURN(read_word(source, &r->chunk));
        READ_OR_RETURN(read_word(source, &r->type));
        // The bound applies to one chunk, not to total.
        return r->chunk > net::wire::kMaxTransferLength ? ParseResult::TooLong : ParseResult::Ok;
    case net::wire::GetScannerCapabilities:
        READ_OR_RETURN(read_word(source, &r->extra_length));
        return r->extra_length > kMaxExtraBlockLength ? ParseResult::TooLong : ParseResult::Ok;
    case net::wire::SetStatus: {
        READ_OR_RETURN(read_word(source, &r->status_id));
        READ_OR_RETURN(read_word(source, &r->value_length));
        READ_OR_RETURN(read_block(source, r->value_length, net::wire::kMaxStatusDataLength, &r->value));
        // Decodes in place, source and destination being the same buffer. GetStatus below leaves
        // its value undecoded.
        net::wire::decode_status_value(r->value.data(), r->value_length, r->value.data());
        return ParseResult::Ok;
    }
    case net::wire::GetStatus:
        READ_OR_RETURN(read_word(source, &r->type));
        READ_OR_RETURN(read_word(source, &r->value_length));
        return read_block(source, r->value_length, net::wire::kMaxStatusDataLength, &r->value);
    case net::wire::RawWrite:
        READ_OR_RETURN(read_word(source, &r->length));
        READ_OR_RETURN(read_block(source, r->length, net::wire::kMaxTransferLength, &r->data));
        // The type comes after the data on the wire, so it can be read only once the whole block
        // has been consumed.
        return read_word(source, &r->type);
    case net::wire::SendCommand:
        return net::wire::read_command_request(source, &r->command);
    default:
        // 2002, 2003, 2004, 2014, 2015 and every unknown code: the handle.
        return ParseResult::Ok;
    }
}

}  // namespace netshare
