#include "source/twain/files/ini_values.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/win/profile.h"
#include "platform/win/system_info.h"

namespace {

// Read sizes: numbers in text at most 31 characters, HSL values 63, texts
// 255.
constexpr DWORD kNumberBuffer = 32;
constexpr DWORD kHslBuffer = 64;
constexpr DWORD kTextBuffer = 256;

std::string key_of(const char* prefix, const char* suffix) { return std::string(prefix) + suffix; }

std::string key_of(const char* prefix, const char* suffix, int index) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", index);
    return std::string(prefix) + suffix + number;
}

thread_local const IniSnapshot* t_snapshot = nullptr;

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string entry_key(const std::string& section, const std::string& key) {
    return lower(section) + '\n' + lower(key);
}

// The text of a key, empty when it is missing.
std::string read_text(const char* file, const char* section, const std::string& key, DWORD size) {
    if (const IniSnapshot* snapshot = IniSnapshot::of(file)) {
        const std::string* value = snapshot->value(section, key.c_str());
        if (value == nullptr || size == 0)
            return {};
        return value->substr(0, size - 1);
    }
    std::string buffer(size, '\0');
    const DWORD n = platform::GetPrivateProfileStringA(section, key.c_str(), "", &buffer[0], size, file);
    buffer.resize(n);
    return buffer;
}

UINT read_profile_int(const char* file, const char* section, const std::string& key, int fallback) {
    if (const IniSnapshot* snapshot = IniSnapshot::of(file)) {
        const std::string* value = snapshot->value(section, key.c_str());
        if (value == nullptr || value->empty())
            return static_cast<UINT>(fallback);
        return platform::profile_value_int(*value);
    }
    return platform::GetPrivateProfileIntA(section, key.c_str(), fallback, file);
}

void write_int(int value, const char* file, const char* section, const std::string& key) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    platform::WritePrivateProfileStringA(section, key.c_str(), text, file);
}

void write_float(float value, const char* file, const char* section, const std::string& key) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    platform::WritePrivateProfileStringA(section, key.c_str(), text, file);
}

bool read_int(int* out, const char* file, const char* section, const std::string& key) {
    const int value = static_cast<int>(read_profile_int(file, section, key, kIniMissingInt));
    if (value == kIniMissingInt)
        return false;
    *out = value;
    return true;
}

bool read_float(float* out, const char* file, const char* section, const std::string& key) {
    const std::string text = read_text(file, section, key, kNumberBuffer);
    if (text.empty())
        return false;
    *out = static_cast<float>(std::atof(text.c_str()));
    return true;
}

// A decimal text truncated toward zero; a value beyond int, which no
// setting can hold, reads as 0 rather than as an undefined conversion.
int truncated_int(const std::string& text) {
    const double v = std::atof(text.c_str());
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return 0;
    return static_cast<int>(v);
}

}  // namespace

IniSnapshot::IniSnapshot(const std::string& file) : m_file(file), m_outer(t_snapshot) {
    platform::ini::IniDocument doc;
    platform::load_profile_document(file.c_str(), doc);
    doc.for_each_entry([this](const std::string& section, const std::string& key, const std::string& raw) {
        // The first of equal keys answers, as it does for the profile reads.
        m_values.emplace(entry_key(section, key), platform::profile_value_text(raw));
        m_sections.insert(lower(section));
    });
    t_snapshot = this;
}

IniSnapshot::~IniSnapshot() { t_snapshot = m_outer; }

const IniSnapshot* IniSnapshot::of(const char* file) {
    for (const IniSnapshot* s = t_snapshot; s != nullptr && file != nullptr; s = s->m_outer) {
        if (s->m_file == file)
            return s;
    }
    return nullptr;
}

const std::string* IniSnapshot::value(const char* section, const char* key) const {
    const auto found = m_values.find(entry_key(section, key));
    return found == m_values.end() ? nullptr : &found->second;
}

bool IniSnapshot::has_keys(const char* section) const { return m_sections.count(lower(section)) != 0; }

std::string IniReadText(const char* file, const char* section, const char* key, DWORD size) {
    return read_text(file, section, key, size);
}

