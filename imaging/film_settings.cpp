/*
 * Keeps negative-film values in a registry tree and loads them into a ScanJob, with compiled
 * tables standing in wherever the registry gives nothing. Both readers open the tree through
 * FilmTree, which fills a newly created root with defaults before it opens the model key. Each
 * value is read with its built-in counterpart as fallback, so a closed key or an odd value does
 * not stop the reader. The default writer uses the same tables, so a fresh tree and a fallback
 * agree. Red and green are exchanged last, in the job and never in the registry.
 */
#include "imaging/film_settings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "interfaces/status.h"
#include "platform/win/little_endian.h"
#include "platform/win/registry.h"

namespace imaging {
namespace {

// The position is the index that film_model_index returns and also picks the row of kModelSets, so
// both tables must keep the same order.
const char* const kModelKeys[kFilmModels] = {
    "AutoSetting",        "ScannerLUMORA520", "ScannerLUMORA900",   "ScannerLUMORAB",
    "ScannerLUMORAC",     "ScannerLUMORA810XL", "ScannerLUMORA510", "ScannerLUMORA525",
    "ScannerQUORIN",      "ScannerLUMORA760XL", "ScannerLUMORA",    "ScannerLUMORA800",
    "ScannerDOVRIN",
};
const char* const kMakeKeys[kFilmMakes] = {"AgfaFilm", "FujiFilm", "KodakFilm", "KonicaFilm"};
// Speeds 200 and 400 have keys of their own but start from the same built-in set.
const char* const kSpeedKeys[kFilmSpeeds] = {"100", "200", "400"};

// The value sets: red, green, blue highlight; red, green, blue shadow; red,
// green, blue gamma.
struct ValueSet {
    uint8_t highlight[3];
    uint8_t shadow[3];
    uint8_t gamma[3];
};
// kModelSets never refers to set 0. ReadFilmSettings multiplies the gammas by ten, so 14 here
// becomes 140 in the job and 200 becomes 2000.
const ValueSet kSets[40] = {
    {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},  // sets count from 1
    {{154, 61, 33}, {15, 5, 2}, {14, 14, 14}},
    {{163, 83, 41}, {20, 2, 0}, {14, 14, 14}},
    {{138, 46, 31}, {23, 4, 2}, {16, 16, 18}},
    {{97, 53, 36}, {7, 1, 0}, {15, 19, 17}},
    {{150, 73, 44}, {11, 2, 1}, {10, 10, 10}},
    {{110, 38, 31}, {15, 2, 2}, {10, 10, 10}},
    {{124, 57, 44}, {12, 5, 4}, {10, 10, 10}},
    {{72, 37, 24}, {10, 3, 1}, {12, 13, 11}},
    {{137, 75, 49}, {5, 1, 1}, {12, 13, 11}},
    {{79, 37, 26}, {7, 1, 1}, {12, 13, 11}},
    {{94, 42, 29}, {7, 1, 0}, {12, 15, 11}},
    {{61, 34, 21}, {9, 3, 1}, {11, 13, 11}},
    {{120, 61, 35}, {10, 5, 1}, {12, 14, 11}},
    {{155, 71, 43}, {28, 11, 9}, {15, 16, 17}},
    {{200, 106, 60}, {25, 6, 7}, {15, 16, 17}},
    {{116, 47, 34}, {20, 10, 7}, {15, 17, 17}},
    {{94, 42, 29}, {7, 7, 4}, {8, 8, 8}},
    {{127, 52, 28}, {8, 2, 1}, {19, 20, 16}},
    {{120, 82, 65}, {20, 7, 4}, {14, 17, 12}},
    {{138, 75, 60}, {24, 11, 8}, {15, 18, 18}},
    {{138, 75, 60}, {24, 11, 8}, {18, 17, 18}},
    {{210, 106, 70}, {70, 23, 8}, {15, 16, 17}},
    {{141, 78, 61}, {20, 10, 7}, {17, 20, 20}},
    {{147, 72, 53}, {21, 8, 6}, {19, 20, 16}},
    {{215, 102, 63}, {63, 23, 8}, {150, 160, 170}},
    {{195, 95, 65}, {30, 11, 7}, {190, 200, 150}},
    {{130, 74, 54}, {20, 8, 6}, {170, 200, 200}},
    {{120, 60, 45}, {15, 6, 5}, {120, 160, 140}},
    {{155, 71, 43}, {28, 11, 9}, {150, 160, 170}},
    {{116, 47, 34}, {20, 10, 7}, {150, 170, 170}},
    {{127, 52, 28}, {8, 2, 1}, {190, 200, 160}},
    {{138, 75, 60}, {24, 11, 8}, {150, 180, 180}},
    {{210, 106, 70}, {23, 6, 6}, {15, 16, 17}},
    {{138, 75, 60}, {24, 11, 6}, {19, 18, 16}},
    {{72, 37, 24}, {10, 3, 1}, {120, 130, 110}},
    {{79, 37, 26}, {7, 1, 1}, {120, 130, 110}},
    {{94, 42, 29}, {7, 1, 0}, {120, 150, 110}},
    {{61, 34, 21}, {9, 3, 1}, {110, 130, 110}},
    {{210, 106, 70}, {23, 8, 6}, {15, 16, 17}},
};

// Per model and make: the set of speed 100, then that of speeds 200 and 400.
const uint8_t kModelSets[kFilmModels][kFilmMakes][2] = {
    {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
    {{5, 1}, {6, 2}, {3, 3}, {7, 4}},
    {{8, 8}, {9, 10}, {11, 11}, {12, 12}},
    {{1, 13}, {2, 2}, {3, 3}, {4, 4}},
    {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
    {{14, 15}, {16, 17}, {18, 19}, {20, 21}},
    {{5, 22}, {6, 23}, {3, 24}, {7, 20}},
    {{5, 22}, {6, 23}, {3, 24}, {7, 20}},
    {{25, 25}, {26, 26}, {27, 27}, {28, 28}},
    {{29, 29}, {30, 30}, {31, 31}, {32, 32}},
    {{33, 22}, {23, 23}, {24, 24}, {34, 20}},
    {{35, 35}, {36, 36}, {37, 37}, {38, 38}},
    {{39, 39}, {23, 23}, {24, 24}, {20, 20}},
};

constexpr int8_t kAutoHighlight[3] = {-96, -9, -93};
constexpr int8_t kAutoShadow[3] = {6, -50, -52};
constexpr int8_t kAutoMidtone[3] = {43, -92, -88};
constexpr int16_t kAutoGamma[3] = {90, 90, 90};
// 100 bytes make 50 curve values; the rest of the 160 in the record can only be 0.
constexpr int kPointsBuffer = 100;  // bytes of PointsArray the reader takes
// Must equal the length of curve_values in AutoFilmRecord, since the curve walk checks its indexes
// against this number.
constexpr int kCurveValues = 160;

// These are prefixes of stored value names, in the order that the colour index c follows. Changing
// one would cut the readers off from values already in the registry.
const char* const kChannels[3] = {"Red", "Green", "Blue"};

// An open key, closed when it goes.
class RegKey {
public:
    RegKey() = default;
    // A copy would close the same handle a second time.
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (m_key)
            platform::RegCloseKey(m_key);
    }
    // Opens sub under parent, creating it when missing; false when even
    // that fails. created tells whether the key is new.
    bool create(HKEY parent, const char* sub, bool* created = nullptr) {
        // A null parent fails here, so a key that could not be opened can be passed on as a parent
        // without a check. Call this once per object, because a second success would overwrite the
        // first handle without closing it.
        DWORD disposition = 0;
        if (!parent || platform::RegCreateKeyExA(parent, sub, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 KEY_ALL_ACCESS, nullptr, &m_key, &disposition) !=
                           ERROR_SUCCESS) {
            // The destructor closes whatever is not null, so a failed call must leave nothing
            // behind in m_key.
            m_key = nullptr;
            return false;
        }
        if (created)
            *created = disposition == REG_CREATED_NEW_KEY;
        return true;
    }
    HKEY get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

void write_u32(HKEY key, const char* name, uint32_t value) {
    // Low byte first whatever the machine's own order, to match le_u32 in read_u32: 300 is stored
    // as 2C 01 00 00. A failed write is ignored, because a missing value later reads as its
    // built-in default.
    const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                           static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
    static_cast<void>(platform::RegSetValueExA(key, name, 0, REG_BINARY, bytes, 4));
}

// A 4-byte value, or fallback when the key is not open or the value is
// missing or of another size.
uint32_t read_u32(HKEY key, const char* name, uint32_t fallback) {
    if (!key)
        return fallback;
    // The size goes in as the room offered and comes back as the length found, so a 2-byte value
    // still yields the fallback. The type is fetched but not tested: four bytes of another type
    // are accepted.
    BYTE bytes[4];
    DWORD size = sizeof bytes;
    DWORD type = 0;
    if (platform::RegQueryValueExA(key, name, nullptr, &type, bytes, &size) != ERROR_SUCCESS ||
        size != 4)
        return fallback;
    return platform::le_u32(bytes);
}

// Channel 0 with "Gamma" gives "RedGamma". Callers take c_str() from the temporary within the same
// full expression, where it is still alive; a pointer kept beyond that statement would dangle.
std::string value_name(int channel, const char* what) { return std::string(kChannels[channel]) + what; }

void write_default_film(HKEY model_key) {
    RegKey key;
    if (!key.create(model_key, "DefaultFilm"))
        return;
    for (int c = 0; c < 3; ++c) {
        // Signed values go in sign-extended: -96 is A0 FF FF FF.
        write_u32(key.get(), value_name(c, "Highlight").c_str(), static_cast<uint32_t>(int32_t{kAutoHighlight[c]}));
        write_u32(key.get(), value_name(c, "Shadow").c_str(), static_cast<uint32_t>(int32_t{kAutoShadow[c]}));
        write_u32(key.get(), value_name(c, "Midtone").c_str(), static_cast<uint32_t>(int32_t{kAutoMidtone[c]}));
        write_u32(key.get(), value_name(c, "Gamma").c_str(), static_cast<uint32_t>(int32_t{kAutoGamma[c]}));
    }
    write_u32(key.get(), "TotalArrayElements", kDefaultPointValues);
    // Each value takes two bytes, low byte first, so 29 values make 58 bytes. TotalArrayElements
    // counts values, not bytes, and the reader doubles it.
    BYTE points[2 * kDefaultPointValues];
    for (int i = 0; i < kDefaultPointValues; ++i) {
        points[2 * i] = static_cast<BYTE>(kDefaultPoints[i]);
        points[2 * i + 1] = static_cast<BYTE>(kDefaultPoints[i] >> 8);
    }
    static_cast<void>(platform::RegSetValueExA(key.get(), "PointsArray", 0, REG_BINARY, points, sizeof points));
}

void write_speed(HKEY make_key, int model, int make, int speed) {
    RegKey key;
    if (!key.create(make_key, kSpeedKeys[speed]))
        return;
    // Taking the numbers from builtin_film_record keeps the stored defaults equal to the fallbacks
    // of ReadFilmSettings.
    const FilmRecord r = builtin_film_record(model, FilmChoice{make, speed});
    const uint32_t highlight[3] = {static_cast<uint32_t>(r.red_highlight), r.green_highlight, r.blue_highlight};
    const uint32_t shadow[3] = {r.red_shadow, r.green_shadow, r.blue_shadow};
    const uint32_t gamma[3] = {r.red_gamma, r.green_gamma, r.blue_gamma};
    for (int c = 0; c < 3; ++c) {
        write_u32(key.get(), value_name(c, "Highlight").c_str(), highlight[c]);
        write_u32(key.get(), value_name(c, "Shadow").c_str(), shadow[c]);
        write_u32(key.get(), value_name(c, "Gamma").c_str(), gamma[c]);
    }
}

// Opens root\model and, below it, the keys the reader names; missing keys
// are made empty. Keys that cannot be had stay closed and read as built-in.
class FilmTree {
public:
    explicit FilmTree(int model) {
        bool created = false;
        if (!m_root.create(HKEY_LOCAL_MACHINE, kFilmRoot, &created))
            return;
        // Defaults go in only when the root is new, so values changed later in the registry
        // survive. An existing tree with parts missing is not refilled; the readers fall back
        // value by value instead.
        if (created)
            WriteDefaultNegativeSettings(m_root.get());
        static_cast<void>(m_model.create(m_root.get(), film_model_key(model)));
    }
    HKEY model() const { return m_model.get(); }

private:
    // Declared before m_model so that, with members destroyed in reverse order, the root closes
    // after the key opened under it.
    RegKey m_root;
    RegKey m_model;
};

// The arrays passed here hold red, green and blue at 1, 2 and 3; index 0 is left alone.
void swap_red_green(int16_t* values) { std::swap(values[1], values[2]); }

}  // namespace

// Groups of a count followed by that many (y, x) pairs. With these values ReadAutoFilmSettings
// finds its four groups at 0, 5, 10 and 15: the first has the pairs (0, 0) and (255, 255), the
// next three (0, 70) and (255, 255).
const uint16_t kDefaultPoints[kDefaultPointValues] = {2,   0, 0, 255, 255, 2,  0,  70,  255, 255,
                                                      2,   0, 70, 255, 255, 2, 0,  70,  255, 255,
                                                      4,   0, 28, 28,  136, 184, 224, 255, 242};

int film_model_index(int32_t model_id) {
    // The cast keeps the low 16 bits before the test: -1 becomes 65535 and gives 0, while 65539
    // becomes 3 and gives model 3.
    const uint16_t id = static_cast<uint16_t>(model_id);
    return id > 12 ? 0 : id;
}

// These three lookups do not check their index, so the caller must keep to the table sizes.
const char* film_model_key(int model_index) { return kModelKeys[model_index]; }
const char* film_make_key(int make) { return kMakeKeys[make]; }
const char* film_speed_key(int speed) { return kSpeedKeys[speed]; }

bool film_choice(uint32_t code, FilmChoice* choice) {
    // choice is not written on this path, so a caller must not rely on it after false.
    if (code == 0 || code == 1)
        return false;
    FilmChoice c{0, 0};
    if (code >= 2 && code <= 5) {
        c.make = static_cast<int>(code) - 2;
    } else {
        // Two-digit codes carry the make in the tens and the speed in the units: 42 gives make 2
        // and speed 2, which is Kodak 400. Codes of neither form, such as 7 or 30, keep make 0 and
        // speed 0 and still report true.
        const uint32_t tens = code / 10;
        const uint32_t units = code % 10;
        if (tens >= 2 && tens <= 5 && (units == 1 || units == 2)) {
            c.make = static_cast<int>(tens) - 2;
            c.speed = static_cast<int>(units);
        }
    }
    *choice = c;
    return true;
}

FilmRecord builtin_film_record(int model_index, FilmChoice choice) {
    // For model 1 and make 0, speed 0 picks set 5 with highlights 150, 73, 44, while speeds 1 and
    // 2 pick set 1 with 154, 61, 33.
    const int set_index = kModelSets[model_index][choice.make][choice.speed == 0 ? 0 : 1];
    const ValueSet& s = kSets[set_index];
    FilmRecord r{};
    r.red_highlight = s.highlight[0];
    r.red_shadow = s.shadow[0];
    r.red_gamma = s.gamma[0];
    r.green_highlight = s.highlight[1];
    r.green_shadow = s.shadow[1];
    r.green_gamma = s.gamma[1];
    r.blue_highlight = s.highlight[2];
    r.blue_shadow = s.shadow[2];
    r.blue_gamma = s.gamma[2];
    return r;
}

AutoFilmRecord builtin_auto_film_record() {
    // The zero start matters: only 29 of the 160 curve values are filled below, and a zero count
    // reads as a group without points.
    AutoFilmRecord r{};
    for (int c = 0; c < 3; ++c) {
        r.shadow[c] = kAutoShadow[c];
        r.midtone[c] = kAutoMidtone[c];
        r.highlight[c] = kAutoHighlight[c];
        r.gamma[c] = kAutoGamma[c];
    }
    for (int i = 0; i < kDefaultPointValues; ++i)
        r.curve_values[i] = kDefaultPoints[i];
    return r;
}

void WriteDefaultNegativeSettings(HKEY root) {
    // Some 1600 values: saved together, not one file write each.
    platform::RegistryWriteBatch batch;
    // Each model gets 14 values under DefaultFilm and 9 under each of its 12 make and speed keys,
    // which is 122, or 1586 for 13 models. A key that cannot be made skips only what lies below
    // it.
    for (int model = 0; model < kFilmModels; ++model) {
        RegKey model_key;
        if (!model_key.create(root, kModelKeys[model]))
            continue;
        write_default_film(model_key.get());
        for (int make = 0; make < kFilmMakes; ++make) {
            RegKey make_key;
            if (!make_key.create(model_key.get(), kMakeKeys[make]))
                continue;
            for (int speed = 0; speed < kFilmSpeeds; ++speed)
                write_speed(make_key.get(), model, make, speed);
        }
    }
}

int32_t ReadAutoFilmSettings(ScanJob& job, const FilmReadContext& context) {
    const AutoFilmRecord builtin = builtin_auto_film_record();
    // Starting from the built-in record leaves a complete default curve in place when PointsArray
    // cannot be read.
    AutoFilmRecord r = builtin;
    const FilmTree tree(film_model_index(context.model_id));
    RegKey key;
    static_cast<void>(key.create(tree.model(), "DefaultFilm"));
    const HKEY k = key.get();
    // Stored values are signed bytes in their low byte, gammas in the low
    // 16 bits.
    for (int c = 0; c < 3; ++c) {
        // The fallback makes the same round trip as a stored value: -96 widens to FFFFFFA0 hex,
        // and the cast keeps A0, which is -96 again.
        r.highlight[c] = static_cast<int8_t>(read_u32(k, value_name(c, "Highlight").c_str(),
                                                      static_cast<uint32_t>(builtin.highlight[c])));
        r.shadow[c] = static_cast<int8_t>(read_u32(k, value_name(c, "Shadow").c_str(),
                                                   static_cast<uint32_t>(builtin.shadow[c])));
        r.midtone[c] = static_cast<int8_t>(read_u32(k, value_name(c, "Midtone").c_str(),
                                                    static_cast<uint32_t>(builtin.midtone[c])));
        r.gamma[c] = static_cast<int16_t>(read_u32(k, value_name(c, "Gamma").c_str(),
                                                   static_cast<uint32_t>(builtin.gamma[c])));
    }
    const uint32_t total = read_u32(k, "TotalArrayElements", kDefaultPointValues);
    uint8_t buffer[kPointsBuffer];
    // The fill shows when TotalArrayElements claims more than PointsArray holds: values past the
    // stored bytes then come out as 65535.
    std::memset(buffer, 0xFF, sizeof buffer);
    DWORD size = sizeof buffer;
    const bool points_read =
        k && platform::RegQueryValueExA(k, "PointsArray", nullptr, nullptr, buffer, &size) == ERROR_SUCCESS;
    if (points_read) {
        // At most the 100 bytes read; the rest of the record stays 0.
        const size_t bytes = std::min<uint64_t>(uint64_t{2} * total, kPointsBuffer);
        // The byte count above is formed in 64 bits because a stored total of 80000000 hex,
        // doubled, would wrap to 0 in 32. Clearing the curve first keeps the tail of the built-in
        // one from following a shorter stored array.
        std::fill(std::begin(r.curve_values), std::end(r.curve_values), 0);
        for (size_t i = 0; i + 1 < bytes; i += 2)
            r.curve_values[i / 2] = static_cast<uint16_t>(buffer[i] | buffer[i + 1] << 8);
    }

    // Balance holds shadows from 0, highlights from 3 and midtones from 6, each in the order red,
    // green, blue. Gamma has its colours from index 1, and index 0 is not written.
    for (int c = 0; c < 3; ++c) {
        job.Balance[c] = r.shadow[c];
        job.Balance[3 + c] = r.highlight[c];
        job.Balance[6 + c] = r.midtone[c];
        job.Gamma[1 + c] = r.gamma[c];
    }
    // Four groups (master, red, green, blue): a count, then (y, x) pairs.
    int at = 0;
    for (int tone = 0; tone < 4; ++tone) {
        // The count comes from the registry and may be any 16-bit number, so both the points kept
        // and the indexes read are limited. Pairs beyond the 160 values read as 0.
        const int n = at < kCurveValues ? r.curve_values[at++] : 0;
        const int points = std::min(n, QV_CURVE_MAX_POINTS);
        for (int p = 0; p < points; ++p) {
            const int y_at = at + 2 * p;
            job.Curve[tone][p].y = y_at < kCurveValues ? r.curve_values[y_at] : 0;
            job.Curve[tone][p].x = y_at + 1 < kCurveValues ? r.curve_values[y_at + 1] : 0;
        }
        job.CurvePoints[tone] = static_cast<int16_t>(points);
        // Moves past all n pairs, not just those kept, so that the next group still starts on its
        // count. Once the end is reached, the remaining groups get no points.
        at = std::min(kCurveValues, at + 2 * n);
    }
    // The exchange comes after the loops above because c follows the registry's colour order
    // there. The curves are not part of it.
    if (context.deep_scan) {
        std::swap(job.Balance[0], job.Balance[1]);
        std::swap(job.Balance[3], job.Balance[4]);
        std::swap(job.Balance[6], job.Balance[7]);
        swap_red_green(job.Gamma);
    }
    return status::kOk;
}

int32_t ReadFilmSettings(ScanJob& job, const FilmReadContext& context) {
    FilmChoice choice{};
    // Codes 0 and 1 end here, before the registry is opened or the job is touched.
    if (!film_choice(job.FilmType, &choice))
        return status::kOk;
    const int model = film_model_index(context.model_id);
    const FilmRecord builtin = builtin_film_record(model, choice);
    const FilmTree tree(model);
    RegKey make;
    RegKey speed;
    // If either key cannot be had, k is null and read_u32 returns the built-in number for all nine
    // values.
    if (make.create(tree.model(), kMakeKeys[choice.make]))
        static_cast<void>(speed.create(make.get(), kSpeedKeys[choice.speed]));
    const HKEY k = speed.get();
    // The red highlight keeps 16 bits; every other value is a byte.
    const uint32_t highlight_defaults[3] = {static_cast<uint32_t>(builtin.red_highlight), builtin.green_highlight,
                                            builtin.blue_highlight};
    const uint32_t shadow_defaults[3] = {builtin.red_shadow, builtin.green_shadow, builtin.blue_shadow};
    const uint32_t gamma_defaults[3] = {builtin.red_gamma, builtin.green_gamma, builtin.blue_gamma};
    for (int c = 0; c < 3; ++c) {
        const uint32_t h = read_u32(k, value_name(c, "Highlight").c_str(), highlight_defaults[c]);
        // A stored 300 stays 300 for red but becomes 44 for green or blue, where only the low byte
        // counts.
        job.Highlight[1 + c] = static_cast<int16_t>(c == 0 ? static_cast<uint16_t>(h) : static_cast<uint8_t>(h));
        job.Shadow[1 + c] =
            static_cast<uint8_t>(read_u32(k, value_name(c, "Shadow").c_str(), shadow_defaults[c]));
        // A byte times ten is at most 2550, so the product fits 16 bits.
        job.Gamma[1 + c] = static_cast<int16_t>(
            static_cast<uint8_t>(read_u32(k, value_name(c, "Gamma").c_str(), gamma_defaults[c])) * 10);
    }
    if (context.deep_scan) {
        swap_red_green(job.Highlight);
        swap_red_green(job.Shadow);
        swap_red_green(job.Gamma);
    }
    return status::kOk;
}

}  // namespace imaging
