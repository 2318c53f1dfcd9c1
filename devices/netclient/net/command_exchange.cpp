#include "devices/netclient/net/command_exchange.h"

#include <algorithm>
#include <cstring>

#include "devices/netclient/net/wire_protocol.h"

namespace net::wire {
namespace {

uint32_t* cell_of(const DriverCommandRecord& record, int index) {
    return index == 0 ? record.InOut16 : index == 1 ? record.InOut20 : record.InOut24;
}

bool cell_sent(const CommandSlots& slots, int index) {
    return index == 0 ? slots.cell16 : index == 1 ? slots.cell20 : slots.cell24;
}

// Reads length bytes of which the first capacity go to out; the rest are
// dropped.
bool read_capped(ByteSource& source, uint8_t* out, uint32_t length, uint32_t capacity) {
    const uint32_t kept = std::min(length, capacity);
    if (kept > 0 && !source.read(out, kept))
        return false;
    return discard(source, length - kept);
}

}  // namespace

int32_t encode_command_request(uint32_t handle, uint32_t code, const DriverCommandRecord& record,
                               std::vector<uint8_t>* message) {
    const ScanFrameParameters* frame = record.Frame;
    if (frame == nullptr)
        return QVD_BAD_ARGUMENT;
    if (frame->TrailingDataLength > 0 && frame->TrailingData == nullptr)
        return QVD_BAD_ARGUMENT;
    if (record.ReplyLength > 0 && record.Reply == nullptr)
        return QVD_BAD_ARGUMENT;
    size_t text_length = 0;
    if (record.Text != nullptr) {
        text_length = ::strnlen(record.Text, kMaxCommandTextLength + 1);
        if (text_length > kMaxCommandTextLength)
            return QVD_BAD_ARGUMENT;
    }
    const bool block = record.Data != nullptr && record.DataLength > 0;

    MessageWriter writer;
    writer.u32(SendCommand);
    writer.u32(handle);
    writer.u32(code);
    const DriverCommandRecordBytes bytes = encode_driver_command_record(record, CommandDirection::Request);
    writer.bytes(bytes.data(), bytes.size());
    for (int i = 0; i < 3; ++i) {
        const uint32_t* cell = cell_of(record, i);
        if (cell != nullptr)
            writer.u32(*cell);
    }
    if (block)
        writer.bytes(record.Data, record.DataLength);
    writer.u32(static_cast<uint32_t>(text_length));
    writer.bytes(record.Text, text_length);
    if (record.ReplyLength > 0)
        writer.bytes(record.Reply, record.ReplyLength);
    const ScanFrameParametersBytes frame_bytes = encode_scan_frame_parameters(*frame);
    writer.bytes(frame_bytes.data(), frame_bytes.size());
    writer.bytes(frame->TrailingData, frame->TrailingDataLength);
    *message = writer.message();
    return QVD_OK;
}

DriverCommandRecord CommandRequest::bind() {
    DriverCommandRecord bound = record;
    bound.InOut16 = slots.cell16 ? &cells[0] : nullptr;
    bound.InOut20 = slots.cell20 ? &cells[1] : nullptr;
    bound.InOut24 = slots.cell24 ? &cells[2] : nullptr;
    bound.Data = block_sent ? block.data() : nullptr;
    bound.DataLength = block_sent ? static_cast<uint32_t>(block.size()) : record.DataLength;
    bound.Text = slots.text ? text.c_str() : nullptr;
    bound.Reply = reply_buffer.empty() ? nullptr : reply_buffer.data();
    bound.ReplyLength = static_cast<uint32_t>(reply_buffer.size());
    frame.TrailingData = trailing.empty() ? nullptr : trailing.data();
    frame.TrailingDataLength = static_cast<uint32_t>(trailing.size());
    bound.Frame = &frame;
    return bound;
}

ParseResult read_command_request(ByteSource& source, CommandRequest* request) {
    if (!read_u32(source, &request->code))
        return ParseResult::Truncated;
    uint8_t record_bytes[kDriverCommandRecordSize];
    if (!source.read(record_bytes, sizeof record_bytes))
        return ParseResult::Truncated;
    decode_driver_command_record(record_bytes, CommandDirection::Request, &request->record, &request->slots);
    for (int i = 0; i < 3; ++i) {
        if (cell_sent(request->slots, i) && !read_u32(source, &request->cells[i]))
            return ParseResult::Truncated;
    }
    const uint32_t block_length = request->record.DataLength;
    request->block_sent = request->slots.data && block_length > 0;
    if (request->block_sent) {
        if (block_length > kMaxCommandBlockLength)
            return ParseResult::TooLong;
        request->block.resize(block_length);
        if (!source.read(request->block.data(), block_length))
            return ParseResult::Truncated;
    }
    uint32_t text_length = 0;
    if (!read_u32(source, &text_length))
        return ParseResult::Truncated;
    if (text_length > kMaxCommandTextLength)
        return ParseResult::TooLong;
    request->text.assign(text_length, '\0');
    if (text_length > 0 && !source.read(&request->text[0], text_length))
        return ParseResult::Truncated;
    // A text the client announced by its pointer but sent empty is still a
    // text; one sent without the mark is one all the same.
    request->slots.text = request->slots.text || text_length > 0;
    const uint32_t reply_length = request->record.ReplyLength;
    if (reply_length > kMaxCommandReplyLength)
        return ParseResult::TooLong;
    request->reply_buffer.resize(reply_length);
    if (reply_length > 0 && !source.read(request->reply_buffer.data(), reply_length))
        return ParseResult::Truncated;
    uint8_t frame_bytes[kScanFrameParametersSize];
    if (!source.read(frame_bytes, sizeof frame_bytes))
        return ParseResult::Truncated;
    decode_scan_frame_parameters(frame_bytes, &request->frame);
    const uint32_t trailing_length = request->frame.TrailingDataLength;
    if (trailing_length > kMaxTrailingBlockLength)
        return ParseResult::TooLong;
    request->trailing.resize(trailing_length);
    if (trailing_length > 0 && !source.read(request->trailing.data(), trailing_length))
        return ParseResult::Truncated;
    return ParseResult::Ok;
}

std::vector<uint8_t> encode_command_reply(const DriverCommandRecord& after, const CommandRequest& request) {
    DriverCommandRecord sent = after;
    // The module may have changed a length; only what its area holds goes.
    uint32_t block_length = 0;
    if (request.block_sent && after.Data != nullptr)
        block_length = std::min<uint32_t>(after.DataLength, static_cast<uint32_t>(request.block.size()));
    if (request.block_sent)
        sent.DataLength = block_length;
    const uint32_t reply_length =
        after.Reply != nullptr ? std::min<uint32_t>(after.ReplyLength, static_cast<uint32_t>(request.reply_buffer.size()))
                               : 0;
    sent.ReplyLength = reply_length;
    size_t text_length = 0;
    if (request.slots.text && after.Text != nullptr)
        text_length = ::strnlen(after.Text, request.text.size());

    MessageWriter writer;
    writer.u32(QVD_OK);
    const DriverCommandRecordBytes bytes = encode_driver_command_record(sent, CommandDirection::Reply);
    writer.bytes(bytes.data(), bytes.size());
    for (int i = 0; i < 3; ++i) {
        if (cell_sent(request.slots, i))
            writer.u32(request.cells[i]);
    }
    if (request.block_sent)
        writer.bytes(after.Data, block_length);
    writer.u32(static_cast<uint32_t>(text_length));
    writer.bytes(after.Text, text_length);
    writer.bytes(after.Reply, reply_length);
    return writer.message();
}

ParseResult read_command_reply(ByteSource& source, DriverCommandRecord* caller) {
    uint8_t record_bytes[kDriverCommandRecordSize];
    if (!source.read(record_bytes, sizeof record_bytes))
        return ParseResult::Truncated;
    DriverCommandRecord reply{};
    CommandSlots reply_slots;
    decode_driver_command_record(record_bytes, CommandDirection::Reply, &reply, &reply_slots);

    // Read every part before touching the caller's record, so a reply cut
    // short leaves the record's lengths as the caller gave them.
    uint32_t cells[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (cell_of(*caller, i) != nullptr && !read_u32(source, &cells[i]))
            return ParseResult::Truncated;
    }
    const bool block_sent = caller->Data != nullptr && caller->DataLength > 0;
    uint32_t block_stored = 0;
    if (block_sent) {
        block_stored = std::min(reply.DataLength, caller->DataLength);
        if (!read_capped(source, static_cast<uint8_t*>(caller->Data), reply.DataLength, caller->DataLength))
            return ParseResult::Truncated;
    }
    uint32_t text_length = 0;
    if (!read_u32(source, &text_length))
        return ParseResult::Truncated;
    if (caller->Text != nullptr) {
        // The caller's text area is known to hold the text it sent.
        char* text = const_cast<char*>(caller->Text);
        const uint32_t capacity = static_cast<uint32_t>(::strnlen(text, kMaxCommandTextLength));
        const uint32_t kept = std::min(text_length, capacity);
        if (!read_capped(source, reinterpret_cast<uint8_t*>(text), text_length, capacity))
            return ParseResult::Truncated;
        text[kept] = '\0';
    } else if (!discard(source, text_length)) {
        return ParseResult::Truncated;
    }
    const uint32_t reply_stored = caller->Reply != nullptr ? std::min(reply.ReplyLength, caller->ReplyLength) : 0;
    if (!read_capped(source, static_cast<uint8_t*>(caller->Reply), reply.ReplyLength,
                     caller->Reply != nullptr ? caller->ReplyLength : 0))
        return ParseResult::Truncated;

    for (int i = 0; i < 3; ++i) {
        if (uint32_t* cell = cell_of(*caller, i))
            *cell = cells[i];
    }
    caller->Value0 = reply.Value0;
    caller->Value8 = reply.Value8;
    caller->Value28 = reply.Value28;
    caller->Value32 = reply.Value32;
    caller->Value36 = reply.Value36;
    caller->Value40 = reply.Value40;
    caller->DataLength = block_sent ? block_stored : reply.DataLength;
    caller->Value52 = reply.Value52;
    caller->Value56 = reply.Value56;
    caller->Value58 = reply.Value58;
    caller->Value64 = reply.Value64;
    caller->LineCount = reply.LineCount;
    caller->Value76 = reply.Value76;
    caller->ReplyLength = caller->Reply != nullptr ? reply_stored : reply.ReplyLength;
    if (!block_sent || reply.DataLength == 0)
        caller->Data = nullptr;
    return ParseResult::Ok;
}

}  // namespace net::wire
