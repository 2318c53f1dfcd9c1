#include "source/control/ipm_library.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/ipm_library.h"
#include "platform/win/library.h"
#include "platform/win/system_folder.h"
#include "source/control/ipm_link.h"
#include "source/control/ipm_scanner_description.h"
#include "source/jobs/buffer_file.h"

namespace {

constexpr char kLibraryName[] = "ipmlib.dll";
constexpr char kEntryName[] = "ENTRYPOINT";
// Processing may write past the image's own size; the library is given this
// much room beyond it.
constexpr uint32_t kProcessSlack = 1024;

// The library stays loaded while its users hold it: every open counts, and
// only the close that takes the count below 0 unloads it (see close()).
struct Binding {
    std::mutex mutex;
    HMODULE module = nullptr;
    IpmEntryPointFn entry = nullptr;
    bool open = false;
    int count = 0;
};

Binding& binding() {
    static Binding state;
    return state;
}

uint32_t send(Binding& b, uint16_t command, void* argument, IpmImageDescriptor* source,
              IpmImageDescriptor* destination) {
    if (b.entry == nullptr)
        return ipm_library::kNotLoaded;
    IpmCommandBlock block{};
    block.Command = command;
    block.Argument = argument;
    block.Source = source;
    block.Destination = destination;
    return b.entry(&block) & 0xFFFFu;
}

uint32_t open_library(Binding& b) {
    ++b.count;
    if (b.open)
        return 0;
    HMODULE module = platform::LoadLibraryA(kLibraryName);
    if (module == nullptr)
        return ipm_library::kNotLoaded;
    auto entry = reinterpret_cast<IpmEntryPointFn>(platform::GetProcAddress(module, kEntryName));
    if (entry == nullptr) {
        platform::FreeLibrary(module);
        return ipm_library::kNotLoaded;
    }
    b.module = module;
    b.entry = entry;
    b.open = true;
    // The kit's own files: beside the program when it is installed, else
    // the copies the data source's installation brings.
    std::string messages;
    std::string modules;
    if (CIpmLink::IsInstalled()) {
        const std::string root = CIpmLink::GetRootFolder() + "\\";
        messages = root + "data\\dururazi.mes";
        modules = root + "data\\modules";
    } else {
        const std::string windows = platform::GetWindowsDirectory();
        messages = windows + "binupref\\dururazi.mes";
        modules = windows + "binupref\\factoset";
    }
    IpmOpenArgument argument{};
    argument.MessageFile = messages.c_str();
    argument.ModuleFolder = modules.c_str();
    // The library stays open whatever its own open answers; the caller's
    // close undoes it.
    return send(b, ipm_library::kOpen, &argument, nullptr, nullptr);
}

uint32_t close_library(Binding& b) {
    --b.count;
    if (b.count >= 0 || !b.open)
        return 0;
    const uint32_t status = send(b, ipm_library::kClose, nullptr, nullptr, nullptr);
    platform::FreeLibrary(b.module);
    b.module = nullptr;
    b.entry = nullptr;
    b.open = false;
    return status;
}

IpmImageDescriptor describe(int32_t width, int32_t height, int16_t bytes_per_pixel, uint8_t* pixels,
                            uint32_t size) {
    IpmImageDescriptor d{};
    d.BytesPerPixel = bytes_per_pixel;
    d.BytesPerPixel2 = bytes_per_pixel;
    d.Height = height;
    d.Width = width;
    d.Pixels = pixels;
    d.DataSize = size;
    return d;
}

IpmImageDescriptor describe(const IpmImageRequest& r) {
    return describe(r.width, r.height, r.bytes_per_pixel, r.pixels, r.data_size);
}

// The request's own pixels are at least width × height × bytes per pixel,
// or the library would be told of more than there is.
bool request_holds_image(const IpmImageRequest& r) {
    if (r.pixels == nullptr || r.width <= 0 || r.height <= 0 || r.bytes_per_pixel <= 0)
        return false;
    const uint64_t needed = static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height) *
                            static_cast<uint64_t>(r.bytes_per_pixel);
    return needed <= r.data_size;
}

