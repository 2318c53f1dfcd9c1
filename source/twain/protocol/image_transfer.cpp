// The image triplets of the generic source: the description of the coming
// image, its layout and palette, the set-up of memory and file transfers,
// and the memory transfer. The scanner's answers are image_info.cpp and
// image_strips.cpp; native and file transfers are image_transfer_file.cpp.
#include "source/twain/protocol/twain_source.h"

#include <cmath>
#include <cstring>

#include "platform/win/memory.h"
#include "source/twain/protocol/capability_operations.h"

namespace twain {
namespace {

// The frame of the layout in inches: left, top, right, bottom.
BOOL get_frame(CapabilityOperations& device, float frame[4]) {
    // Reads edges in the order left, top, right, bottom, the order every frame array here uses. A
    // zero result means the device has no frame to give and the array must not be used.
    return device.GetFrame(frame[0], frame[1], frame[2], frame[3]);
}

// A frame without area is refused before it reaches the job.
BOOL set_frame(CapabilityOperations& device, const float frame[4]) {
    // Both tests are negated "greater than" comparisons, so equal edges, reversed edges and a NaN
    // all fail them. A frame from 2.0 to 2.0 inches is refused just as one from 3.0 to 2.0 is.
    if (!(frame[2] > frame[0]) || !(frame[3] > frame[1]))
        return 0;
    return device.SetFrame(frame[0], frame[1], frame[2], frame[3]);
}

// Succeeds only when both sizes are known. If the width fails, the height is not asked for and
// keeps the caller's value, so callers must test the result before using either.
BOOL get_physical_size(CapabilityOperations& device, float* width, float* height) {
    return device.GetPhysicalWidth(*width) && device.GetPhysicalHeight(*height);
}

// Turns inches into TWAIN's 16.16 fixed point by rounding to the nearest 1/65536 and splitting the
// signed result. 8.5 becomes 557056, which gives Whole 8 and Frac 32768. For negatives Whole is
// the floor and Frac still counts upwards: -0.5 becomes -32768, which gives Whole -1 and Frac
// 32768. The value must fit a signed 16-bit whole part.
TW_FIX32 to_fix32(float value) {
    const int32_t scaled = static_cast<int32_t>(std::lround(static_cast<double>(value) * 65536.0));
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(scaled >> 16);
    fix.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return fix;
}

// Adding the unsigned fraction to the signed whole part is right for negatives too: Whole -1 with
// Frac 32768 gives -1 + 0.5 = -0.5.
float from_fix32(const TW_FIX32& fix) {
    return static_cast<float>(fix.Whole) + static_cast<float>(fix.Frac) / 65536.0f;
}

void put_frame(TW_IMAGELAYOUT& layout, const float frame[4]) {
    layout.Frame.Left = to_fix32(frame[0]);
    layout.Frame.Top = to_fix32(frame[1]);
    layout.Frame.Right = to_fix32(frame[2]);
    layout.Frame.Bottom = to_fix32(frame[3]);
    // The layout carries no real numbering: document, page and frame are reported as 1 for every
    // image.
    layout.DocumentNumber = 1;
    layout.PageNumber = 1;
    layout.FrameNumber = 1;
}

}  // namespace

// Routes each image triplet by its data type. Most handlers check message, state and pointer
// themselves; native and file transfers are checked here, so TransferNative and TransferFile can
// rely on a MSG_GET in the transfer-ready state, and TransferNative also on a non-null data
// pointer.
TW_UINT16 CTwainSource::OnImageTriplet(const Triplet& triplet) {
    switch (triplet.dat) {
    case DAT_IMAGEINFO:
        return OnImageInfo(triplet);
    case DAT_IMAGELAYOUT:
        return OnImageLayout(triplet);
    case DAT_SETUPMEMXFER:
        return OnSetupMemXfer(triplet);
    case DAT_SETUPFILEXFER:
        return OnSetupFileXfer(triplet);
    case DAT_PALETTE8:
        return OnPalette8(triplet);
    case DAT_IMAGEMEMXFER:
        return OnImageMemXfer(triplet);
    case DAT_IMAGENATIVEXFER:
        if (triplet.msg != MSG_GET)
            return Fail(TWCC_BADPROTOCOL);
        if (m_state != kStateXferReady)
            return Fail(TWCC_SEQERROR);
        if (triplet.data == nullptr)
            return Fail(TWCC_BADVALUE);
        return TransferNative(triplet.data);
    case DAT_IMAGEFILEXFER:
        if (triplet.msg != MSG_GET)
            return Fail(TWCC_BADPROTOCOL);
        if (m_state != kStateXferReady)
            return Fail(TWCC_SEQERROR);
        return TransferFile();
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

// Describes the pending image, and only in the transfer-ready state: once the first strip has
// moved the source on to transferring, the request is a sequence error.
TW_UINT16 CTwainSource::OnImageInfo(const Triplet& triplet) {
    if (triplet.msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    if (m_state != kStateXferReady)
        return Fail(TWCC_SEQERROR);
    auto* info = static_cast<TW_IMAGEINFO*>(triplet.data);
    if (info == nullptr)
        return Fail(TWCC_BADVALUE);
    int pixel_type = 0, bits = 0, width = 0, length = 0, x_dpi = 0, y_dpi = 0, planar = 0;
    // Asked before the host check below, so a description that could not be produced neither arms
    // the watchdog nor counts as this host's one request.
    if (!GetImageInfo(&pixel_type, &bits, &width, &length, &x_dpi, &y_dpi, &planar))
        return Fail(TWCC_OPERATIONERROR);
    // That host asks once per image; a second description without a strip
    // read in between means it has lost its place.
    if (m_host_kind == kHostPhotoshop) {
        if (m_image_info_count > 0)
            return Fail(TWCC_SEQERROR);
        SetWatchdog(TRUE);
        m_image_info_count = 1;
    }
    // Clearing first leaves the fractional parts of both resolutions at zero and blanks the
    // BitsPerSample entries beyond the samples in use.
    std::memset(info, 0, sizeof *info);
    info->XResolution.Whole = static_cast<TW_INT16>(x_dpi);
    info->YResolution.Whole = static_cast<TW_INT16>(y_dpi);
    info->ImageWidth = width;
    info->ImageLength = length;
    const int samples = pixel_type == TWPT_RGB ? 3 : pixel_type == TWPT_CMYK ? 4 : 1;
    info->SamplesPerPixel = static_cast<TW_INT16>(samples);
    // Bits per pixel cover all samples together: 16-bit RGB gives 16 * 3 = 48, 8-bit CMYK gives 8
    // * 4 = 32 and line art gives 1.
    info->BitsPerPixel = static_cast<TW_INT16>(bits * samples);
    for (int i = 0; i < samples; ++i)
        info->BitsPerSample[i] = static_cast<TW_INT16>(bits);
    info->Planar = static_cast<TW_BOOL>(planar);
    info->PixelType = static_cast<TW_INT16>(pixel_type);
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

// Reads or changes the scan frame through the capability operations, so the layout and the frame
// capability answers share one setting. Reading works in any state from open onwards; MSG_SET and
// MSG_RESET need exactly the open state, so the frame cannot move under an image already being
// prepared or transferred.
TW_UINT16 CTwainSource::OnImageLayout(const Triplet& triplet) {
    // A success leaves the condition as it was: a host that asks for the
    // status afterwards must not read an error.
    auto* layout = static_cast<TW_IMAGELAYOUT*>(triplet.data);
    if (layout == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    const int state = m_state;
    if (state < kStateOpen)
        return Fail(TWCC_BADPROTOCOL);
    CapabilityOperations& device = GetCapabilityOperations();
    float width = 0.0f, height = 0.0f;
    float frame[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    switch (triplet.msg) {
    case MSG_GET:
        if (!get_frame(device, frame))
            return Fail(TWCC_BADPROTOCOL);
        put_frame(*layout, frame);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        if (!get_physical_size(device, &width, &height))
            return Fail(TWCC_BADPROTOCOL);
        // Left and top stay at their initial zero, so the default is the whole physical area. The
        // job's own frame is neither read nor changed.
        frame[2] = width;
        frame[3] = height;
        put_frame(*layout, frame);
        return TWRC_SUCCESS;
    case MSG_SET: {
        if (state != kStateOpen || !get_physical_size(device, &width, &height))
            return Fail(TWCC_BADPROTOCOL);
        const float wanted[4] = {from_fix32(layout->Frame.Left), from_fix32(layout->Frame.Top),
                                 from_fix32(layout->Frame.Right), from_fix32(layout->Frame.Bottom)};
        // Only the outer limits are clamped: left and top from below, right and bottom from above.
        // A frame lying wholly outside is then caught by set_frame: with a width of 8.5, left 9
        // and right 10 become 9 and 8.5, which has no area.
        frame[0] = wanted[0] < 0.0f ? 0.0f : wanted[0];
        frame[1] = wanted[1] < 0.0f ? 0.0f : wanted[1];
        frame[2] = wanted[2] > width ? width : wanted[2];
        frame[3] = wanted[3] > height ? height : wanted[3];
        if (!set_frame(device, frame))
            return Fail(TWCC_BADPROTOCOL);
        // Edges that were not clamped are bit-for-bit copies of the wanted ones, so a byte
        // comparison finds exactly the frames that were altered.
        const bool clamped = std::memcmp(frame, wanted, sizeof frame) != 0;
        if (!clamped)
            return TWRC_SUCCESS;
        // The clamped frame is already stored at this point. The check status with this condition
        // tells the host that its values were adjusted, not rejected; the layout structure keeps
        // what the host sent.
        m_condition = TWCC_BADVALUE;
        return TWRC_CHECKSTATUS;
    }
    case MSG_RESET:
        if (state != kStateOpen || !get_physical_size(device, &width, &height))
            return Fail(TWCC_BADPROTOCOL);
        frame[2] = width;
        frame[3] = height;
        if (!set_frame(device, frame))
            return Fail(TWCC_BADPROTOCOL);
        put_frame(*layout, frame);
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

// Announces strip buffer sizes up to and including the transfer-ready state; after the first strip
// they can no longer be asked for.
TW_UINT16 CTwainSource::OnSetupMemXfer(const Triplet& triplet) {
    if (m_state > kStateXferReady)
        return Fail(TWCC_SEQERROR);
    if (triplet.msg != MSG_GET && triplet.msg != MSG_GETCURRENT && triplet.msg != MSG_GETDEFAULT)
        return Fail(TWCC_BADPROTOCOL);
    auto* setup = static_cast<TW_SETUPMEMXFER*>(triplet.data);
    if (setup == nullptr)
        return Fail(TWCC_BADVALUE);
    const TW_UINT32 minimum = GetMinBufferSize();
    // The preferred size is never announced below the minimum: a minimum of 40000 with a
    // preference of 30000 yields 40000 for both Preferred and MaxBufSize.
    const TW_UINT32 preferred = GetPreferredBufferSize() > minimum ? GetPreferredBufferSize() : minimum;
    setup->MinBufSize = minimum;
    setup->MaxBufSize = preferred;
    setup->Preferred = preferred;
    // 65535 is also the ceiling OnImageMemXfer puts on a single strip. MaxBufSize keeps the larger
    // value.
    if (m_host_kind == kHostPhotoshop && minimum >= 65535) {
        setup->MinBufSize = 65535;
        setup->Preferred = 65535;
    }
    return TWRC_SUCCESS;
}

TW_UINT16 CTwainSource::OnSetupFileXfer(const Triplet& triplet) {
    if (m_state > kStateXferReady)
        return Fail(TWCC_SEQERROR);
    auto* setup = static_cast<TW_SETUPFILEXFER*>(triplet.data);
    if (setup == nullptr)
        return Fail(TWCC_BADVALUE);
    // Zeroing the field and copying at most one byte less than its size guarantees a terminator; a
    // longer name is cut short.
    auto put_name = [&](const std::string& name) {
        std::memset(setup->FileName, 0, sizeof setup->FileName);
        std::strncpy(setup->FileName, name.c_str(), sizeof setup->FileName - 1);
    };
    switch (triplet.msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
        setup->Format = TWFF_BMP;
        put_name(m_transfer_file);
        return TWRC_SUCCESS;
    case MSG_GETDEFAULT:
        put_name(m_transfer_file);
        return TWRC_SUCCESS;
    case MSG_SET: {
        // The host's field may lack its terminator; nothing past it is read.
        const size_t length = strnlen(setup->FileName, sizeof setup->FileName);
        // A length equal to the field size means no terminator was found. Such a name and an empty
        // one are refused, and the previous file name stays in force.
        if (length == 0 || length == sizeof setup->FileName)
            return Fail(TWCC_BADVALUE);
        m_transfer_file.assign(setup->FileName, length);
        return TWRC_SUCCESS;
    }
    case MSG_RESET:
        // Restores the stored name as well as reporting it, so later transfers and queries see the
        // default again.
        m_transfer_file = m_default_transfer_file;
        put_name(m_transfer_file);
        return TWRC_SUCCESS;
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 CTwainSource::OnPalette8(const Triplet& triplet) {
    auto* palette = static_cast<TW_PALETTE8*>(triplet.data);
    if (triplet.msg != MSG_GET || palette == nullptr || m_state < kStateOpen)
        return Fail(TWCC_BADPROTOCOL);
    // The array starts uninitialised and all 256 entries are copied out below, so a GetPalette8
    // that reports success must have filled every one.
    RGBQUAD colours[256];
    if (!GetCapabilityOperations().GetPalette8(colours))
        return Fail(TWCC_BADPROTOCOL);
    palette->NumColors = 256;
    palette->PaletteType = TWPA_RGB;
    for (int i = 0; i < 256; ++i) {
        palette->Colors[i].Index = static_cast<TW_UINT8>(i);
        // Channels are matched by colour name because RGBQUAD stores blue first, while TWAIN's RGB
        // palette expects red in Channel1.
        palette->Colors[i].Channel1 = colours[i].rgbRed;
        palette->Colors[i].Channel2 = colours[i].rgbGreen;
        palette->Colors[i].Channel3 = colours[i].rgbBlue;
    }
    return TWRC_SUCCESS;
}

// Hands one strip to the host: resolves its buffer, lets ReadStrip fill it, then reports the
// strip's size and place. The first delivered strip moves the source from transfer-ready to
// transferring.
TW_UINT16 CTwainSource::OnImageMemXfer(const Triplet& triplet) {
    if (triplet.msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    auto* transfer = static_cast<TW_IMAGEMEMXFER*>(triplet.data);
    if (transfer == nullptr)
        return Fail(TWCC_BADVALUE);
    // With no image pending there is nothing to wait for.
    if (m_state != kStateXferReady && m_state != kStateTransferring)
        return Fail(TWCC_SEQERROR);

    char* buffer = nullptr;
    HGLOBAL locked = nullptr;
    const TW_UINT32 flags = transfer->Memory.Flags;
    // A handle has to be locked to yield an address, a pointer is used as it stands. If both flags
    // are set the handle wins.
    if ((flags & TWMF_HANDLE) != 0) {
        locked = static_cast<HGLOBAL>(transfer->Memory.TheMem);
        buffer = locked != nullptr ? static_cast<char*>(platform::GlobalLock(locked)) : nullptr;
        if (buffer == nullptr)
            return Fail(TWCC_OPERATIONERROR);
    } else if ((flags & TWMF_POINTER) != 0) {
        buffer = static_cast<char*>(transfer->Memory.TheMem);
        if (buffer == nullptr)
            return Fail(TWCC_OPERATIONERROR);
    } else {
        return Fail(TWCC_BADVALUE);
    }

    // Goes in as the room available and comes back as the bytes written. The scanner's ReadStrip
    // takes whole lines only: 100000 bytes offered are capped to 65535, which at 2550 bytes per
    // line holds 25 lines, or 63750 bytes.
    int bytes = static_cast<int>(transfer->Memory.Length < 65535u ? transfer->Memory.Length : 65535u);
    int x_offset = 0, y_offset = 0, columns = 0, rows = 0, bytes_per_row = 0;
    const TW_UINT16 result = ReadStrip(buffer, &bytes, &x_offset, &y_offset, &columns, &rows, &bytes_per_row);
    // Unlocked before the result is examined, so failed and cancelled strips release the host's
    // memory too.
    if (locked != nullptr)
        platform::GlobalUnlock(locked);
    if (result == TWRC_SUCCESS || result == TWRC_XFERDONE) {
        transfer->Compression = TWCP_NONE;
        transfer->BytesPerRow = static_cast<TW_UINT32>(bytes_per_row);
        transfer->Columns = static_cast<TW_UINT32>(columns);
        transfer->Rows = static_cast<TW_UINT32>(rows);
        transfer->XOffset = static_cast<TW_UINT32>(x_offset);
        transfer->YOffset = static_cast<TW_UINT32>(y_offset);
        transfer->BytesWritten = static_cast<TW_UINT32>(bytes);
        // This overwrites the size the host passed in. A host that reuses the structure must set
        // Length again, or the next strip is limited to the size of this one.
        transfer->Memory.Length = static_cast<TW_UINT32>(bytes);
        if (m_state == kStateXferReady)
            m_state = kStateTransferring;
        return result;
    }
    // A failed or cancelled strip reports zero everywhere, leaving no stale sizes from an earlier
    // strip. State and Memory.Length stay unchanged.
    transfer->Compression = 0;
    transfer->BytesPerRow = 0;
    transfer->Columns = 0;
    transfer->Rows = 0;
    transfer->XOffset = 0;
    transfer->YOffset = 0;
    transfer->BytesWritten = 0;
    return result;
}

// Defaults for a source without a device: no image can be described, which OnImageInfo reports as
// an operation error, and each kind of transfer fails. A source that delivers images overrides
// these, as CScannerSource does.
BOOL CTwainSource::GetImageInfo(int*, int*, int*, int*, int*, int*, int*) { return 0; }
TW_UINT16 CTwainSource::ReadStrip(char*, int*, int*, int*, int*, int*, int*) { return Fail(TWCC_BUMMER); }
TW_UINT16 CTwainSource::TransferNative(TW_MEMREF) { return Fail(TWCC_BUMMER); }
TW_UINT16 CTwainSource::TransferFile() { return Fail(TWCC_BUMMER); }

}  // namespace twain
