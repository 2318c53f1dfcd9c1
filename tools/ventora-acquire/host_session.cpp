// The TWAIN steps of an acquisition: negotiation, enabling, and each image
// by native, memory or file transfer.
#include "tools/ventora-acquire/host_session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/memory.h"
#include "platform/win/types.h"
#include "tools/ventora-acquire/output_file.h"

namespace acquire {
namespace {

constexpr uint64_t kEventPollMs = 10;

template <size_t N>
void set_text(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

TW_IDENTITY make_host_identity() {
    TW_IDENTITY identity;
    std::memset(&identity, 0, sizeof identity);
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    set_text(identity.Version.Info, "ventora-acquire 1.0");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    set_text(identity.Manufacturer, "NELO Data Systems Inc.");
    set_text(identity.ProductFamily, "Ventora");
    set_text(identity.ProductName, "ventora-acquire");
    return identity;
}

}  // namespace

HostSession::HostSession(DSMENTRYPROC dsm_entry) : m_dsm_entry(dsm_entry), m_host(make_host_identity()) {
    std::memset(&m_source, 0, sizeof m_source);
}

HostSession::~HostSession() {
    const StepResult ignored = close();
    (void)ignored;
}

TW_UINT16 HostSession::call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
    return m_dsm_entry(&m_host, dest, dg, dat, msg, data);
}

StepResult HostSession::failure(const std::string& what, TW_UINT16 rc, TW_IDENTITY* dest) {
    TW_STATUS status;
    std::memset(&status, 0, sizeof status);
    std::string text = what + " (TWRC " + std::to_string(rc);
    if (m_manager_open && call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS)
        text += ", TWCC " + std::to_string(status.ConditionCode);
    text += ")";
    return {StepStatus::Failed, text};
}

StepResult HostSession::open_manager() {
    // No parent window: the manager runs without a chooser.
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
    if (rc != TWRC_SUCCESS)
        return failure("the source manager did not open", rc, nullptr);
    m_manager_open = true;
    return {};
}

StepResult HostSession::list_sources(std::vector<TW_IDENTITY>& sources) {
    sources.clear();
    TW_IDENTITY identity;
    std::memset(&identity, 0, sizeof identity);
    TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    while (rc == TWRC_SUCCESS) {
        sources.push_back(identity);
        std::memset(&identity, 0, sizeof identity);
        rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    if (rc == TWRC_ENDOFLIST || !sources.empty())
        return {};
    return failure("the source manager found no data source", rc, nullptr);
}

StepResult HostSession::default_source(TW_IDENTITY& identity) {
    std::memset(&identity, 0, sizeof identity);
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity);
    if (rc != TWRC_SUCCESS)
        return failure("the source manager has no default data source", rc, nullptr);
    return {};
}

StepResult HostSession::open_source() {
    // An empty product name asks for the default source.
    std::memset(&m_source, 0, sizeof m_source);
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
    if (rc != TWRC_SUCCESS)
        return failure("the data source did not open", rc, nullptr);
    m_source_open = true;
    return {};
}

// One value of a capability, in a container the host allocates the way a
// source manager's memory functions do: a plain block whose handle is its
// own address.
StepResult HostSession::set_capability(TW_UINT16 capability, TW_UINT16 item_type, TW_UINT32 value,
                                       const char* name) {
    auto* one = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
    if (one == nullptr)
        return {StepStatus::Failed, "out of memory"};
    one->ItemType = item_type;
    one->Item = value;
    TW_CAPABILITY record;
    std::memset(&record, 0, sizeof record);
    record.Cap = capability;
    record.ConType = TWON_ONEVALUE;
    record.hContainer = one;
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record);
    std::free(one);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS)
        return failure(std::string("the data source refused ") + name, rc, &m_source);
    return {};
}

