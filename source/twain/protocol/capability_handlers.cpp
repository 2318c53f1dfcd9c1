#include "source/twain/protocol/capability_handlers.h"

#include <algorithm>
#include <vector>

#include "source/jobs/job_math.h"
#include "source/twain/protocol/twain_source.h"

namespace twain {
namespace capability {
namespace {

TW_UINT16 failure(CapabilityCall& call, TW_UINT16 condition) {
    call.condition = condition;
    return TWRC_FAILURE;
}

TW_UINT16 bad_cap(CapabilityCall& call) {
    return failure(call, TWCC_BADCAP);
}
TW_UINT16 bad_value(CapabilityCall& call) {
    return failure(call, TWCC_BADVALUE);
}

// Most handlers explain any failure of theirs as an unsupported request;
// the few that answer constants keep the caller's condition for a
// container they cannot read.
void preset(CapabilityCall& call) {
    call.condition = TWCC_BADCAP;
}

TW_UINT16 outcome(BOOL done) {
    return done ? TWRC_SUCCESS : TWRC_FAILURE;
}

bool is_get(TW_UINT16 msg) {
    return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

TW_UINT16 one_value(CapabilityCall& call, TW_UINT16 type, TW_UINT32 value) {
    return outcome(call.container.SetOneValue(type, value));
}

TW_UINT16 one_fix32(CapabilityCall& call, float value) {
    return outcome(call.container.SetOneValueFix32(value));
}

// The set value of an integer capability, then the setter's answer.
template <typename Setter>
TW_UINT16 set_integer(CapabilityCall& call, Setter setter) {
    int value = 0;
    if (!call.container.GetInteger(value))
        return TWRC_FAILURE;
    return outcome(setter(value));
}

template <typename Setter>
TW_UINT16 set_float(CapabilityCall& call, Setter setter) {
    float value = 0.0f;
    if (!call.container.GetFloat(value))
        return TWRC_FAILURE;
    return outcome(setter(value));
}

// A fixed one-value answer that only takes itself back: ICAP_COMPRESSION,
// ICAP_UNITS and ICAP_IMAGEFILEFORMAT. Another container fails with the
// caller's condition; another value is a bad value.
TW_UINT16 set_only(CapabilityCall& call, int accepted) {
    if (call.container.GetConType() != TWON_ONEVALUE)
        return TWRC_FAILURE;
    int value = 0;
    if (!call.container.GetInteger(value))
        return TWRC_FAILURE;
    return value == accepted ? TWRC_SUCCESS : bad_value(call);
}

// A getter's current value as a FIX32 range: the brightness, tone and
// scaling capabilities.
struct RangeSpec {
    float minimum;
    float maximum;
    float step;
    float default_value;
};

TW_UINT16 range_or_current(CapabilityCall& call, const RangeSpec& range, BOOL read, float current) {
    if (!read)
        return TWRC_FAILURE;
    if (call.msg == MSG_GET)
        return outcome(call.container.SetRangeFix32(range.minimum, range.maximum, range.step,
                                                    range.default_value, current));
    return one_fix32(call, current);
}

// An integer setting negotiated as FIX32: GET a range, GETCURRENT the value,
// SET the value truncated toward zero.
template <typename Getter, typename Setter>
TW_UINT16 integer_range(CapabilityCall& call, const RangeSpec& range, Getter getter, Setter setter) {
    preset(call);
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT: {
            int value = 0;
            const BOOL read = getter(value);
            return range_or_current(call, range, read, static_cast<float>(value));
        }
        case MSG_SET:
            return set_float(call, [&](float value) { return setter(jobs::truncate_to_int(value)); });
        default:
            return bad_cap(call);
    }
}

template <typename Getter, typename Setter>
TW_UINT16 float_range(CapabilityCall& call, const RangeSpec& range, Getter getter, Setter setter) {
    preset(call);
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT: {
            float value = 0.0f;
            const BOOL read = getter(value);
            return range_or_current(call, range, read, value);
        }
        case MSG_SET:
            return set_float(call, setter);
        default:
            return bad_cap(call);
    }
}

// A read-only value in inches or dots per inch, the same for every get.
template <typename Getter>
TW_UINT16 fixed_fix32(CapabilityCall& call, Getter getter) {
    preset(call);
    if (!is_get(call.msg))
        return bad_cap(call);
    float value = 0.0f;
    if (!getter(value))
        return TWRC_FAILURE;
    return one_fix32(call, value);
}

// A constant one-value answer whose SET takes only that value (ICAP_BITORDER,
// ICAP_PLANARCHUNKY).
TW_UINT16 constant_uint16(CapabilityCall& call, TW_UINT32 value) {
    preset(call);
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
            return one_value(call, TWTY_UINT16, value);
        case MSG_SET: {
            int asked = 0;
            if (!call.container.GetInteger(asked))
                return TWRC_FAILURE;
            return static_cast<TW_UINT32>(asked) == value ? TWRC_SUCCESS : bad_cap(call);
        }
        case MSG_RESET:
            return TWRC_SUCCESS;
        default:
            return bad_cap(call);
    }
}

template <typename Value>
TW_UINT32 index_of(const std::vector<Value>& items, Value value, TW_UINT32 otherwise) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == value)
            return static_cast<TW_UINT32>(i);
    return otherwise;
}

