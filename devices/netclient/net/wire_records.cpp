#include "devices/netclient/net/wire_records.h"

#include <cstring>

#include "devices/netclient/net/wire_bytes.h"

namespace net::wire {
namespace {

// What a present pointer becomes on the wire: the receiver tests only for
// non-zero, and an address of this machine means nothing to the other.
constexpr uint32_t kPresent = 1;

template <size_t N>
void put_text(uint8_t* at, const char (&text)[N]) {
    std::memcpy(at, text, N);
}

template <size_t N>
void get_text(const uint8_t* at, char (&text)[N]) {
    std::memcpy(text, at, N);
}

template <size_t N>
void put_raw(uint8_t* at, const uint8_t (&bytes)[N]) {
    std::memcpy(at, bytes, N);
}

template <size_t N>
void get_raw(const uint8_t* at, uint8_t (&bytes)[N]) {
    std::memcpy(bytes, at, N);
}

}  // namespace

ScannerListFilterBytes encode_scanner_list_filter(const ScannerListFilter& filter) {
    ScannerListFilterBytes out{};
    uint8_t* b = out.data();
    b[0] = filter.NetworkFlag;                 // +0 network flag
    put_raw(b + 1, filter.Reserved1);          // +1 as stored
    put_u32_be(b + 4, filter.ConnectionType);  // +4
    put_u32_be(b + 8, filter.VendorId);        // +8
    put_u32_be(b + 12, filter.ProductId);      // +12
    put_text(b + 16, filter.VendorExclude);    // +16
    put_text(b + 48, filter.ProductExclude);   // +48
    return out;
}

void decode_scanner_list_filter(const uint8_t* b, ScannerListFilter* filter) {
    filter->NetworkFlag = b[0];
    get_raw(b + 1, filter->Reserved1);
    filter->ConnectionType = get_u32_be(b + 4);
    filter->VendorId = get_u32_be(b + 8);
    filter->ProductId = get_u32_be(b + 12);
    get_text(b + 16, filter->VendorExclude);
    get_text(b + 48, filter->ProductExclude);
}

ScannerListRecordBytes encode_scanner_list_record(const ScannerListRecord& record, RecordChannel channel) {
    ScannerListRecordBytes out{};
    uint8_t* b = out.data();
    put_u32_be(b + 0, record.ConnectionType);   // +0
    put_u32_be(b + 4, record.VendorId);         // +4
    put_u32_be(b + 8, record.ProductId);        // +8
    put_u64_be(b + 12, record.UniqueId);        // +12, bytes reversed
    b[20] = record.ScsiPathId;                  // +20
    b[21] = record.ScsiLun;                     // +21
    put_raw(b + 22, record.Reserved1);          // +22 as stored
    if (channel == RecordChannel::Discovery)
        put_u32_be(b + 24, record.FurtherId);   // +24 network order in discovery
    else
        put_u32_le(b + 24, record.FurtherId);   // +24 as stored in request 2001
    put_text(b + 28, record.VendorText);        // +28
    put_text(b + 60, record.ProductText);       // +60
    put_text(b + 92, record.ServerAddress);     // +92
    put_text(b + 124, record.ServerHostName);   // +124
    put_text(b + 156, record.InstanceTail);     // +156
    put_u32_le(b + 188, 0);                     // +188 credentials pointer slot
    return out;
}

void decode_scanner_list_record(const uint8_t* b, RecordChannel channel, ScannerListRecord* record) {
    record->ConnectionType = get_u32_be(b + 0);
    record->VendorId = get_u32_be(b + 4);
    record->ProductId = get_u32_be(b + 8);
    record->UniqueId = get_u64_be(b + 12);
    record->ScsiPathId = b[20];
    record->ScsiLun = b[21];
    get_raw(b + 22, record->Reserved1);
    record->FurtherId = channel == RecordChannel::Discovery ? get_u32_be(b + 24) : get_u32_le(b + 24);
    get_text(b + 28, record->VendorText);
    get_text(b + 60, record->ProductText);
    get_text(b + 92, record->ServerAddress);
    get_text(b + 124, record->ServerHostName);
    get_text(b + 156, record->InstanceTail);
    record->Credentials = nullptr;
}

ScanFrameParametersBytes encode_scan_frame_parameters(const ScanFrameParameters& f) {
    ScanFrameParametersBytes out{};
    uint8_t* b = out.data();
    put_u32_be(b + 0, f.UpperLeftX);
    put_u32_be(b + 4, f.UpperLeftY);
    put_u32_be(b + 8, f.NextFrameY);
    put_u32_be(b + 12, f.Width);
    put_u32_be(b + 16, f.Length);
    put_u32_be(b + 20, f.PixelsPerLine);
    put_u32_be(b + 24, f.Lines);
    put_u16_be(b + 28, f.ResolutionX);
    put_u16_be(b + 30, f.ResolutionY);
    b[32] = f.Source;
    b[33] = f.ScanMode;
    b[34] = f.Engine34;
    b[35] = f.HalftoneSelector;
    b[36] = f.ImageComposition;
    b[37] = f.ColorMode;
    b[38] = f.PaddingType;
    b[39] = f.Brightness;
    b[40] = f.Threshold;
    b[41] = f.Contrast;
    b[42] = f.Highlight;
    b[43] = f.Shadow;
    b[44] = f.HighlightRed;
    b[45] = f.ShadowRed;
    b[46] = f.HighlightGreen;
    b[47] = f.ShadowGreen;
    b[48] = f.HighlightBlue;
    b[49] = f.ShadowBlue;
    b[50] = f.VendorOption;
    b[51] = f.CompressionType;
    b[52] = f.CompressionArgument;
    b[53] = f.BitsPerSample;
    b[54] = f.BitOrdering;
    b[55] = f.Engine55;
    b[56] = f.SingleChannel;
    b[57] = f.Vendor57;
    b[58] = f.Vendor58;
    b[59] = f.Engine59;
    b[60] = f.Vendor60;
    b[61] = f.HalftoneValue;
    b[62] = f.HalftonePattern;
    b[63] = f.Engine63;
    // +64..75: the outside modules' bytes; 64 and 65 as stored, then five
    // u16 values (66, 68, 70, 72, 74) in network order.
    b[64] = f.OutsideModules[0];
    b[65] = f.OutsideModules[1];
    for (int i = 0; i < 5; ++i)
        put_u16_be(b + 66 + 2 * i, get_u16_le(f.OutsideModules + 2 + 2 * i));
    b[76] = f.Vendor76;
    b[77] = f.FineScan;
    b[78] = f.Preview;
    b[79] = f.WaitAfterWindow;
    put_u16_be(b + 80, f.Outside80);
    put_u16_le(b + 82, f.Reserved82);           // +82 as stored
    put_u32_le(b + 84, 0);                      // +84 trailing block pointer slot
    put_u32_be(b + 88, f.TrailingDataLength);   // +88
    return out;
}

void decode_scan_frame_parameters(const uint8_t* b, ScanFrameParameters* f) {
    f->UpperLeftX = get_u32_be(b + 0);
    f->UpperLeftY = get_u32_be(b + 4);
    f->NextFrameY = get_u32_be(b + 8);
    f->Width = get_u32_be(b + 12);
    f->Length = get_u32_be(b + 16);
    f->PixelsPerLine = get_u32_be(b + 20);
    f->Lines = get_u32_be(b + 24);
    f->ResolutionX = get_u16_be(b + 28);
    f->ResolutionY = get_u16_be(b + 30);
    f->Source = b[32];
    f->ScanMode = b[33];
    f->Engine34 = b[34];
    f->HalftoneSelector = b[35];
    f->ImageComposition = b[36];
    f->ColorMode = b[37];
    f->PaddingType = b[38];
    f->Brightness = b[39];
    f->Threshold = b[40];
    f->Contrast = b[41];
    f->Highlight = b[42];
    f->Shadow = b[43];
    f->HighlightRed = b[44];
    f->ShadowRed = b[45];
    f->HighlightGreen = b[46];
    f->ShadowGreen = b[47];
    f->HighlightBlue = b[48];
    f->ShadowBlue = b[49];
    f->VendorOption = b[50];
    f->CompressionType = b[51];
    f->CompressionArgument = b[52];
    f->BitsPerSample = b[53];
    f->BitOrdering = b[54];
    f->Engine55 = b[55];
    f->SingleChannel = b[56];
    f->Vendor57 = b[57];
    f->Vendor58 = b[58];
    f->Engine59 = b[59];
    f->Vendor60 = b[60];
    f->HalftoneValue = b[61];
    f->HalftonePattern = b[62];
    f->Engine63 = b[63];
    f->OutsideModules[0] = b[64];
    f->OutsideModules[1] = b[65];
    for (int i = 0; i < 5; ++i)
        put_u16_le(f->OutsideModules + 2 + 2 * i, get_u16_be(b + 66 + 2 * i));
    f->Vendor76 = b[76];
    f->FineScan = b[77];
    f->Preview = b[78];
    f->WaitAfterWindow = b[79];
    f->Outside80 = get_u16_be(b + 80);
    f->Reserved82 = get_u16_le(b + 82);
    f->TrailingData = nullptr;
    f->TrailingDataLength = get_u32_be(b + 88);
}

ScannerCapabilitiesBytes encode_scanner_capabilities(const ScannerCapabilities& c) {
    ScannerCapabilitiesBytes out{};
    uint8_t* b = out.data();
    put_u16_be(b + 0, c.FlatbedWidth);
    put_u16_be(b + 2, c.FlatbedLength);
    put_u16_be(b + 4, c.TransparencyLeft);
    put_u16_be(b + 6, c.TransparencyTop);
    put_u16_be(b + 8, c.TransparencyWidth);
    put_u16_be(b + 10, c.TransparencyLength);
    b[12] = c.InquiryByte1;
    b[13] = c.InquiryByte36;
    b[14] = c.InquiryByte96;
    b[15] = c.InquiryByte97;
    b[16] = c.InquiryByte98;
    b[17] = c.InquiryByte99;
    b[18] = c.InquiryByte102;
    b[19] = c.InquiryByte104;
    b[20] = c.InquiryByte105;
    b[21] = c.InquiryByte109;
    b[22] = c.InquiryByte115;
    b[23] = c.MaxOpticalResX;
    b[24] = c.MaxOpticalResY;
    b[25] = c.InquiryByte143;
    b[26] = c.InquiryByte145;
    b[27] = c.Reserved27;
    put_u16_be(b + 28, c.SecondAreaX);
    put_u16_be(b + 30, c.SecondAreaY);
    put_u16_be(b + 32, c.SecondAreaWidth);
    put_u16_be(b + 34, c.SecondAreaLength);
    b[36] = c.InquiryByte131;
    b[37] = c.InquiryByte132;
    b[38] = c.InquiryByte133;
    b[39] = c.Reserved39;
    put_u32_be(b + 40, c.Network40);
    put_u32_le(b + 44, c.Reserved44);           // +44 as stored
    put_u32_be(b + 48, c.Network48);
    put_u64_be(b + 52, c.Network52);            // bytes reversed
    put_u64_be(b + 60, c.Network60);
    put_u16_be(b + 68, c.Network68);
    put_u16_be(b + 70, c.Network70);
    put_u32_be(b + 72, c.FlatbedLengthCopy);
    put_u32_be(b + 76, c.FlatbedWidthCopy);
    put_u16_be(b + 80, c.Network80);
    put_u16_be(b + 82, c.Network82);
    put_u16_le(b + 84, c.Reserved84);           // +84 as stored
    put_u16_be(b + 86, c.Network86);
    put_u16_be(b + 88, c.Network88);
    put_u16_be(b + 90, c.Network90);
    put_u16_be(b + 92, c.Network92);
    put_u16_be(b + 94, c.ResolutionCountX);
    for (int i = 0; i < QV_CAPS_RESOLUTIONS; ++i)
        put_u16_be(b + 96 + 2 * i, c.ResolutionsX[i]);
    put_u16_be(b + 136, c.ResolutionCountY);
    for (int i = 0; i < QV_CAPS_RESOLUTIONS; ++i)
        put_u16_be(b + 138 + 2 * i, c.ResolutionsY[i]);
    put_u16_be(b + 178, c.Network178);
    put_text(b + 180, c.VendorId);
    put_text(b + 188, c.ProductId);
    put_text(b + 204, c.ProductRevision);
    put_u32_be(b + 208, c.Network208);
    put_u32_be(b + 212, c.Network212);
    put_u32_be(b + 216, c.Network216);
    put_u32_le(b + 220, 0);                     // +220 extra block pointer slot
    put_u32_be(b + 224, c.ExtraDataLength);
    return out;
}

void decode_scanner_capabilities(const uint8_t* b, ScannerCapabilities* c) {
    c->FlatbedWidth = get_u16_be(b + 0);
    c->FlatbedLength = get_u16_be(b + 2);
    c->TransparencyLeft = get_u16_be(b + 4);
    c->TransparencyTop = get_u16_be(b + 6);
    c->TransparencyWidth = get_u16_be(b + 8);
    c->TransparencyLength = get_u16_be(b + 10);
    c->InquiryByte1 = b[12];
    c->InquiryByte36 = b[13];
    c->InquiryByte96 = b[14];
    c->InquiryByte97 = b[15];
    c->InquiryByte98 = b[16];
    c->InquiryByte99 = b[17];
    c->InquiryByte102 = b[18];
    c->InquiryByte104 = b[19];
    c->InquiryByte105 = b[20];
    c->InquiryByte109 = b[21];
    c->InquiryByte115 = b[22];
    c->MaxOpticalResX = b[23];
    c->MaxOpticalResY = b[24];
    c->InquiryByte143 = b[25];
    c->InquiryByte145 = b[26];
    c->Reserved27 = b[27];
    c->SecondAreaX = get_u16_be(b + 28);
    c->SecondAreaY = get_u16_be(b + 30);
    c->SecondAreaWidth = get_u16_be(b + 32);
    c->SecondAreaLength = get_u16_be(b + 34);
    c->InquiryByte131 = b[36];
    c->InquiryByte132 = b[37];
    c->InquiryByte133 = b[38];
    c->Reserved39 = b[39];
    c->Network40 = get_u32_be(b + 40);
    c->Reserved44 = get_u32_le(b + 44);
    c->Network48 = get_u32_be(b + 48);
    c->Network52 = get_u64_be(b + 52);
    c->Network60 = get_u64_be(b + 60);
    c->Network68 = get_u16_be(b + 68);
    c->Network70 = get_u16_be(b + 70);
    c->FlatbedLengthCopy = get_u32_be(b + 72);
    c->FlatbedWidthCopy = get_u32_be(b + 76);
    c->Network80 = get_u16_be(b + 80);
    c->Network82 = get_u16_be(b + 82);
    c->Reserved84 = get_u16_le(b + 84);
    c->Network86 = get_u16_be(b + 86);
    c->Network88 = get_u16_be(b + 88);
    c->Network90 = get_u16_be(b + 90);
    c->Network92 = get_u16_be(b + 92);
    c->ResolutionCountX = get_u16_be(b + 94);
    for (int i = 0; i < QV_CAPS_RESOLUTIONS; ++i)
        c->ResolutionsX[i] = get_u16_be(b + 96 + 2 * i);
    c->ResolutionCountY = get_u16_be(b + 136);
    for (int i = 0; i < QV_CAPS_RESOLUTIONS; ++i)
        c->ResolutionsY[i] = get_u16_be(b + 138 + 2 * i);
    c->Network178 = get_u16_be(b + 178);
    get_text(b + 180, c->VendorId);
    get_text(b + 188, c->ProductId);
    get_text(b + 204, c->ProductRevision);
    c->Network208 = get_u32_be(b + 208);
    c->Network212 = get_u32_be(b + 212);
    c->Network216 = get_u32_be(b + 216);
    c->ExtraData = nullptr;
    c->ExtraDataLength = get_u32_be(b + 224);
}

CommandSlots command_slots_of(const DriverCommandRecord& r) {
    CommandSlots slots;
    slots.cell16 = r.InOut16 != nullptr;
    slots.cell20 = r.InOut20 != nullptr;
    slots.cell24 = r.InOut24 != nullptr;
    slots.data = r.Data != nullptr;
    slots.text = r.Text != nullptr;
    return slots;
}

DriverCommandRecordBytes encode_driver_command_record(const DriverCommandRecord& r, CommandDirection direction) {
    const CommandSlots slots = command_slots_of(r);
    DriverCommandRecordBytes out{};
    uint8_t* b = out.data();
    put_u64_be(b + 0, r.Value0);                         // bytes reversed
    put_u64_be(b + 8, r.Value8);
    put_u32_le(b + 16, slots.cell16 ? kPresent : 0);     // presence marks
    put_u32_le(b + 20, slots.cell20 ? kPresent : 0);
    put_u32_le(b + 24, slots.cell24 ? kPresent : 0);
    put_u32_be(b + 28, r.Value28);
    put_u32_be(b + 32, r.Value32);
    put_u32_be(b + 36, r.Value36);
    put_u32_be(b + 40, r.Value40);
    put_u32_be(b + 44, r.DataLength);
    put_u32_le(b + 48, slots.data ? kPresent : 0);
    put_u32_be(b + 52, r.Value52);
    put_u16_be(b + 56, r.Value56);
    put_u16_be(b + 58, r.Value58);
    put_raw(b + 60, r.Reserved60);                       // +60..62 as stored
    b[63] = r.ColorChannel;
    put_u16_be(b + 64, r.Value64);
    put_raw(b + 66, r.Reserved66);
    put_u16_be(b + 70, r.LineCount);
    put_raw(b + 72, r.Reserved72);
    put_u32_be(b + 76, r.Value76);
    put_u32_le(b + 80, slots.text ? kPresent : 0);
    if (direction == CommandDirection::Request)
        put_u16_be(b + 84, r.Value84);
    else
        put_u16_le(b + 84, r.Value84);
    // +86..87 padding; the frame (+88) and reply buffer (+92) slots go out
    // as zero: the frame always follows, and the reply length says the rest.
    put_u32_be(b + 96, r.ReplyLength);
    return out;
}

void decode_driver_command_record(const uint8_t* b, CommandDirection direction, DriverCommandRecord* r,
                                  CommandSlots* slots) {
    *r = DriverCommandRecord{};
    r->Value0 = get_u64_be(b + 0);
    r->Value8 = get_u64_be(b + 8);
    slots->cell16 = get_u32_le(b + 16) != 0;
    slots->cell20 = get_u32_le(b + 20) != 0;
    slots->cell24 = get_u32_le(b + 24) != 0;
    r->Value28 = get_u32_be(b + 28);
    r->Value32 = get_u32_be(b + 32);
    r->Value36 = get_u32_be(b + 36);
    r->Value40 = get_u32_be(b + 40);
    r->DataLength = get_u32_be(b + 44);
    slots->data = get_u32_le(b + 48) != 0;
    r->Value52 = get_u32_be(b + 52);
    r->Value56 = get_u16_be(b + 56);
    r->Value58 = get_u16_be(b + 58);
    get_raw(b + 60, r->Reserved60);
    r->ColorChannel = b[63];
    r->Value64 = get_u16_be(b + 64);
    get_raw(b + 66, r->Reserved66);
    r->LineCount = get_u16_be(b + 70);
    get_raw(b + 72, r->Reserved72);
    r->Value76 = get_u32_be(b + 76);
    slots->text = get_u32_le(b + 80) != 0;
    r->Value84 = direction == CommandDirection::Request ? get_u16_be(b + 84) : get_u16_le(b + 84);
    r->ReplyLength = get_u32_be(b + 96);
}

}  // namespace net::wire