// An open library and a request whose pixels hold the image it describes.
bool can_take(const Binding& b, const IpmImageRequest& r) { return b.entry != nullptr && request_holds_image(r); }

uint32_t size_query(Binding& b, IpmImageRequest& r, IpmImageDescriptor* destination,
                    IpmSizeArgument* argument) {
    IpmImageDescriptor source = describe(r);
    *destination = IpmImageDescriptor{};
    *argument = IpmSizeArgument{};
    argument->Scale = r.scale / 1000.0f;
    const uint32_t status = send(b, ipm_library::kSizeQuery, argument, &source, destination);
    r.width = destination->Width;
    r.height = destination->Height;
    return status;
}

uint32_t process(Binding& b, IpmImageRequest& r) {
    if (!can_take(b, r))
        return ipm_library::kNotLoaded;
    char description[48];
    BuildIpmScannerDescription(description);
    IpmProcessArgument argument{};
    argument.ScannerDescription = description;
    argument.FirstValue = static_cast<uint32_t>(r.first_value);
    argument.SecondValue = static_cast<uint32_t>(r.second_value);
    std::vector<uint8_t> result(static_cast<size_t>(r.data_size) + kProcessSlack);
    IpmImageDescriptor source = describe(r);
    IpmImageDescriptor destination =
        describe(r.width, r.height, r.bytes_per_pixel, result.data(), static_cast<uint32_t>(result.size()));
    const uint32_t status = send(b, ipm_library::kProcess, &argument, &source, &destination);
    // A failed process leaves nothing of the old image that could pass for
    // a processed one.
    if (status == 0)
        std::memcpy(r.pixels, result.data(), r.data_size);
    else
        std::memset(r.pixels, 0, r.data_size);
    return status;
}

uint32_t scale(Binding& b, IpmImageRequest& r) {
    if (!can_take(b, r))
        return ipm_library::kNotLoaded;
    const int32_t width = r.width;
    const int32_t height = r.height;
    const int16_t bpp = r.bytes_per_pixel;
    IpmImageDescriptor scaled{};
    IpmSizeArgument size{};
    uint32_t status = size_query(b, r, &scaled, &size);
    r.width = width;
    r.height = height;
    if (status != 0)
        return status;
    // The library's size must be the image it describes; a size that
    // disagrees with its own dimensions would let the copy below run off
    // either buffer.
    if (scaled.Width <= 0 || scaled.Height <= 0 || size.ScaledSize == 0)
        return ipm_library::kNotLoaded;
    const uint64_t scaled_bytes = static_cast<uint64_t>(scaled.Width) * static_cast<uint64_t>(scaled.Height) *
                                  static_cast<uint64_t>(bpp);
    if (scaled_bytes != size.ScaledSize)
        return ipm_library::kNotLoaded;
    std::vector<uint8_t> result;
    try {
        result.resize(size.ScaledSize);
    } catch (const std::bad_alloc&) {
        return ipm_library::kNotLoaded;
    }
    IpmImageDescriptor source = describe(r);
    IpmImageDescriptor destination = describe(scaled.Width, scaled.Height, bpp, result.data(), size.ScaledSize);
    float factor = r.scale / 1000.0f;
    status = send(b, ipm_library::kScale, &factor, &source, &destination);
    if (status != 0)
        return status;
    // The centre of the result over the request's image: only the lines and
    // pixels both hold, so a result smaller than the image copies into its
    // middle and a larger one gives up its edges.
    const int32_t dx = (scaled.Width - width) / 2;
    const int32_t dy = (scaled.Height - height) / 2;
    const int32_t from_x = std::max(dx, 0);
    const int32_t to_x = std::max(-dx, 0);
    const int32_t from_y = std::max(dy, 0);
    const int32_t to_y = std::max(-dy, 0);
    const int32_t columns = std::min(scaled.Width - from_x, width - to_x);
    const int32_t lines = std::min(scaled.Height - from_y, height - to_y);
    if (columns <= 0 || lines <= 0)
        return 0;
    const size_t row_bytes = static_cast<size_t>(columns) * bpp;
    for (int32_t y = 0; y < lines; ++y) {
        const uint8_t* from = result.data() +
                              (static_cast<size_t>(from_y + y) * scaled.Width + from_x) * bpp;
        uint8_t* to = r.pixels + (static_cast<size_t>(to_y + y) * width + to_x) * bpp;
        std::memcpy(to, from, row_bytes);
    }
    return 0;
}