TW_UINT16 enumeration(CapabilityCall& call, TW_UINT16 type, const std::vector<TW_UINT16>& items,
                      TW_UINT32 current, TW_UINT32 default_index) {
    return outcome(call.container.SetEnumeration(type, static_cast<TW_UINT32>(items.size()), current,
                                                 default_index, items.data()));
}

// Resolution of one axis: the range runs to four times the optical
// resolution of that axis.
template <typename Getter, typename NativeGetter, typename Setter>
TW_UINT16 resolution(CapabilityCall& call, Getter getter, NativeGetter native_getter, Setter setter) {
    constexpr int kDefaultDpi = 300;
    preset(call);
    switch (call.msg) {
        case MSG_GET: {
            int current = 0;
            int native = 0;
            if (!getter(current) || !native_getter(native))
                return TWRC_FAILURE;
            return outcome(call.container.SetRangeFix32(10.0f, 4.0f * static_cast<float>(native), 1.0f,
                                                        static_cast<float>(kDefaultDpi),
                                                        static_cast<float>(current)));
        }
        case MSG_GETCURRENT: {
            int current = 0;
            if (!getter(current))
                return TWRC_FAILURE;
            return one_fix32(call, static_cast<float>(current));
        }
        case MSG_GETDEFAULT:
            return one_fix32(call, static_cast<float>(kDefaultDpi));
        case MSG_SET:
            return set_float(call, [&](float value) { return setter(jobs::truncate_to_int(value)); });
        case MSG_RESET:
            return outcome(setter(kDefaultDpi));
        default:
            return bad_cap(call);
    }
}

template <typename Getter>
TW_UINT16 read_only_bool(CapabilityCall& call, Getter getter) {
    BOOL value = 0;
    if (!getter(value))
        return TWRC_FAILURE;
    return one_value(call, TWTY_BOOL, value ? 1u : 0u);
}

constexpr TW_UINT32 kAnyNumberOfImages = 0xFFFFFFFFu;
constexpr size_t kMaxSupportedCaps = 256;

}  // namespace

TW_UINT16 XferCount(CapabilityCall& call) {
    preset(call);
    if (is_get(call.msg))
        return one_value(call, TWTY_UINT16, kAnyNumberOfImages);
    if (call.msg == MSG_SET || call.msg == MSG_RESET)
        return TWRC_SUCCESS;
    return bad_cap(call);
}

TW_UINT16 Compression(CapabilityCall& call) {
    if (is_get(call.msg))
        return one_value(call, TWTY_UINT16, TWCP_NONE);
    if (call.msg == MSG_SET)
        return set_only(call, TWCP_NONE);
    return bad_cap(call);
}