bool IniHasKeys(const char* file, const char* section) {
    if (const IniSnapshot* snapshot = IniSnapshot::of(file))
        return snapshot->has_keys(section);
    char keys[16] = {};
    return platform::GetPrivateProfileStringA(section, nullptr, "", keys, sizeof keys, file) > 0;
}

int IniReadInt(int* out, const char* file, const char* section, const char* key) {
    return read_int(out, file, section, key) ? 1 : 0;
}

int IniReadIntInRange(int* out, int fallback, int low, int high, const char* file, const char* section,
                      const char* key) {
    int value = 0;
    if (!read_int(&value, file, section, key))
        return 0;
    if (value >= low && value <= high) {
        *out = value;
        return 1;
    }
    IniReportRefused(file, section, key,
                     std::to_string(value) + " is outside " + std::to_string(low) + ".." + std::to_string(high) +
                         "; " + std::to_string(fallback) + " is used");
    *out = fallback;
    return 0;
}

void IniReportRefused(const char* file, const char* section, const char* key, const std::string& what) {
    const std::string line = std::string(file) + " [" + section + "] " + key + ": " + what + "\n";
    platform::OutputDebugStringA(line.c_str());
}

void IniWriteInt(int value, const char* file, const char* section, const char* key) {
    write_int(value, file, section, key);
}

int IniReadFloat(float* out, const char* file, const char* section, const char* key) {
    return read_float(out, file, section, key) ? 1 : 0;
}

void IniWriteFloat(float value, const char* file, const char* section, const char* key) {
    write_float(value, file, section, key);
}

int IniReadPoint(POINT* out, const char* file, const char* section, const char* prefix) {
    int x = 0, y = 0;
    const bool found_x = read_int(&x, file, section, key_of(prefix, "X"));
    const bool found_y = read_int(&y, file, section, key_of(prefix, "Y"));
    if (!found_x || !found_y)
        return 0;
    *out = POINT{x, y};
    return 1;
}

void IniWritePoint(int x, int y, const char* file, const char* section, const char* prefix) {
    write_int(x, file, section, key_of(prefix, "X"));
    write_int(y, file, section, key_of(prefix, "Y"));
}

int IniReadRect(RECT* out, const char* file, const char* section, const char* prefix) {
    int v[4] = {};
    const char* const suffixes[4] = {"Left", "Top", "Right", "Bottom"};
    bool all = true;
    for (int i = 0; i < 4; ++i)
        all = read_int(&v[i], file, section, key_of(prefix, suffixes[i])) && all;
    if (!all)
        return 0;
    *out = RECT{v[0], v[1], v[2], v[3]};
    return 1;
}

void IniWriteRect(RECT value, const char* file, const char* section, const char* prefix) {
    write_int(value.left, file, section, key_of(prefix, "Left"));
    write_int(value.top, file, section, key_of(prefix, "Top"));
    write_int(value.right, file, section, key_of(prefix, "Right"));
    write_int(value.bottom, file, section, key_of(prefix, "Bottom"));
}

int IniReadString(std::string* out, const char* file, const char* section, const char* key) {
    const std::string text = read_text(file, section, key, kTextBuffer);
    if (text.empty())
        return 0;
    *out = text;
    return 1;
}

void IniWriteString(const std::string& value, const char* file, const char* section,
                    const char* key) {
    platform::WritePrivateProfileStringA(section, key, value.c_str(), file);
}

int IniReadDeviceInfo(CProfileInfo* out, const char* file, const char* section,
                      const char* prefix) {
    CProfileInfo info;
    bool all = true;
    std::string text = read_text(file, section, key_of(prefix, "Manufacture"), kTextBuffer);
    if (!text.empty())
        info.SetManufacturer(text);
    all = all && !text.empty();
    text = read_text(file, section, key_of(prefix, "Model"), kTextBuffer);
    if (!text.empty())
        info.SetModel(text);
    all = all && !text.empty();
    text = read_text(file, section, key_of(prefix, "Setting"), kTextBuffer);
    if (!text.empty())
        info.SetPrivateText(text);
    all = all && !text.empty();
    text = read_text(file, section, key_of(prefix, "Description"), kTextBuffer);
    if (!text.empty())
        info.SetDescription(text);
    all = all && !text.empty();
    if (!all)
        return 0;
    *out = info;
    return 1;
}