// Bytes per pixel and width of a buffer's image: three bytes for the colour
// pixel types, one for the rest.
void fill_request(const BufferFileHeader& header, uint8_t* memory, IpmImageRequest& r) {
    r.bytes_per_pixel = static_cast<int16_t>(header.pixel_type == 5 || header.pixel_type == 6 ? 3 : 1);
    r.width = header.bytes_per_line / r.bytes_per_pixel;
    r.height = header.lines;
    uint64_t bytes = 0;
    r.data_size = buffer_file::pixel_bytes(header, &bytes) && bytes <= UINT32_MAX ? static_cast<uint32_t>(bytes) : 0;
    r.pixels = memory;
}

}  // namespace

uint32_t IpmLibCommand(uint32_t command, IpmImageRequest* request) {
    Binding& b = binding();
    std::lock_guard<std::mutex> guard(b.mutex);
    switch (command & 0xFFFFu) {
    case ipm_library::kOpen:
        return open_library(b);
    case ipm_library::kClose:
        return close_library(b);
    case ipm_library::kSizeQuery: {
        if (request == nullptr)
            return ipm_library::kNotLoaded;
        if (b.entry == nullptr)
            return ipm_library::kNotLoaded;
        IpmImageDescriptor destination{};
        IpmSizeArgument argument{};
        return size_query(b, *request, &destination, &argument);
    }
    case ipm_library::kProcess:
        return request != nullptr ? process(b, *request) : ipm_library::kNotLoaded;
    case ipm_library::kScale:
        return request != nullptr ? scale(b, *request) : ipm_library::kNotLoaded;
    default:
        return ipm_library::kNotLoaded;
    }
}

int IpmProcessImageData(uint8_t* memory, const BufferFileHeader* header, int32_t first_value,
                        int32_t second_value) {
    if (memory == nullptr || header == nullptr)
        return 0;
    IpmImageRequest request;
    fill_request(*header, memory, request);
    request.first_value = first_value;
    request.second_value = second_value;
    return IpmLibCommand(ipm_library::kProcess, &request) == 0 ? 1 : 0;
}

int IpmScaleImage(uint8_t* memory, const BufferFileHeader* header, int32_t scale_milli, RECT* rectangle) {
    if (header == nullptr)
        return 0;
    IpmImageRequest request;
    fill_request(*header, nullptr, request);
    request.scale = static_cast<float>(scale_milli);
    if (IpmLibCommand(ipm_library::kSizeQuery, &request) != 0)
        return 0;
    if (rectangle != nullptr) {
        rectangle->right = rectangle->left + request.width;
        rectangle->bottom = rectangle->top + request.height;
    }
    if (memory == nullptr)
        return 1;
    fill_request(*header, memory, request);
    request.scale = static_cast<float>(scale_milli);
    return IpmLibCommand(ipm_library::kScale, &request) == 0 ? 1 : 0;
}

void ipm_library::reset_for_tests() {
    Binding& b = binding();
    std::lock_guard<std::mutex> guard(b.mutex);
    if (b.module != nullptr)
        platform::FreeLibrary(b.module);
    b.module = nullptr;
    b.entry = nullptr;
    b.open = false;
    b.count = 0;
}

int ipm_library::use_count() {
    Binding& b = binding();
    std::lock_guard<std::mutex> guard(b.mutex);
    return b.count;
}