TW_UINT16 PixelType(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETDEFAULT: {
            std::vector<TW_UINT16> types{TWPT_BW, TWPT_GRAY};
            if (device.SupportsRgb())
                types.push_back(TWPT_RGB);
            if (device.SupportsPalette())
                types.push_back(TWPT_PALETTE);
            if (device.SupportsCmyk())
                types.push_back(TWPT_CMYK);
            const TW_UINT32 no_rgb = static_cast<TW_UINT32>(types.size());
            TW_UINT32 default_index = index_of<TW_UINT16>(types, TWPT_RGB, no_rgb);
            if (default_index == no_rgb)
                default_index = index_of<TW_UINT16>(types, TWPT_GRAY, 0);
            TW_UINT32 current = default_index;
            int type = 0;
            if (call.msg == MSG_GET && device.GetPixelType(type))
                current = index_of<TW_UINT16>(types, static_cast<TW_UINT16>(type), default_index);
            return enumeration(call, TWTY_UINT16, types, current, default_index);
        }
        case MSG_GETCURRENT: {
            int type = 0;
            if (!device.GetPixelType(type))
                return TWRC_FAILURE;
            return one_value(call, TWTY_UINT16, static_cast<TW_UINT32>(type));
        }
        case MSG_SET:
            return set_integer(call, [&](int type) { return device.SetPixelType(type); });
        case MSG_RESET:
            return outcome(device.SetPixelType(device.SupportsRgb() ? TWPT_RGB : TWPT_GRAY));
        default:
            return bad_cap(call);
    }
}

TW_UINT16 Units(CapabilityCall& call) {
    if (is_get(call.msg))
        return one_value(call, TWTY_UINT16, TWUN_INCHES);
    if (call.msg == MSG_SET)
        return set_only(call, TWUN_INCHES);
    if (call.msg == MSG_RESET)
        return TWRC_SUCCESS;
    return bad_cap(call);
}

// The mechanism the host chose is kept and read back; every transfer
// triplet is still served whatever was chosen.
TW_UINT16 XferMech(CapabilityCall& call) {
    const std::vector<TW_UINT16> mechanisms{TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
    const TW_UINT16 current = call.source.GetTransferMechanism();
    const TW_UINT16 fallback = CTwainSource::kDefaultTransferMechanism;
    auto index_of = [&](TW_UINT16 mechanism) {
        const auto found = std::find(mechanisms.begin(), mechanisms.end(), mechanism);
        return static_cast<TW_UINT32>(found - mechanisms.begin());
    };
    switch (call.msg) {
        case MSG_GET:
            return enumeration(call, TWTY_UINT16, mechanisms, index_of(current), index_of(fallback));
        case MSG_GETCURRENT:
            return one_value(call, TWTY_UINT16, current);
        case MSG_GETDEFAULT:
            return one_value(call, TWTY_UINT16, fallback);
        case MSG_SET: {
            int value = 0;
            if (!call.container.GetInteger(value))
                return bad_value(call);
            if (std::find(mechanisms.begin(), mechanisms.end(), value) == mechanisms.end())
                return bad_value(call);
            call.source.SetTransferMechanism(static_cast<TW_UINT16>(value));
            return TWRC_SUCCESS;
        }
        case MSG_RESET:
            call.source.SetTransferMechanism(fallback);
            return one_value(call, TWTY_UINT16, fallback);
        default:
            return bad_cap(call);
    }
}

TW_UINT16 FeederEnabled(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
            return read_only_bool(call, [&](BOOL& on) { return device.GetFeederEnabled(on); });
        case MSG_SET:
            return set_integer(call, [&](int on) { return device.SetFeederEnabled(on != 0 ? TRUE : FALSE); });
        default:
            return bad_cap(call);
    }
}

TW_UINT16 FeederLoaded(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
            return read_only_bool(call, [&](BOOL& loaded) { return device.GetFeederLoaded(loaded); });
        case MSG_SET:
            return set_integer(
                call, [&](int loaded) { return device.SetFeederLoaded(loaded != 0 ? TRUE : FALSE); });
        default:
            return bad_cap(call);
    }
}