StepResult HostSession::set_frame(const Options& options) {
    if (options.width_mm <= 0.0 || options.height_mm <= 0.0)
        return {};
    auto fix = [](double millimetres) {
        const int32_t scaled = static_cast<int32_t>(millimetres / 25.4 * 65536.0 + 0.5);
        TW_FIX32 value;
        value.Whole = static_cast<TW_INT16>(scaled >> 16);
        value.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
        return value;
    };
    TW_IMAGELAYOUT layout;
    std::memset(&layout, 0, sizeof layout);
    layout.Frame.Left = fix(0.0);
    layout.Frame.Top = fix(0.0);
    layout.Frame.Right = fix(options.width_mm);
    layout.Frame.Bottom = fix(options.height_mm);
    layout.DocumentNumber = 1;
    layout.PageNumber = 1;
    layout.FrameNumber = 1;
    const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    // A frame larger than the bed comes back cut to it, which is the best
    // the scanner can do.
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS)
        return failure("the data source refused the frame", rc, &m_source);
    return {};
}

StepResult HostSession::negotiate(const Options& options) {
    const TW_UINT16 mechanism = options.transfer == Transfer::Memory ? TWSX_MEMORY
                                : options.transfer == Transfer::File ? TWSX_FILE
                                                                     : TWSX_NATIVE;
    StepResult step = set_capability(ICAP_XFERMECH, TWTY_UINT16, mechanism, "the transfer mechanism");
    if (!step.ok())
        return step;
    const TW_UINT16 pixel_type = options.mode == Mode::Gray      ? TWPT_GRAY
                                 : options.mode == Mode::Lineart ? TWPT_BW
                                                                 : TWPT_RGB;
    step = set_capability(ICAP_PIXELTYPE, TWTY_UINT16, pixel_type, "the pixel type");
    if (!step.ok())
        return step;
    // A FIX32 in a ONEVALUE: its whole part in the low half, no fraction.
    const TW_UINT32 resolution = static_cast<TW_UINT32>(options.resolution) & 0xFFFFu;
    step = set_capability(ICAP_XRESOLUTION, TWTY_FIX32, resolution, "the x resolution");
    if (!step.ok())
        return step;
    step = set_capability(ICAP_YRESOLUTION, TWTY_FIX32, resolution, "the y resolution");
    if (!step.ok())
        return step;
    if (options.transfer == Transfer::File) {
        step = set_capability(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP, "the BMP file format");
        if (!step.ok())
            return step;
    }
    return set_frame(options);
}

StepResult HostSession::enable(ShowUi show_ui) {
    TW_USERINTERFACE ui;
    std::memset(&ui, 0, sizeof ui);
    ui.ShowUI = show_ui == ShowUi::Yes ? 1 : 0;
    ui.ModalUI = 0;
    ui.hParent = nullptr;
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    // A source that cannot show its windows may enable without them, and
    // says so with TWRC_CHECKSTATUS: the scan still comes.
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS)
        return failure("the data source could not be enabled", rc, &m_source);
    m_enabled = true;
    return {};
}

StepResult HostSession::wait_for_notice(uint64_t deadline_ms, const std::string& late, TW_UINT16& message) {
    for (;;) {
        MSG record;
        std::memset(&record, 0, sizeof record);
        TW_EVENT event;
        event.pEvent = &record;
        event.TWMessage = MSG_NULL;
        const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc == TWRC_DSEVENT && event.TWMessage != MSG_NULL) {
            message = event.TWMessage;
            return {};
        }
        if (rc == TWRC_FAILURE)
            return failure("the data source refused its events", rc, &m_source);
        if (platform::Clock::now_ms() >= deadline_ms)
            return {StepStatus::Failed, late};
        platform::Clock::sleep_ms(kEventPollMs);
    }
}