void IniWriteDeviceInfo(const CProfileInfo& value, const char* file, const char* section,
                        const char* prefix) {
    // The four texts themselves: keys written empty would never read back,
    // and a job's profiles would fall to their defaults at every load.
    platform::WritePrivateProfileStringA(section, key_of(prefix, "Manufacture").c_str(),
                                         value.GetManufacturer().c_str(), file);
    platform::WritePrivateProfileStringA(section, key_of(prefix, "Model").c_str(),
                                         value.GetModel().c_str(), file);
    platform::WritePrivateProfileStringA(section, key_of(prefix, "Setting").c_str(),
                                         value.GetPrivateText().c_str(), file);
    platform::WritePrivateProfileStringA(section, key_of(prefix, "Description").c_str(),
                                         value.GetDescription().c_str(), file);
}

namespace {

const char* const kChannelSuffixes[QChannel::kSlots] = {"Red", "Green", "Blue", "Master", "Gray"};
const char* const kCustomSuffixes[3] = {"Custom1", "Custom2", "Custom3"};

}  // namespace

int IniReadChannels(QChannel* out, const char* file, const char* section, const char* prefix) {
    QChannel value(0, 0, 0, 0, 0);
    bool all = true;
    for (int i = 0; i < QChannel::kSlots; ++i)
        all = read_int(value.At(i), file, section, key_of(prefix, kChannelSuffixes[i])) && all;
    if (!all)
        return 0;
    *out = value;
    return 1;
}

void IniWriteChannels(const QChannel& value, const char* file, const char* section,
                      const char* prefix) {
    for (int i = 0; i < QChannel::kSlots; ++i)
        write_int(*value.At(i), file, section, key_of(prefix, kChannelSuffixes[i]));
}

int IniReadCustom(CCustomValues* out, const char* file, const char* section, const char* prefix) {
    CCustomValues value(0, 0, 0);
    bool all = true;
    for (int i = 0; i < 3; ++i)
        all = read_int(value.At(i), file, section, key_of(prefix, kCustomSuffixes[i])) && all;
    if (!all)
        return 0;
    *out = value;
    return 1;
}

void IniWriteCustom(const CCustomValues& value, const char* file, const char* section,
                    const char* prefix) {
    for (int i = 0; i < 3; ++i)
        write_int(*value.At(i), file, section, key_of(prefix, kCustomSuffixes[i]));
}

int IniReadHsl(CHslAdjust* out, const char* file, const char* section, const char* prefix) {
    CHslAdjust value;
    bool all = true;
    std::string text = read_text(file, section, key_of(prefix, "Hue"), kHslBuffer);
    if (!text.empty())
        value.SetHue(truncated_int(text));
    all = all && !text.empty();
    text = read_text(file, section, key_of(prefix, "Sat"), kHslBuffer);
    if (!text.empty())
        value.SetSaturation(truncated_int(text));
    all = all && !text.empty();
    text = read_text(file, section, key_of(prefix, "Light"), kHslBuffer);
    if (!text.empty())
        value.SetLightness(truncated_int(text));
    all = all && !text.empty();
    if (!all)
        return 0;
    out->Set(value.GetHue(), value.GetSaturation(), value.GetLightness());
    return 1;
}

void IniWriteHsl(const CHslAdjust& value, const char* file, const char* section,
                 const char* prefix) {
    write_int(value.GetHue(), file, section, key_of(prefix, "Hue"));
    write_int(value.GetSaturation(), file, section, key_of(prefix, "Sat"));
    write_int(value.GetLightness(), file, section, key_of(prefix, "Light"));
}