// Each getter is asked once; the capabilities whose getter answers are
// listed, in a fixed order.
TW_UINT16 SupportedCaps(CapabilityCall& call) {
    preset(call);
    if (!is_get(call.msg))
        return bad_cap(call);
    CapabilityOperations& device = call.device;
    std::vector<TW_UINT16> caps{CAP_SUPPORTEDCAPS};
    int number = 0;
    float inches = 0.0f;
    if (device.GetBrightness(number))
        caps.push_back(ICAP_BRIGHTNESS);
    if (device.GetThreshold(number))
        caps.push_back(ICAP_THRESHOLD);
    if (device.GetHighlight(number))
        caps.push_back(ICAP_HIGHLIGHT);
    if (device.GetShadow(number))
        caps.push_back(ICAP_SHADOW);
    float gamma = 0.0f;
    if (device.GetGamma(gamma))
        caps.push_back(ICAP_GAMMA);
    if (device.GetXResolution(number))
        caps.push_back(ICAP_XRESOLUTION);
    if (device.GetYResolution(number))
        caps.push_back(ICAP_YRESOLUTION);
    if (device.GetXNativeResolution(number))
        caps.push_back(ICAP_XNATIVERESOLUTION);
    if (device.GetYNativeResolution(number))
        caps.push_back(ICAP_YNATIVERESOLUTION);
    if (device.GetPhysicalWidth(inches))
        caps.push_back(ICAP_PHYSICALWIDTH);
    if (device.GetPhysicalHeight(inches))
        caps.push_back(ICAP_PHYSICALHEIGHT);
    caps.push_back(ICAP_XFERMECH);
    caps.push_back(ICAP_UNITS);
    if (device.GetPixelType(number))
        caps.push_back(ICAP_PIXELTYPE);
    if (device.GetBitDepth(number))
        caps.push_back(ICAP_BITDEPTH);
    int pending = 0;
    if (call.source.GetPendingCount(&pending))
        caps.push_back(CAP_XFERCOUNT);
    if (caps.size() > kMaxSupportedCaps)
        caps.resize(kMaxSupportedCaps);
    // The list is a courtesy: a host that cannot get it still negotiates
    // each capability by itself.
    call.container.SetArray(TWTY_UINT16, static_cast<TW_UINT32>(caps.size()), caps.data());
    return TWRC_SUCCESS;
}

TW_UINT16 ExtendedCaps(CapabilityCall& call) {
    if (call.msg != MSG_GET)
        return bad_cap(call);
    call.container.SetArray(TWTY_UINT16, 0, nullptr);
    return TWRC_SUCCESS;
}

TW_UINT16 AutoFeed(CapabilityCall& call) {
    preset(call);
    if (call.msg != MSG_GET)
        return bad_cap(call);
    CapabilityOperations& device = call.device;
    return read_only_bool(call, [&](BOOL& on) { return device.GetAutoFeed(on); });
}

TW_UINT16 Indicators(CapabilityCall& call) {
    preset(call);
    switch (call.msg) {
        case MSG_GET:
            return one_value(call, TWTY_BOOL, call.progress_flag ? 1u : 0u);
        case MSG_SET:
            return set_integer(call, [&](int on) {
                call.progress_flag = on != 0 ? 1 : 0;
                return TRUE;
            });
        default:
            return bad_cap(call);
    }
}

TW_UINT16 UiControllable(CapabilityCall& call) {
    preset(call);
    if (is_get(call.msg))
        return one_value(call, TWTY_BOOL, 1);
    if (call.msg == MSG_SET || call.msg == MSG_RESET)
        return TWRC_SUCCESS;
    return bad_cap(call);
}

TW_UINT16 DeviceOnline(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
            return read_only_bool(call, [&](BOOL& online) { return device.IsDeviceOnline(online); });
        case MSG_GETDEFAULT:
            return one_value(call, TWTY_BOOL, 1);
        case MSG_SET:
        case MSG_RESET:
            return TWRC_SUCCESS;
        default:
            return bad_cap(call);
    }
}

TW_UINT16 Brightness(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return integer_range(
        call, RangeSpec{0.0f, 1000.0f, 5.0f, 500.0f}, [&](int& value) { return device.GetBrightness(value); },
        [&](int value) { return device.SetBrightness(value); });
}

TW_UINT16 Filter(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET: {
            std::vector<TW_UINT16> filters;
            for (int filter = TWFT_RED; filter <= TWFT_BLACK; ++filter)
                if (device.SetFilter(filter, FALSE))
                    filters.push_back(static_cast<TW_UINT16>(filter));
            return outcome(
                call.container.SetArray(TWTY_UINT16, static_cast<TW_UINT32>(filters.size()), filters.data()));
        }
        case MSG_SET:
            return set_integer(call, [&](int filter) { return device.SetFilter(filter, TRUE); });
        default:
            return bad_cap(call);
    }
}

TW_UINT16 FlashUsed(CapabilityCall& call) {
    preset(call);
    if (call.msg != MSG_GET)
        return bad_cap(call);
    return one_value(call, TWTY_BOOL, 0);
}