StepResult HostSession::receive_memory(const TW_IMAGEINFO& info, AcquiredImage& image,
                                       const std::function<void(uint64_t, uint64_t)>& progress,
                                       BandStream* stream) {
    TW_SETUPMEMXFER setup;
    std::memset(&setup, 0, sizeof setup);
    TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (rc != TWRC_SUCCESS)
        return failure("the data source gave no memory transfer sizes", rc, &m_source);
    const TW_UINT32 size = setup.Preferred != 0 ? setup.Preferred : (setup.MinBufSize != 0 ? setup.MinBufSize : 65535);
    std::vector<uint8_t> buffer(size);
    const uint32_t row = image.row_bytes();
    const uint64_t total = static_cast<uint64_t>(row) * image.height;
    uint64_t received = 0;
    const uint16_t bytes_per_pixel = static_cast<uint16_t>(info.BitsPerPixel >= 8 ? info.BitsPerPixel / 8 : 0);
    for (;;) {
        TW_IMAGEMEMXFER strip;
        std::memset(&strip, 0, sizeof strip);
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = size;
        strip.Memory.TheMem = buffer.data();
        rc = call(&m_source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            if (rc == TWRC_CANCEL)
                return {StepStatus::Failed, "the data source cancelled the image"};
            return failure("a memory strip failed", rc, &m_source);
        }
        // Each strip lands at its place, whatever order the source uses.
        for (TW_UINT32 r = 0; r < strip.Rows && strip.BytesPerRow != 0; ++r) {
            const uint64_t y = strip.YOffset + r;
            if (y >= image.height)
                break;
            const uint64_t x_bytes = bytes_per_pixel != 0 ? static_cast<uint64_t>(strip.XOffset) * bytes_per_pixel
                                                          : strip.XOffset / 8;
            if (x_bytes >= row)
                continue;
            const uint64_t length = std::min<uint64_t>(strip.BytesPerRow, row - x_bytes);
            const uint64_t source_at = static_cast<uint64_t>(r) * strip.BytesPerRow;
            if (source_at + length > strip.BytesWritten)
                break;
            if (stream == nullptr) {
                std::memcpy(image.pixels.data() + y * row + x_bytes, buffer.data() + source_at, length);
                continue;
            }
            std::string error;
            if (!stream->put(y, x_bytes, buffer.data() + source_at, length, error))
                return {StepStatus::Failed, error};
        }
        received += strip.BytesWritten;
        if (progress)
            progress(std::min(received, total), total);
        if (rc == TWRC_XFERDONE)
            return {};
    }
}

StepResult HostSession::receive_streamed(const TW_IMAGEINFO& info, AcquiredImage& image,
                                         const std::function<void(uint64_t, uint64_t)>& progress, BandSink& bands) {
    std::string error;
    if (!bands.begin(image, error))
        return {StepStatus::Failed, error};
    BandStream stream(bands, image.row_bytes(), image.height);
    StepResult step = receive_memory(info, image, progress, &stream);
    if (step.ok() && !stream.finish(error))
        step = {StepStatus::Failed, error};
    // Ended whatever happened, so the writer lets the file go; the first
    // failure is the one reported.
    if (!bands.end(error) && step.ok())
        step = {StepStatus::Failed, error};
    return step;
}

StepResult HostSession::receive_native(AcquiredImage& image) {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE)
        return failure("the native transfer failed", rc, &m_source);
    if (handle == nullptr)
        return {StepStatus::Failed, "the native transfer delivered no bitmap"};
    // The source hands over a plain block whose handle is its address; its
    // size is in its own header. A source of this suite made it in the
    // process's one memory table, where it is freed; another source's
    // block is freed as the plain block it is.
    const bool in_table = platform::GlobalSize(handle) != 0;
    const auto* dib = static_cast<const uint8_t*>(handle);
    uint32_t header = 0, image_size = 0, colours = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&image_size, dib + 20, 4);
    std::memcpy(&colours, dib + 32, 4);
    const size_t size = static_cast<size_t>(header) + static_cast<size_t>(colours) * 4 + image_size;
    std::string error;
    const AcquiredImage expected = image;
    const bool ok = image_from_dib(dib, size, image, error);
    if (in_table)
        platform::GlobalFree(handle);
    else
        std::free(handle);
    if (!ok)
        return {StepStatus::Failed, "the native bitmap is unreadable: " + error};
    image.x_dpi = expected.x_dpi;
    image.y_dpi = expected.y_dpi;
    image.pixel_type = expected.pixel_type;
    return {};
}