int IniReadColorBalance(CColorBalance* out, const char* file, const char* section,
                        const char* prefix) {
    CColorBalance value;
    for (int range = 0; range < 3; ++range) {
        int cyan = 0, magenta = 0, yellow = 0;
        const bool found_cyan = read_int(&cyan, file, section, key_of(prefix, "Cyan", range));
        const bool found_magenta = read_int(&magenta, file, section, key_of(prefix, "Magenta", range));
        const bool found_yellow = read_int(&yellow, file, section, key_of(prefix, "Yellow", range));
        if (!found_cyan || !found_magenta || !found_yellow)
            return 0;
        value.SetCyan(range, cyan);
        value.SetMagenta(range, magenta);
        value.SetYellow(range, yellow);
    }
    out->Assign(value);
    return 1;
}

void IniWriteColorBalance(const CColorBalance& value, const char* file, const char* section,
                          const char* prefix) {
    for (int range = 0; range < 3; ++range) {
        write_int(value.GetCyan(range), file, section, key_of(prefix, "Cyan", range));
        write_int(value.GetMagenta(range), file, section, key_of(prefix, "Magenta", range));
        write_int(value.GetYellow(range), file, section, key_of(prefix, "Yellow", range));
    }
}

int IniReadCurve(CDlgCurve* out, const char* file, const char* section, const char* prefix) {
    const int count = static_cast<int>(
        read_profile_int(file, section, key_of(prefix, "Num"), 0));
    if (count < 2)
        return 0;
    CDlgCurve curve;
    POINT low{0, 0};
    POINT high{0, 0};
    int previous_x = -1;
    for (int i = 0; i < count; ++i) {
        const std::string stem = key_of(prefix, "", i);
        const int x = static_cast<int>(
            read_profile_int(file, section, stem + "X", 0));
        const int y = static_cast<int>(
            read_profile_int(file, section, stem + "Y", 0));
        // Points rise strictly in x; anything else is a damaged curve, and
        // since a missing key reads as 0 this also ends a short list.
        if (x <= previous_x)
            return 0;
        previous_x = x;
        if (i == 0)
            low = POINT{x, y};
        else if (i == count - 1)
            high = POINT{x, y};
        else
            curve.AddPoint(x, y, TRUE);
    }
    curve.SetLowEnd(low.x, low.y);
    curve.SetHighEnd(high.x, high.y);
    out->Assign(curve);
    return 1;
}

void IniWriteCurve(const CDlgCurve& value, const char* file, const char* section,
                   const char* prefix) {
    write_int(value.GetCount(), file, section, key_of(prefix, "Num"));
    for (int i = 0; i < value.GetCount(); ++i) {
        const POINT p = value.GetPoint(i);
        const std::string stem = key_of(prefix, "", i);
        write_int(p.x, file, section, stem + "X");
        write_int(p.y, file, section, stem + "Y");
    }
}

int IniReadOutputSize(CScaleInfo* out, const char* file, const char* section,
                      const char* prefix) {
    CScaleInfo value;
    int locked = 0;
    if (!read_int(&locked, file, section, key_of(prefix, "Locked")))
        return 0;
    value.SetLocked(locked == 1 ? 1 : 0);
    float width = 0.0f;
    if (!read_float(&width, file, section, key_of(prefix, "Width")))
        return 0;
    value.SetWidth(width);
    float height = 0.0f;
    if (!read_float(&height, file, section, key_of(prefix, "Height")))
        return 0;
    value.SetHeight(height);
    int unit = 0;
    if (!read_int(&unit, file, section, key_of(prefix, "Unit")))
        return 0;
    value.SetUnit(unit);
    int width_master = 0;
    if (!read_int(&width_master, file, section, key_of(prefix, "XMaster")))
        return 0;
    value.SetYMaster(width_master != 1 ? 1 : 0);
    out->Assign(value);
    return 1;
}

void IniWriteOutputSize(const CScaleInfo& value, const char* file, const char* section,
                        const char* prefix) {
    write_int(value.IsLocked() ? 1 : 0, file, section, key_of(prefix, "Locked"));
    write_float(value.GetWidth(), file, section, key_of(prefix, "Width"));
    write_float(value.GetHeight(), file, section, key_of(prefix, "Height"));
    write_int(value.GetUnit(), file, section, key_of(prefix, "Unit"));
    write_int(value.GetYMaster() != 0 ? 0 : 1, file, section, key_of(prefix, "XMaster"));
}