TW_UINT16 Gamma(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return float_range(
        call, RangeSpec{0.01f, 10.0f, 0.01f, 1.0f}, [&](float& value) { return device.GetGamma(value); },
        [&](float value) { return device.SetGamma(value); });
}

TW_UINT16 Highlight(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return integer_range(
        call, RangeSpec{1.0f, 255.0f, 1.0f, 255.0f}, [&](int& value) { return device.GetHighlight(value); },
        [&](int value) { return device.SetHighlight(value); });
}

// Files are always written as BMP.
TW_UINT16 ImageFileFormat(CapabilityCall& call) {
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
            return one_value(call, TWTY_UINT16, TWFF_BMP);
        case MSG_SET:
            return set_only(call, TWFF_BMP);
        default:
            return bad_cap(call);
    }
}

TW_UINT16 LightSource(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET: {
            int current = 0;
            if (!device.GetLightSource(current))
                return enumeration(call, TWTY_UINT16, {}, 0, 0);
            std::vector<TW_UINT16> sources;
            for (int source = TWLS_RED; source <= TWLS_IR; ++source)
                if (device.SetLightSource(source, FALSE))
                    sources.push_back(static_cast<TW_UINT16>(source));
            return enumeration(call, TWTY_UINT16, sources,
                               index_of<TW_UINT16>(sources, static_cast<TW_UINT16>(current), 0),
                               index_of<TW_UINT16>(sources, TWLS_WHITE, 0));
        }
        case MSG_SET:
            return set_integer(call, [&](int source) { return device.SetLightSource(source, TRUE); });
        default:
            return bad_cap(call);
    }
}

TW_UINT16 PhysicalWidth(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return fixed_fix32(call, [&](float& inches) { return device.GetPhysicalWidth(inches); });
}

TW_UINT16 PhysicalHeight(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return fixed_fix32(call, [&](float& inches) { return device.GetPhysicalHeight(inches); });
}

TW_UINT16 Shadow(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return integer_range(
        call, RangeSpec{0.0f, 254.0f, 1.0f, 0.0f}, [&](int& value) { return device.GetShadow(value); },
        [&](int value) { return device.SetShadow(value); });
}

TW_UINT16 XNativeResolution(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return fixed_fix32(call, [&](float& dpi) {
        int value = 0;
        const BOOL read = device.GetXNativeResolution(value);
        dpi = static_cast<float>(value);
        return read;
    });
}

TW_UINT16 YNativeResolution(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return fixed_fix32(call, [&](float& dpi) {
        int value = 0;
        const BOOL read = device.GetYNativeResolution(value);
        dpi = static_cast<float>(value);
        return read;
    });
}

TW_UINT16 XResolution(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return resolution(
        call, [&](int& dpi) { return device.GetXResolution(dpi); },
        [&](int& dpi) { return device.GetXNativeResolution(dpi); },
        [&](int dpi) { return device.SetXResolution(dpi); });
}

TW_UINT16 YResolution(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return resolution(
        call, [&](int& dpi) { return device.GetYResolution(dpi); },
        [&](int& dpi) { return device.GetYNativeResolution(dpi); },
        [&](int dpi) { return device.SetYResolution(dpi); });
}

TW_UINT16 BitOrder(CapabilityCall& call) {
    return constant_uint16(call, TWBO_MSBFIRST);
}

// Transmissive light is offered when the path is in use or a transparency
// unit is there to give it. Asking this must not touch the job: trying the
// path out and setting it back would turn a film type into a plain
// transparency, or a feeder job into a flatbed one.
TW_UINT16 LightPath(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT: {
            std::vector<TW_UINT16> paths{TWLP_REFLECTIVE};
            int current = TWLP_REFLECTIVE;
            if (device.GetLightPath(current) &&
                (current == TWLP_TRANSMISSIVE || device.IsTransparencyUnitPresent()))
                paths.push_back(TWLP_TRANSMISSIVE);
            const TW_UINT32 current_index = index_of<TW_UINT16>(paths, static_cast<TW_UINT16>(current), 0);
            return enumeration(call, TWTY_UINT16, paths, current_index, 0);
        }
        case MSG_SET:
            return set_integer(call, [&](int path) { return device.SetLightPath(path); });
        case MSG_RESET:
            return outcome(device.SetLightPath(TWLP_REFLECTIVE));
        default:
            return bad_cap(call);
    }
}