StepResult HostSession::receive_file(const Options& options, AcquiredImage& image) {
    // The source writes the file by name; a temporary of our own beside the
    // output, so nothing of the user's is ever overwritten or removed.
    std::string error;
    const auto part = TemporaryFile::create(options.out, ".bmp", error);
    if (!part)
        return {StepStatus::Failed, error};
    part->close_descriptor();
    const std::string& path = part->path();
    TW_SETUPFILEXFER setup;
    std::memset(&setup, 0, sizeof setup);
    if (path.size() >= sizeof setup.FileName)
        return {StepStatus::Failed, "the output path is too long for a file transfer"};
    std::memcpy(setup.FileName, path.data(), path.size());
    setup.Format = TWFF_BMP;
    TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    if (rc != TWRC_SUCCESS)
        return failure("the data source refused the transfer file", rc, &m_source);
    rc = call(&m_source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc != TWRC_XFERDONE)
        return failure("the file transfer failed", rc, &m_source);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const AcquiredImage expected = image;
    if (!image_from_bmp_file(bytes, image, error))
        return {StepStatus::Failed, "the transferred file is unreadable: " + error};
    image.x_dpi = expected.x_dpi;
    image.y_dpi = expected.y_dpi;
    image.pixel_type = expected.pixel_type;
    return {};
}

StepResult HostSession::end_transfer(int& pending) {
    TW_PENDINGXFERS record;
    std::memset(&record, 0, sizeof record);
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &record);
    if (rc != TWRC_SUCCESS)
        return failure("the data source did not end the transfer", rc, &m_source);
    pending = record.Count == static_cast<TW_UINT16>(-1) ? 1 : record.Count;
    return {};
}

StepResult HostSession::transfer_image(const Options& options, AcquiredImage& image, int& pending,
                                       const std::function<void(uint64_t, uint64_t)>& progress,
                                       BandSink* bands) {
    TW_IMAGEINFO info;
    std::memset(&info, 0, sizeof info);
    TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS)
        return failure("the data source did not describe the image", rc, &m_source);
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 ||
        (info.BitsPerPixel != 1 && info.BitsPerPixel != 8 && info.BitsPerPixel != 24))
        return {StepStatus::Failed, "the data source announced an image this host cannot store (" +
                                        std::to_string(info.ImageWidth) + " x " + std::to_string(info.ImageLength) +
                                        ", " + std::to_string(info.BitsPerPixel) + " bits per pixel)"};
    image = AcquiredImage{};
    image.width = static_cast<uint32_t>(info.ImageWidth);
    image.height = static_cast<uint32_t>(info.ImageLength);
    image.bits_per_pixel = static_cast<uint16_t>(info.BitsPerPixel);
    image.x_dpi = static_cast<uint32_t>(info.XResolution.Whole);
    image.y_dpi = static_cast<uint32_t>(info.YResolution.Whole);
    image.pixel_type = info.PixelType;
    StepResult step;
    switch (options.transfer) {
    case Transfer::Memory:
        if (bands != nullptr) {
            step = receive_streamed(info, image, progress, *bands);
            break;
        }
        image.pixels.assign(static_cast<size_t>(image.row_bytes()) * image.height, 0);
        step = receive_memory(info, image, progress, nullptr);
        break;
    case Transfer::File:
        step = receive_file(options, image);
        break;
    case Transfer::Native:
        step = receive_native(image);
        break;
    }
    if (!step.ok()) {
        TW_PENDINGXFERS record;
        std::memset(&record, 0, sizeof record);
        call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &record);
        return step;
    }
    return end_transfer(pending);
}

StepResult HostSession::close() {
    StepResult result;
    if (m_enabled) {
        TW_USERINTERFACE ui;
        std::memset(&ui, 0, sizeof ui);
        const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        if (rc != TWRC_SUCCESS && result.ok())
            result = failure("the data source could not be disabled", rc, &m_source);
        m_enabled = false;
    }
    if (m_source_open) {
        const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        if (rc != TWRC_SUCCESS && result.ok())
            result = failure("the data source did not close", rc, nullptr);
        m_source_open = false;
    }
    if (m_manager_open) {
        const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
        if (rc != TWRC_SUCCESS && result.ok())
            result = failure("the source manager did not close", rc, nullptr);
        m_manager_open = false;
    }
    return result;
}

}  // namespace acquire
