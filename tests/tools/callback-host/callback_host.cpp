#include "callback_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <tuple>

namespace callback_host {
namespace {

std::atomic<CallbackHost*> g_host{nullptr};

template <size_t N>
void set_text(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
}

TW_FIX32 millimetres_to_fix32(double millimetres) {
    const int32_t scaled = static_cast<int32_t>(millimetres / 25.4 * 65536.0 + 0.5);
    TW_FIX32 value;
    value.Whole = static_cast<TW_INT16>(scaled >> 16);
    value.Frac = static_cast<TW_UINT16>(scaled & 0xFFFF);
    return value;
}

}  // namespace

CallbackHost::CallbackHost(const std::string& system_folder) {
    const std::string path = system_folder + "libtwaindsm.so";
    m_library.reset(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (m_library)
        m_entry = reinterpret_cast<DSMENTRYPROC>(dlsym(m_library.get(), "DSM_Entry"));
    m_host.Version.MajorNum = 2;
    m_host.Version.Language = TWLG_USA;
    m_host.Version.Country = TWCY_USA;
    set_text(m_host.Version.Info, "callback host");
    m_host.ProtocolMajor = TWON_PROTOCOLMAJOR;
    m_host.ProtocolMinor = TWON_PROTOCOLMINOR;
    m_host.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    set_text(m_host.Manufacturer, "Console Tools");
    set_text(m_host.ProductFamily, "TWAIN 2 hosts");
    set_text(m_host.ProductName, "callback host");
    g_host = this;
}

CallbackHost::~CallbackHost() {
    if (m_enabled)
        disable();
    if (m_source_open)
        close_source();
    if (m_manager_open)
        close_manager();
    g_host = nullptr;
}

TW_UINT16 CallbackHost::on_callback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg, TW_MEMREF) {
    CallbackHost* host = g_host.load();
    if (host == nullptr)
        return TWRC_FAILURE;
    {
        std::lock_guard<std::mutex> lock(host->m_mutex);
        host->m_notices.push_back(msg);
        if (std::this_thread::get_id() != host->m_thread)
            ++host->m_off_thread;
    }
    host->m_notified.notify_all();
    return TWRC_SUCCESS;
}

TW_UINT16 CallbackHost::call(TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return m_entry != nullptr ? m_entry(&m_host, dest, dg, dat, msg, data) : TWRC_FAILURE;
}

TW_UINT16 CallbackHost::open_manager() {
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr);
    m_manager_open = rc == TWRC_SUCCESS;
    return rc;
}

std::vector<TW_IDENTITY> CallbackHost::list_sources() {
    std::vector<TW_IDENTITY> sources;
    TW_IDENTITY identity{};
    for (TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity); rc == TWRC_SUCCESS;
         rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity)) {
        sources.push_back(identity);
        identity = TW_IDENTITY{};
    }
    return sources;
}

TW_UINT16 CallbackHost::open_source() {
    m_source = TW_IDENTITY{};
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
    if (rc != TWRC_SUCCESS)
        return rc;
    m_source_open = true;
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&CallbackHost::on_callback);
    return call(&m_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
}

TW_UINT16 CallbackHost::set_one(TW_UINT16 capability, TW_UINT16 item_type, TW_UINT32 value) {
    auto* one = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
    if (one == nullptr)
        return TWRC_FAILURE;
    one->ItemType = item_type;
    one->Item = value;
    TW_CAPABILITY record{};
    record.Cap = capability;
    record.ConType = TWON_ONEVALUE;
    record.hContainer = one;
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record);
    std::free(one);
    return rc;
}

TW_UINT16 CallbackHost::negotiate(const ScanRequest& request) {
    const TW_UINT32 dpi = static_cast<TW_UINT32>(request.dpi) & 0xFFFFu;  // FIX32, no fraction
    for (const auto& [capability, type, value] :
         {std::tuple<TW_UINT16, TW_UINT16, TW_UINT32>{ICAP_XFERMECH, TWTY_UINT16, request.mechanism},
          {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB},
          {ICAP_XRESOLUTION, TWTY_FIX32, dpi},
          {ICAP_YRESOLUTION, TWTY_FIX32, dpi}}) {
        const TW_UINT16 rc = set_one(capability, type, value);
        if (rc != TWRC_SUCCESS)
            return rc;
    }
    if (request.mechanism == TWSX_FILE) {
        const TW_UINT16 rc = set_one(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP);
        if (rc != TWRC_SUCCESS)
            return rc;
    }
    TW_IMAGELAYOUT layout{};
    layout.Frame.Right = millimetres_to_fix32(request.width_mm);
    layout.Frame.Bottom = millimetres_to_fix32(request.height_mm);
    layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 1;
    const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    return rc == TWRC_CHECKSTATUS ? TWRC_SUCCESS : rc;
}

TW_UINT16 CallbackHost::current_mechanism(TW_UINT16& mechanism) {
    TW_CAPABILITY record{};
    record.Cap = ICAP_XFERMECH;
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &record);
    if (rc != TWRC_SUCCESS)
        return rc;
    const auto* one = static_cast<const TW_ONEVALUE*>(record.hContainer);
    mechanism = record.ConType == TWON_ONEVALUE && one != nullptr ? static_cast<TW_UINT16>(one->Item) : 0xFFFF;
    std::free(record.hContainer);
    return rc;
}