// The job stores the flavour inverted: 1 means chocolate.
TW_UINT16 PixelFlavor(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET:
        case MSG_GETCURRENT: {
            int stored = 0;
            if (!device.GetPixelFlavor(stored))
                return TWRC_FAILURE;
            return one_value(call, TWTY_UINT16, stored == 0 ? TWPF_VANILLA : TWPF_CHOCOLATE);
        }
        case MSG_GETDEFAULT:
            return one_value(call, TWTY_UINT16, TWPF_CHOCOLATE);
        case MSG_SET:
            return set_integer(call, [&](int flavor) { return device.SetPixelFlavor(flavor == 0 ? 1 : 0); });
        case MSG_RESET:
            return outcome(device.SetPixelFlavor(1));
        default:
            return bad_cap(call);
    }
}

TW_UINT16 PlanarChunky(CapabilityCall& call) {
    return constant_uint16(call, TWPC_CHUNKY);
}

TW_UINT16 Rotation(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET: {
            float current = 0.0f;
            if (!device.GetRotation(current))
                return TWRC_FAILURE;
            const float angles[] = {0.0f, 90.0f, 180.0f, 270.0f};
            std::vector<TW_UINT32> items;
            TW_UINT32 current_index = 0;
            for (float angle : angles) {
                if (angle == current)
                    current_index = static_cast<TW_UINT32>(items.size());
                items.push_back(Fix32Bits(FloatToFix32(angle)));
            }
            return outcome(call.container.SetEnumeration(TWTY_FIX32, static_cast<TW_UINT32>(items.size()),
                                                         current_index, 0, items.data()));
        }
        case MSG_SET:
            return set_float(call, [&](float degrees) { return device.SetRotation(degrees); });
        default:
            return bad_cap(call);
    }
}

TW_UINT16 XScaling(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return float_range(
        call, RangeSpec{0.01f, 10.0f, 0.01f, 1.0f}, [&](float& value) { return device.GetXScaling(value); },
        [&](float value) { return device.SetXScaling(value); });
}

TW_UINT16 YScaling(CapabilityCall& call) {
    CapabilityOperations& device = call.device;
    return float_range(
        call, RangeSpec{0.01f, 10.0f, 0.01f, 1.0f}, [&](float& value) { return device.GetYScaling(value); },
        [&](float value) { return device.SetYScaling(value); });
}

TW_UINT16 BitDepth(CapabilityCall& call) {
    preset(call);
    CapabilityOperations& device = call.device;
    switch (call.msg) {
        case MSG_GET: {
            std::vector<TW_UINT16> depths{1, 8};
            int maximum = 0;
            if (device.GetMaxBitDepth(maximum) && maximum > 8)
                depths.push_back(16);
            int bits = 0;
            const BOOL read = device.GetBitDepth(bits);
            TW_UINT32 current = 1;
            if (read && bits == 1)
                current = 0;
            // A depth above 8 points at the 16-bit item only where the list has
            // one: an index past the end would send the host reading beyond
            // the container.
            else if (read && bits > 8 && depths.size() > 2)
                current = 2;
            return enumeration(call, TWTY_UINT16, depths, current, 1);
        }
        case MSG_GETCURRENT: {
            int bits = 0;
            if (!device.GetBitDepth(bits) || bits == 0)
                return TWRC_FAILURE;
            return one_value(call, TWTY_UINT16, static_cast<TW_UINT32>(bits));
        }
        case MSG_GETDEFAULT:
            return one_value(call, TWTY_UINT16, 8);
        case MSG_SET: {
            int bits = 0;
            if (!call.container.GetInteger(bits) || !device.SetBitDepth(bits))
                return bad_value(call);
            return TWRC_SUCCESS;
        }
        case MSG_RESET:
            return outcome(device.SetBitDepth(8));
        default:
            return bad_cap(call);
    }
}

TW_UINT16 BitDepthReduction(CapabilityCall& call) {
    preset(call);
    if (call.msg != MSG_GET)
        return bad_cap(call);
    return one_value(call, TWTY_UINT16, TWBR_THRESHOLD);
}

}  // namespace capability
}  // namespace twain