TW_UINT16 CallbackHost::enable(bool show_ui) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = show_ui ? 1 : 0;
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    m_enabled = rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
    return rc;
}

bool CallbackHost::wait_for_xfer_ready(uint64_t timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] {
        return static_cast<size_t>(std::count(m_notices.begin(), m_notices.end(), MSG_XFERREADY)) > m_ready_waited;
    };
    if (!m_notified.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready))
        return false;
    ++m_ready_waited;
    return true;
}

bool CallbackHost::wait_for_close_request(uint64_t timeout_ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_notified.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] {
        return std::count(m_notices.begin(), m_notices.end(), MSG_CLOSEDSREQ) > 0;
    });
}

bool CallbackHost::receive_memory(acquire::AcquiredImage& image, std::string& error) {
    TW_SETUPMEMXFER setup{};
    if (call(&m_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) {
        error = "no memory transfer sizes";
        return false;
    }
    std::vector<uint8_t> buffer(setup.Preferred != 0 ? setup.Preferred : 65535);
    const uint32_t row = image.row_bytes();
    image.pixels.assign(static_cast<size_t>(row) * image.height, 0);
    for (;;) {
        TW_IMAGEMEMXFER strip{};
        strip.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        strip.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        strip.Memory.TheMem = buffer.data();
        const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            error = "a memory strip failed with " + std::to_string(rc);
            return false;
        }
        // Whole rows of an unrotated image, at their place.
        for (TW_UINT32 r = 0; r < strip.Rows; ++r) {
            const uint64_t y = uint64_t{strip.YOffset} + r;
            const uint64_t length = std::min<uint64_t>(strip.BytesPerRow, row);
            if (y >= image.height || uint64_t{r} * strip.BytesPerRow + length > strip.BytesWritten)
                break;
            std::memcpy(image.pixels.data() + y * row, buffer.data() + uint64_t{r} * strip.BytesPerRow, length);
        }
        if (rc == TWRC_XFERDONE)
            return true;
    }
}

bool CallbackHost::receive_native(acquire::AcquiredImage& image, std::string& error) {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE || handle == nullptr) {
        error = "the native transfer failed with " + std::to_string(rc);
        return false;
    }
    const auto* dib = static_cast<const uint8_t*>(handle);
    uint32_t header = 0, image_size = 0, colours = 0;
    std::memcpy(&header, dib, 4);
    std::memcpy(&image_size, dib + 20, 4);
    std::memcpy(&colours, dib + 32, 4);
    const bool ok = acquire::image_from_dib(dib, size_t{header} + size_t{colours} * 4 + image_size, image, error);
    std::free(handle);
    return ok;
}

bool CallbackHost::receive_file(const std::string& path, acquire::AcquiredImage& image, std::string& error) {
    TW_SETUPFILEXFER setup{};
    set_text(setup.FileName, path.c_str());
    setup.Format = TWFF_BMP;
    if (call(&m_source, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
        error = "the transfer file was refused";
        return false;
    }
    const TW_UINT16 rc = call(&m_source, DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    if (rc != TWRC_XFERDONE) {
        error = "the file transfer failed with " + std::to_string(rc);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return acquire::image_from_bmp_file(bytes, image, error);
}

bool CallbackHost::transfer(const ScanRequest& request, const std::string& file_path, acquire::AcquiredImage& image,
                            std::string& error) {
    TW_IMAGEINFO info{};
    if (call(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) {
        error = "no image description";
        return false;
    }
    image = acquire::AcquiredImage{};
    image.width = static_cast<uint32_t>(info.ImageWidth);
    image.height = static_cast<uint32_t>(info.ImageLength);
    image.bits_per_pixel = static_cast<uint16_t>(info.BitsPerPixel);
    switch (request.mechanism) {
    case TWSX_MEMORY:
        return receive_memory(image, error);
    case TWSX_NATIVE:
        return receive_native(image, error);
    case TWSX_FILE:
        return receive_file(file_path, image, error);
    default:
        error = "no such mechanism";
        return false;
    }
}

TW_UINT16 CallbackHost::end_transfer(TW_UINT16& pending) {
    TW_PENDINGXFERS record{};
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &record);
    pending = record.Count;
    return rc;
}

TW_UINT16 CallbackHost::disable() {
    TW_USERINTERFACE ui{};
    const TW_UINT16 rc = call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (rc == TWRC_SUCCESS)
        m_enabled = false;
    return rc;
}

TW_UINT16 CallbackHost::close_source() {
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
    if (rc == TWRC_SUCCESS)
        m_source_open = false;
    return rc;
}

TW_UINT16 CallbackHost::close_manager() {
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    if (rc == TWRC_SUCCESS)
        m_manager_open = false;
    return rc;
}

TW_UINT16 CallbackHost::condition() {
    TW_STATUS status{};
    call(m_source_open ? &m_source : nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

int CallbackHost::notices_off_host_thread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_off_thread;
}

int CallbackHost::notices(TW_UINT16 message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count(m_notices.begin(), m_notices.end(), message));
}

}  // namespace callback_host
