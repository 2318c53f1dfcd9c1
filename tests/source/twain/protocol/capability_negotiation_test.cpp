// Capability negotiation through DS_Entry's dispatcher, as a host sees it:
// every capability the source answers with every message, the container it
// gets back, the return and condition codes, and the job settings a SET or
// RESET leaves behind.
#include "source_fixture.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/win/memory.h"
#include "source/control/ventora_control.h"
#include "source/jobs/job.h"
#include "source/jobs/scanner_model.h"
#include "source/twain/protocol/capability_container.h"

namespace twain_test {
namespace {

// The condition each call finds: a SEQERROR left by a refused triplet just
// before. A capability call that succeeds, or fails "with the condition
// unchanged", must leave it standing.
constexpr TW_UINT16 kFound = TWCC_SEQERROR;

// ---- What the host sends ------------------------------------------------

struct Input {
    // With 0, make_input allocates nothing and the call carries a null hContainer, as a plain GET
    // does.
    TW_UINT16 con_type = 0;  // 0: no container
    TW_UINT16 item_type = 0;
    // A double holds every 32-bit integer exactly as well as fractions; item_bits turns it into
    // the item's bits according to item_type.
    double value = 0;
};

// These builders fill an Input without allocating; the block is made when the call is about to
// happen. That lets the table below hold inputs by value with nothing to free.
Input one_in(TW_UINT16 type, double value) {
    return {TWON_ONEVALUE, type, value};
}
Input fix_in(double value) {
    return {TWON_ONEVALUE, TWTY_FIX32, value};
}
// The value given is the current item; make_input adds the neighbours and the indices.
Input enum_in(TW_UINT16 type, double value) {
    return {TWON_ENUMERATION, type, value};
}
Input range_in(double value) {
    return {TWON_RANGE, TWTY_FIX32, value};
}
Input array_in(double value) {
    return {TWON_ARRAY, TWTY_UINT16, value};
}

// Gives the 32 bits that go into the container. FIX32 2.25 becomes Whole 2 and Frac 16384, or
// 0x40000002. Other types go through long long first, because converting a negative double
// straight to an unsigned type is undefined.
TW_UINT32 item_bits(TW_UINT16 type, double value) {
    if (type == TWTY_FIX32)
        return twain::Fix32Bits(twain::FloatToFix32(static_cast<float>(value)));
    return static_cast<TW_UINT32>(static_cast<long long>(value));
}

// Returns with the block locked, so the caller has to unlock it when the record is filled.
template <typename Record>
Record* lock_as(HGLOBAL handle) {
    return static_cast<Record*>(platform::GlobalLock(handle));
}

// A container as a host builds it with the memory functions. Enumerations
// carry two decoys around the asked value, which sits at the current index.
HGLOBAL make_input(const Input& in, TW_CAPABILITY& capability) {
    // Stored ahead of the early return, so a call without a container also has a defined ConType.
    capability.ConType = in.con_type;
    if (in.con_type == 0)
        return nullptr;
    // Computed once for all container kinds, already encoded for the item type.
    const TW_UINT32 bits = item_bits(in.item_type, in.value);
    HGLOBAL handle = nullptr;
    switch (in.con_type) {
        case TWON_ONEVALUE: {
            handle = platform::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
            auto* one = lock_as<TW_ONEVALUE>(handle);
            one->ItemType = in.item_type;
            one->Item = bits;
            break;
        }
        case TWON_ENUMERATION: {
            const size_t size = twain::CCapability::ItemSize(in.item_type);
            handle = platform::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 3 * size);
            auto* list = lock_as<TW_ENUMERATION>(handle);
            list->ItemType = in.item_type;
            list->NumItems = 3;
            list->CurrentIndex = 1;
            list->DefaultIndex = 0;
            // 77 and 91 stand at indices 0 and 2 and the asked value at index 1. Code that took
            // the first item, or the one at DefaultIndex, would pick up 77 and fail the case.
            const TW_UINT32 items[3] = {item_bits(in.item_type, 77), bits, item_bits(in.item_type, 91)};
            // Copies the low bytes of each 32-bit value, which are its first bytes on a
            // little-endian machine. That works for items of up to four bytes; a wider type would
            // read past the source value.
            for (int i = 0; i < 3; ++i)
                std::memcpy(list->ItemList + i * size, &items[i], size);
            break;
        }
        case TWON_RANGE: {
            handle = platform::GlobalAlloc(GHND, sizeof(TW_RANGE));
            auto* range = lock_as<TW_RANGE>(handle);
            range->ItemType = in.item_type;
            // Each of these fields gets the asked value, so a refused range is refused for its
            // container type and not for an odd number inside it. The step stays zero from the
            // allocation.
            range->MinValue = range->MaxValue = range->CurrentValue = range->DefaultValue = bits;
            break;
        }
        case TWON_ARRAY: {
            // Room for exactly one 16-bit item after the header.
            handle = platform::GlobalAlloc(GHND, offsetof(TW_ARRAY, ItemList) + 2);
            auto* array = lock_as<TW_ARRAY>(handle);
            array->ItemType = in.item_type;
            array->NumItems = 1;
            std::memcpy(array->ItemList, &bits, 2);
            break;
        }
    }
    platform::GlobalUnlock(handle);
    // The handle is returned as well as stored, because the source may replace hContainer with its
    // answer and the caller still has to free this block.
    capability.hContainer = handle;
    return handle;
}

// ---- What the host gets back --------------------------------------------

struct Expect {
    // An expected answer in plain numbers, independent of how it is packed. decode turns a real
    // container into the same form, so expect_answer can compare the two field by field.
    TW_UINT16 con_type = 0;  // 0: no container handed back
    TW_UINT16 item_type = 0;
    std::vector<double> values;  // one value; items; or min, max, step, default, current
    // The two indices are compared for enumerations only; other containers leave them at 0.
    TW_UINT32 current = 0;
    TW_UINT32 default_index = 0;
};

// Stands for no answer at all: con_type 0 makes the table test require that the source handed
// nothing back.
const Expect kNone{};
// The value is compared with the full 32-bit item, whatever the type says. This matters for
// CAP_XFERCOUNT, where a 16-bit type carries an item of 0xFFFFFFFF.
Expect one(TW_UINT16 type, double value) {
    return {TWON_ONEVALUE, type, {value}, 0, 0};
}
Expect fix(double value) {
    return one(TWTY_FIX32, value);
}
Expect boolean(double value) {
    return one(TWTY_BOOL, value);
}
Expect u16(double value) {
    return one(TWTY_UINT16, value);
}
// current and default_index are positions in the list, not values: for items 0, 1, 2, 4, a current
// index of 3 means the value 4.
Expect enumeration(TW_UINT16 type, std::vector<double> items, TW_UINT32 current, TW_UINT32 default_index) {
    return {TWON_ENUMERATION, type, std::move(items), current, default_index};
}
// Default comes before current, as in the TW_RANGE record. The two are easy to swap, and a swap
// would go unnoticed in a case where both are equal.
Expect range(double minimum, double maximum, double step, double default_value, double current) {
    return {TWON_RANGE, TWTY_FIX32, {minimum, maximum, step, default_value, current}, 0, 0};
}
Expect array(std::vector<double> items) {
    return {TWON_ARRAY, TWTY_UINT16, std::move(items), 0, 0};
}

// Anything other than FIX32 is read as an unsigned 16-bit number, which suits the UINT16 lists
// expected here. The copy avoids an unaligned read, since list items follow a packed header.
double decode_item(TW_UINT16 type, const TW_UINT8* at) {
    if (type == TWTY_FIX32) {
        TW_FIX32 value;
        std::memcpy(&value, at, sizeof value);
        return twain::Fix32ToFloat(value);
    }
    TW_UINT16 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Unpacks a container into an Expect without freeing it; the block stays with the caller, who
// still has to release it. Failures are recorded rather than thrown, because a function that
// returns a value cannot use the fatal asserts.
Expect decode(HGLOBAL handle, TW_UINT16 con_type) {
    Expect got;
    got.con_type = con_type;
    const TW_UINT8* base = static_cast<const TW_UINT8*>(platform::GlobalLock(handle));
    // The partial result has no values, so the comparison that follows fails as well instead of
    // reading through a null pointer.
    if (base == nullptr) {
        ADD_FAILURE() << "the answer is not a global block";
        return got;
    }
    switch (con_type) {
        case TWON_ONEVALUE: {
            const auto* one = reinterpret_cast<const TW_ONEVALUE*>(base);
            got.item_type = one->ItemType;
            // The whole 32-bit field is taken even for 16-bit types, so stray high bits in an
            // answer are not hidden.
            const TW_UINT32 item = one->Item;
            got.values = {got.item_type == TWTY_FIX32 ? twain::Fix32ToFloat(twain::Fix32FromBits(item))
                                                      : static_cast<double>(item)};
            break;
        }
        case TWON_ENUMERATION: {
            const auto* list = reinterpret_cast<const TW_ENUMERATION*>(base);
            got.item_type = list->ItemType;
            got.current = list->CurrentIndex;
            got.default_index = list->DefaultIndex;
            const size_t size = twain::CCapability::ItemSize(got.item_type);
            // The claimed count has to fit the block: three 16-bit items need at least 14 + 6 = 20
            // bytes.
            EXPECT_GE(platform::GlobalSize(handle),
                      offsetof(TW_ENUMERATION, ItemList) + list->NumItems * size);
            for (TW_UINT32 i = 0; i < list->NumItems; ++i)
                got.values.push_back(decode_item(got.item_type, list->ItemList + i * size));
            break;
        }
        case TWON_RANGE: {
            const auto* r = reinterpret_cast<const TW_RANGE*>(base);
            got.item_type = r->ItemType;
            // Collected in the order that range() writes its expected values, with the default
            // ahead of the current value.
            for (TW_UINT32 bits : {r->MinValue, r->MaxValue, r->StepSize, r->DefaultValue, r->CurrentValue})
                got.values.push_back(twain::Fix32ToFloat(twain::Fix32FromBits(bits)));
            break;
        }
        case TWON_ARRAY: {
            const auto* a = reinterpret_cast<const TW_ARRAY*>(base);
            got.item_type = a->ItemType;
            // The step between items is fixed at two bytes, which fits the UINT16 arrays that are
            // expected here.
            for (TW_UINT32 i = 0; i < a->NumItems; ++i)
                got.values.push_back(decode_item(got.item_type, a->ItemList + i * 2));
            break;
        }
        default:
            ADD_FAILURE() << "unknown container type " << con_type;
    }
    // The lock must be undone before the caller frees the block.
    platform::GlobalUnlock(handle);
    return got;
}

void expect_answer(const Expect& want, const Expect& got) {
    EXPECT_EQ(got.con_type, want.con_type);
    EXPECT_EQ(got.item_type, want.item_type);
    // Fatal, because the loop below indexes both lists up to the expected length. It returns from
    // this function only; the calling test goes on and can still release its blocks.
    ASSERT_EQ(got.values.size(), want.values.size());
    // FIX32 has steps of 1/65536, about 0.000015, so most fractions come back slightly changed:
    // 0.01 is stored as 655/65536 = 0.009995. The tolerance covers that and is still far smaller
    // than any step between the expected values.
    for (size_t i = 0; i < want.values.size(); ++i)
        EXPECT_NEAR(got.values[i], want.values[i], 1e-4) << "value " << i;
    if (want.con_type == TWON_ENUMERATION) {
        EXPECT_EQ(got.current, want.current);
        EXPECT_EQ(got.default_index, want.default_index);
        // The current index has to lie inside the list. An empty list cannot satisfy that, so the
        // limit is raised to 1 and index 0 is accepted for it.
        EXPECT_LT(got.current, std::max<size_t>(got.values.size(), 1));
    }
}

// ---- The job and the scanner every case starts from ------------------------

// A 1200 x 2400 dpi scanner with 16 bits, a ready feeder and a transparency
// unit, on an 8.5 x 11.69 inch flatbed.
void base_model() {
    // The capabilities are shared state that the source reads during negotiation, and this changes
    // them in place through a reference.
    ScannerCapabilities& caps = CScannerModel::state().capabilities;
    // Starting from a fresh record wipes what an earlier case's prepare step changed, such as a
    // cleared feeder or transparency bit.
    caps = ScannerCapabilities{};
    // Sizes are in hundredths of an inch: 850 is 8.5 inches, the basis of the expected physical
    // width.
    caps.FlatbedWidth = 850;
    caps.FlatbedLength = 1169;
    // In units of 100 dpi. The native resolutions are therefore expected as 1200 and 2400, and the
    // upper ends of the resolution ranges as four times those, 4800 and 9600.
    caps.MaxOpticalResX = 12;
    caps.MaxOpticalResY = 24;
    caps.InquiryByte104 = 0x20;  // 16 bits per sample
    caps.InquiryByte96 = 0xC0;   // feeder and transparency unit
    caps.InquiryByte1 = 0x01;    // feeder ready and loaded
}

// An RGB job with distinct tone values in the master and grey slots, a
// 5 x 6 inch frame and a custom resolution of 450 dpi.
void base_job(CJob& job) {
    // A failed assert leaves this helper early with the job half set up, but the calling test
    // continues.
    ASSERT_TRUE(job.SetScanMode(job_ids::kModeRgb));
    job.SetOriginal(job_ids::kFlatbed);
    // On the capability's scale this is 500 + 14 x 5 = 570, the current value in the
    // ICAP_BRIGHTNESS cases. Setting works the other way: 507 is 7 / 5 = 1.4 above the middle and
    // is stored as 1.
    job.SetBrightness(14);
    *job.GetHighlights().At(QChannel::kMaster) = 233;
    *job.GetShadows().At(QChannel::kMaster) = 17;
    *job.GetGammas().At(QChannel::kMaster) = 170;
    *job.GetHighlights().At(QChannel::kGrey) = 201;
    *job.GetShadows().At(QChannel::kGrey) = 23;
    *job.GetGammas().At(QChannel::kGrey) = 130;
    // Differs from the default of 300, so a case can tell the current resolution from the default
    // and see that a refused SET left it alone.
    job.SetCustomResolution(450);
    job.UpdateFlipRotate(job_ids::kOrientationNormal);
    // The edges are in 1/1200 inch: 7200 - 1200 = 6000 is 5 inches across and 9600 - 2400 = 7200
    // is 6 inches down. The scaling cases depend on these two sizes.
    job.SetScanRect(1200, 2400, 7200, 9600);
    // The default scale counts as inactive and reads back as a factor of 1.
    job.SetScale(CScaleInfo());
    // 1 is reported as TWPF_CHOCOLATE and 0 as TWPF_VANILLA, so the number stored in the job is
    // the reverse of the TWAIN constant.
    job.SetPixelFlavor(1);
    job.SetMoreBits(0);
}

using Prepare = void (*)(CJob&);
using Check = void (*)(const CJob&, const twain::CScannerSource&);

// Small prepare steps used by many rows. They run after base_job, so they change just the one
// setting and leave the tone values, frame and resolution in place.
void grey(CJob& job) {
    ASSERT_TRUE(job.SetScanMode(job_ids::kModeGrey));
}
void line_art(CJob& job) {
    ASSERT_TRUE(job.SetScanMode(job_ids::kModeLineArt));
}
void feeder(CJob& job) {
    job.SetOriginal(job_ids::kDocumentFeeder);
}

// One negotiation and what it must leave behind. The loop sets up the base state, runs prepare,
// plants the condition, makes the call, and then compares rc, the answer, the condition and
// finally the job through check.
struct CapCase {
    const char* name;
    TW_UINT16 cap;
    TW_UINT16 msg;
    Input input;
    // Null when the base state is used unchanged. It runs before the condition is planted, so
    // nothing it does can disturb the condition being tested.
    Prepare prepare;
    TW_UINT16 rc;
    // kFound means that the planted condition has to survive the call. This applies to successes
    // and also to a few failures that report no reason of their own, such as ICAP_UNITS set with a
    // range.
    TW_UINT16 cc;
    Expect answer;
    // Null when there is no job or source setting to look at; the return code, the condition and
    // the answer are compared regardless.
    Check check;
};

constexpr TW_UINT16 OK = TWRC_SUCCESS;
constexpr TW_UINT16 FAIL = TWRC_FAILURE;
constexpr TW_UINT16 BADCAP = TWCC_BADCAP;
constexpr TW_UINT16 BADVALUE = TWCC_BADVALUE;

// Used for GET and RESET rows, which send no container.
const Input kNoInput{};

// Each row reads: name, capability, message, input, prepare, return code, condition, answer,
// check. Refusals differ between capabilities: most give BADCAP, a few give BADVALUE, and some
// fail with the planted condition untouched. Keep those distinctions when adding rows, since a
// host reads them as different answers. Where a SET is refused, a check on the job's old value
// shows that nothing was stored.
std::vector<CapCase> cases() {
    // The extent in 1/1200 inch is one more than the plain size: 8.5 x 1200 = 10200 gives 10201,
    // and 11.69 x 1200 = 14028 gives 14029. The widths reported are therefore about 8.5008 and
    // 11.6908 inches.
    const double width = 10201.0 / 1200.0;
    const double height = 14029.0 / 1200.0;
    // The list for an RGB job, in the order the source reports it; the comparison goes position by
    // position, so order counts. Other scan modes shorten it: the line-art row lacks 0x110A,
    // 0x1113 and 0x1108, and the colour-to-grey row lacks only 0x0101.
    const std::vector<double> caps_listed = {0x1005, 0x1101, 0x110A, 0x1113, 0x1108, 0x1118, 0x1119, 0x1116,
                                             0x1117, 0x1111, 0x1112, 0x0103, 0x0102, 0x0101, 0x112B, 0x0001};
    return {
        // CAP_XFERCOUNT: any number of images, nothing stored.
        {"XFERCOUNT GET", CAP_XFERCOUNT, MSG_GET, kNoInput, nullptr, OK, kFound, u16(0xFFFFFFFFu), nullptr},
        {"XFERCOUNT GETCURRENT", CAP_XFERCOUNT, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         u16(0xFFFFFFFFu), nullptr},
        {"XFERCOUNT GETDEFAULT", CAP_XFERCOUNT, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         u16(0xFFFFFFFFu), nullptr},
        {"XFERCOUNT SET", CAP_XFERCOUNT, MSG_SET, one_in(TWTY_INT16, 3), nullptr, OK, kFound, kNone, nullptr},
        {"XFERCOUNT RESET", CAP_XFERCOUNT, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone, nullptr},

        // ICAP_COMPRESSION: none, and a wrong container keeps the condition.
        {"COMPRESSION GET", ICAP_COMPRESSION, MSG_GET, kNoInput, nullptr, OK, kFound, u16(0), nullptr},
        {"COMPRESSION GETCURRENT", ICAP_COMPRESSION, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, u16(0),
         nullptr},
        {"COMPRESSION GETDEFAULT", ICAP_COMPRESSION, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound, u16(0),
         nullptr},
        {"COMPRESSION SET 0", ICAP_COMPRESSION, MSG_SET, one_in(TWTY_UINT16, 0), nullptr, OK, kFound, kNone,
         nullptr},
        {"COMPRESSION SET 1", ICAP_COMPRESSION, MSG_SET, one_in(TWTY_UINT16, 1), nullptr, FAIL, BADVALUE,
         kNone, nullptr},
        {"COMPRESSION SET enum", ICAP_COMPRESSION, MSG_SET, enum_in(TWTY_UINT16, 0), nullptr, FAIL, kFound,
         kNone, nullptr},
        {"COMPRESSION RESET", ICAP_COMPRESSION, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},

        // ICAP_PIXELTYPE: the job's scan mode.
        {"PIXELTYPE GET rgb", ICAP_PIXELTYPE, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 3, 5}, 2, 2), nullptr},
        {"PIXELTYPE GET grey", ICAP_PIXELTYPE, MSG_GET, kNoInput, grey, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 3, 5}, 1, 2), nullptr},
        {"PIXELTYPE GET lab", ICAP_PIXELTYPE, MSG_GET, kNoInput,
         [](CJob& j) { ASSERT_TRUE(j.SetScanMode(job_ids::kModeLab)); }, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 3, 5}, 2, 2), nullptr},
        {"PIXELTYPE GET cmyk variant", ICAP_PIXELTYPE, MSG_GET, kNoInput,
         [](CJob& j) {
             // The file format is set first, and the mode has to be accepted after it. The pixel
             // type is still reported at index 2, the same as for a plain RGB job.
             j.SetFileFormat(1, 0);
             ASSERT_TRUE(j.SetScanMode(job_ids::kModeColorToCmykBw));
         },
         OK, kFound, enumeration(TWTY_UINT16, {0, 1, 2, 3, 5}, 2, 2), nullptr},
        {"PIXELTYPE GETDEFAULT grey", ICAP_PIXELTYPE, MSG_GETDEFAULT, kNoInput, grey, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 3, 5}, 2, 2), nullptr},
        {"PIXELTYPE GETCURRENT line art", ICAP_PIXELTYPE, MSG_GETCURRENT, kNoInput, line_art, OK, kFound,
         u16(0), nullptr},
        {"PIXELTYPE SET bw", ICAP_PIXELTYPE, MSG_SET, one_in(TWTY_UINT16, TWPT_BW), nullptr, OK, kFound,
         kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // Setting a pixel type changes the job's scan mode; there is no separate pixel type
             // to keep in step with it.
             EXPECT_EQ(j.GetScanMode(), job_ids::kModeLineArt);
         }},
        {"PIXELTYPE SET palette by enumeration", ICAP_PIXELTYPE, MSG_SET, enum_in(TWTY_UINT16, TWPT_PALETTE),
         nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The asked value sits at index 1 of the container, so this mode shows that the
             // current item was used and not one of its neighbours.
             EXPECT_EQ(j.GetScanMode(), job_ids::kMode256Colors);
         }},
        {"PIXELTYPE SET cmy", ICAP_PIXELTYPE, MSG_SET, one_in(TWTY_UINT16, TWPT_CMY), nullptr, FAIL, BADCAP,
         kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetScanMode(), job_ids::kModeRgb); }},
        {"PIXELTYPE SET range", ICAP_PIXELTYPE, MSG_SET, range_in(1), nullptr, FAIL, BADCAP, kNone, nullptr},
        {"PIXELTYPE RESET", ICAP_PIXELTYPE, MSG_RESET, kNoInput, grey, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetScanMode(), job_ids::kModeRgb); }},

        // ICAP_UNITS: inches only.
        {"UNITS GET", ICAP_UNITS, MSG_GET, kNoInput, nullptr, OK, kFound, u16(0), nullptr},
        {"UNITS GETCURRENT", ICAP_UNITS, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, u16(0), nullptr},
        {"UNITS GETDEFAULT", ICAP_UNITS, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound, u16(0), nullptr},
        {"UNITS SET 0", ICAP_UNITS, MSG_SET, one_in(TWTY_UINT16, 0), nullptr, OK, kFound, kNone, nullptr},
        {"UNITS SET pixels", ICAP_UNITS, MSG_SET, one_in(TWTY_UINT16, TWUN_PIXELS), nullptr, FAIL, BADVALUE,
         kNone, nullptr},
        {"UNITS SET range", ICAP_UNITS, MSG_SET, range_in(0), nullptr, FAIL, kFound, kNone, nullptr},
        {"UNITS RESET", ICAP_UNITS, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone, nullptr},

        // ICAP_XFERMECH: the mechanism set is kept and read back; native by default.
        {"XFERMECH GET", ICAP_XFERMECH, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2}, 0, 0), nullptr},
        {"XFERMECH GETCURRENT", ICAP_XFERMECH, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         u16(TWSX_NATIVE), nullptr},
        {"XFERMECH GETDEFAULT", ICAP_XFERMECH, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         u16(TWSX_NATIVE), nullptr},
        {"XFERMECH SET file", ICAP_XFERMECH, MSG_SET, one_in(TWTY_UINT16, TWSX_FILE), nullptr, OK, kFound,
         kNone,
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_EQ(s.GetTransferMechanism(), TWSX_FILE); }},
        {"XFERMECH SET memory by enumeration", ICAP_XFERMECH, MSG_SET, enum_in(TWTY_UINT16, TWSX_MEMORY),
         nullptr, OK, kFound, kNone,
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_EQ(s.GetTransferMechanism(), TWSX_MEMORY); }},
        {"XFERMECH SET unknown", ICAP_XFERMECH, MSG_SET, one_in(TWTY_UINT16, 7), nullptr, FAIL, BADVALUE, kNone,
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_EQ(s.GetTransferMechanism(), TWSX_NATIVE); }},
        {"XFERMECH SET range", ICAP_XFERMECH, MSG_SET, range_in(1), nullptr, FAIL, BADVALUE, kNone, nullptr},
        {"XFERMECH RESET", ICAP_XFERMECH, MSG_RESET, kNoInput, nullptr, OK, kFound, u16(TWSX_NATIVE),
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_EQ(s.GetTransferMechanism(), TWSX_NATIVE); }},

        // CAP_FEEDERENABLED, CAP_FEEDERLOADED, CAP_AUTOFEED: the job's original.
        {"FEEDERENABLED GET", CAP_FEEDERENABLED, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(0), nullptr},
        {"FEEDERENABLED GETCURRENT feeder", CAP_FEEDERENABLED, MSG_GETCURRENT, kNoInput, feeder, OK, kFound,
         boolean(1), nullptr},
        {"FEEDERENABLED GETDEFAULT", CAP_FEEDERENABLED, MSG_GETDEFAULT, kNoInput, nullptr, FAIL, BADCAP,
         kNone, nullptr},
        {"FEEDERENABLED SET 1", CAP_FEEDERENABLED, MSG_SET, one_in(TWTY_BOOL, 1), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // Enabling the feeder amounts to choosing it as the job's original. The next row
             // makes the same request with InquiryByte1 cleared, where it is refused and the
             // flatbed stays.
             EXPECT_EQ(j.GetOriginal(), job_ids::kDocumentFeeder);
         }},
        {"FEEDERENABLED SET 1 feeder not ready", CAP_FEEDERENABLED, MSG_SET, one_in(TWTY_BOOL, 1),
         [](CJob&) { CScannerModel::state().capabilities.InquiryByte1 = 0; }, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetOriginal(), job_ids::kFlatbed); }},
        {"FEEDERENABLED SET 0", CAP_FEEDERENABLED, MSG_SET, one_in(TWTY_BOOL, 0), feeder, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetOriginal(), job_ids::kFlatbed); }},
        {"FEEDERENABLED RESET", CAP_FEEDERENABLED, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"FEEDERLOADED GET", CAP_FEEDERLOADED, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(0), nullptr},
        {"FEEDERLOADED GETCURRENT feeder", CAP_FEEDERLOADED, MSG_GETCURRENT, kNoInput, feeder, OK, kFound,
         boolean(1), nullptr},
        {"FEEDERLOADED SET", CAP_FEEDERLOADED, MSG_SET, one_in(TWTY_BOOL, 1), feeder, FAIL, BADCAP, kNone,
         nullptr},
        {"AUTOFEED GET feeder", CAP_AUTOFEED, MSG_GET, kNoInput, feeder, OK, kFound, boolean(1), nullptr},
        {"AUTOFEED GETCURRENT", CAP_AUTOFEED, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"AUTOFEED SET", CAP_AUTOFEED, MSG_SET, one_in(TWTY_BOOL, 1), nullptr, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetOriginal(), job_ids::kFlatbed); }},

        // CAP_SUPPORTEDCAPS and CAP_EXTENDEDCAPS.
        {"SUPPORTEDCAPS GET", CAP_SUPPORTEDCAPS, MSG_GET, kNoInput, nullptr, OK, kFound, array(caps_listed),
         nullptr},
        {"SUPPORTEDCAPS GETCURRENT", CAP_SUPPORTEDCAPS, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         array(caps_listed), nullptr},
        {"SUPPORTEDCAPS GETDEFAULT line art", CAP_SUPPORTEDCAPS, MSG_GETDEFAULT, kNoInput, line_art, OK,
         kFound,
         array({0x1005, 0x1101, 0x1118, 0x1119, 0x1116, 0x1117, 0x1111, 0x1112, 0x0103, 0x0102, 0x0101,
                0x112B, 0x0001}),
         nullptr},
        {"SUPPORTEDCAPS GET colour to grey", CAP_SUPPORTEDCAPS, MSG_GET, kNoInput,
         [](CJob& j) { ASSERT_TRUE(j.SetScanMode(job_ids::kModeColorToGrey)); }, OK, kFound,
         array({0x1005, 0x1101, 0x110A, 0x1113, 0x1108, 0x1118, 0x1119, 0x1116, 0x1117, 0x1111, 0x1112,
                0x0103, 0x0102, 0x112B, 0x0001}),
         nullptr},
        {"SUPPORTEDCAPS SET", CAP_SUPPORTEDCAPS, MSG_SET, array_in(1), nullptr, FAIL, BADCAP, kNone, nullptr},
        {"EXTENDEDCAPS GET", CAP_EXTENDEDCAPS, MSG_GET, kNoInput, nullptr, OK, kFound, array({}), nullptr},
        {"EXTENDEDCAPS GETCURRENT", CAP_EXTENDEDCAPS, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"EXTENDEDCAPS SET", CAP_EXTENDEDCAPS, MSG_SET, array_in(1), nullptr, FAIL, BADCAP, kNone, nullptr},

        // CAP_INDICATORS: the progress window's flag.
        {"INDICATORS GET", CAP_INDICATORS, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(1), nullptr},
        {"INDICATORS SET 0", CAP_INDICATORS, MSG_SET, one_in(TWTY_BOOL, 0), nullptr, OK, kFound, kNone,
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_FALSE(s.IsProgressUiEnabled()); }},
        {"INDICATORS SET 7", CAP_INDICATORS, MSG_SET, one_in(TWTY_UINT32, 7), nullptr, OK, kFound, kNone,
         [](const CJob&, const twain::CScannerSource& s) { EXPECT_EQ(s.IsProgressUiEnabled(), 1); }},
        {"INDICATORS GETCURRENT", CAP_INDICATORS, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"INDICATORS RESET", CAP_INDICATORS, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},

        // CAP_UICONTROLLABLE and CAP_DEVICEONLINE.
        {"UICONTROLLABLE GET", CAP_UICONTROLLABLE, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(1),
         nullptr},
        {"UICONTROLLABLE GETCURRENT", CAP_UICONTROLLABLE, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         boolean(1), nullptr},
        {"UICONTROLLABLE GETDEFAULT", CAP_UICONTROLLABLE, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         boolean(1), nullptr},
        {"UICONTROLLABLE SET", CAP_UICONTROLLABLE, MSG_SET, one_in(TWTY_BOOL, 0), nullptr, OK, kFound, kNone,
         nullptr},
        {"UICONTROLLABLE RESET", CAP_UICONTROLLABLE, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone,
         nullptr},
        {"DEVICEONLINE GET", CAP_DEVICEONLINE, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(1), nullptr},
        {"DEVICEONLINE GETCURRENT", CAP_DEVICEONLINE, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         boolean(1), nullptr},
        {"DEVICEONLINE GETDEFAULT", CAP_DEVICEONLINE, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         boolean(1), nullptr},
        {"DEVICEONLINE SET", CAP_DEVICEONLINE, MSG_SET, one_in(TWTY_BOOL, 0), nullptr, OK, kFound, kNone,
         nullptr},
        {"DEVICEONLINE RESET", CAP_DEVICEONLINE, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone, nullptr},

        // ICAP_BRIGHTNESS: 0..1000 for the job's -100..100.
        {"BRIGHTNESS GET", ICAP_BRIGHTNESS, MSG_GET, kNoInput, nullptr, OK, kFound,
         range(0, 1000, 5, 500, 570), nullptr},
        {"BRIGHTNESS GET darkest", ICAP_BRIGHTNESS, MSG_GET, kNoInput, [](CJob& j) { j.SetBrightness(-100); },
         OK, kFound, range(0, 1000, 5, 500, 0), nullptr},
        {"BRIGHTNESS GETCURRENT", ICAP_BRIGHTNESS, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, fix(570),
         nullptr},
        {"BRIGHTNESS GETDEFAULT", ICAP_BRIGHTNESS, MSG_GETDEFAULT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"BRIGHTNESS SET 507", ICAP_BRIGHTNESS, MSG_SET, fix_in(507), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetBrightness(), 1); }},
        {"BRIGHTNESS SET 1000", ICAP_BRIGHTNESS, MSG_SET, fix_in(1000), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetBrightness(), 100); }},
        {"BRIGHTNESS SET above range", ICAP_BRIGHTNESS, MSG_SET, fix_in(5000), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetBrightness(), 100); }},
        {"BRIGHTNESS SET integer item", ICAP_BRIGHTNESS, MSG_SET, one_in(TWTY_UINT16, 250), nullptr, OK,
         kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetBrightness(), -50); }},
        {"BRIGHTNESS SET range", ICAP_BRIGHTNESS, MSG_SET, range_in(300), nullptr, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetBrightness(), 14); }},
        {"BRIGHTNESS RESET", ICAP_BRIGHTNESS, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},

        // ICAP_FILTER: the channel of a grey or line-art scan.
        {"FILTER GET", ICAP_FILTER, MSG_GET, kNoInput, nullptr, OK, kFound, array({3, 5, 6, 7}), nullptr},
        {"FILTER SET cyan on rgb", ICAP_FILTER, MSG_SET, one_in(TWTY_UINT16, TWFT_CYAN), nullptr, FAIL,
         BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetScanMode(), job_ids::kModeRgb); }},
        {"FILTER SET cyan on grey", ICAP_FILTER, MSG_SET, one_in(TWTY_UINT16, TWFT_CYAN), grey, OK, kFound,
         kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // A filter selects the channel of its complementary colour, so cyan gives the red
             // channel. The scan has to be grey or line art already; on RGB the same request is
             // refused and the mode is kept.
             EXPECT_EQ(j.GetScanMode(), job_ids::kModeGreyRed);
         }},
        {"FILTER SET yellow on line art", ICAP_FILTER, MSG_SET, one_in(TWTY_UINT16, TWFT_YELLOW), line_art,
         OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The same rule for line art: yellow selects blue, and the scan stays line art
             // instead of turning grey.
             EXPECT_EQ(j.GetScanMode(), job_ids::kModeLineArtBlue);
         }},
        {"FILTER SET red", ICAP_FILTER, MSG_SET, one_in(TWTY_UINT16, TWFT_RED), grey, FAIL, BADCAP, kNone,
         nullptr},
        {"FILTER GETCURRENT", ICAP_FILTER, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},

        {"FLASHUSED GET", ICAP_FLASHUSED, MSG_GET, kNoInput, nullptr, OK, kFound, boolean(0), nullptr},
        {"FLASHUSED GETCURRENT", ICAP_FLASHUSED, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},

        // ICAP_GAMMA: the job's channel / 100.
        {"GAMMA GET", ICAP_GAMMA, MSG_GET, kNoInput, nullptr, OK, kFound, range(0.01, 10, 0.01, 1, 1.7),
         nullptr},
        {"GAMMA GETCURRENT grey", ICAP_GAMMA, MSG_GETCURRENT, kNoInput, grey, OK, kFound, fix(1.3), nullptr},
        {"GAMMA GETDEFAULT", ICAP_GAMMA, MSG_GETDEFAULT, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},
        {"GAMMA SET", ICAP_GAMMA, MSG_SET, fix_in(2.25), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetGamma(QChannel::kMaster), 225); }},
        {"GAMMA SET grey", ICAP_GAMMA, MSG_SET, fix_in(0.8), grey, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The gamma is stored times 100, so 0.8 becomes 80. It goes to the grey slot because
             // the scan is grey, and the master value of 170 has to stay as it was.
             EXPECT_EQ(j.GetGamma(QChannel::kGrey), 80);
             EXPECT_EQ(j.GetGamma(QChannel::kMaster), 170);
         }},
        {"GAMMA GET line art", ICAP_GAMMA, MSG_GET, kNoInput, line_art, FAIL, BADCAP, kNone, nullptr},

        // ICAP_HIGHLIGHT and ICAP_SHADOW: each held by the other.
        {"HIGHLIGHT GET", ICAP_HIGHLIGHT, MSG_GET, kNoInput, nullptr, OK, kFound, range(1, 255, 1, 255, 233),
         nullptr},
        {"HIGHLIGHT GETCURRENT grey", ICAP_HIGHLIGHT, MSG_GETCURRENT, kNoInput, grey, OK, kFound, fix(201),
         nullptr},
        {"HIGHLIGHT SET below shadow", ICAP_HIGHLIGHT, MSG_SET, fix_in(10), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The request for 10 lies below the shadow of 17, so the highlight stops at 17 and
             // the call still succeeds. ICAP_SHADOW mirrors this: a request for 250 stops at the
             // highlight of 233.
             EXPECT_EQ(j.GetHighlight(QChannel::kMaster), 17);
         }},
        {"HIGHLIGHT SET above 255", ICAP_HIGHLIGHT, MSG_SET, fix_in(300), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // Above the top of the range the value is limited to 255 and not refused.
             EXPECT_EQ(j.GetHighlight(QChannel::kMaster), 255);
         }},
        {"HIGHLIGHT SET truncated", ICAP_HIGHLIGHT, MSG_SET, fix_in(199.9), grey, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The fraction is dropped, not rounded: 199.9 is stored as 199. The master slot keeps
             // 233 because the scan is grey.
             EXPECT_EQ(j.GetHighlight(QChannel::kGrey), 199);
             EXPECT_EQ(j.GetHighlight(QChannel::kMaster), 233);
         }},
        {"HIGHLIGHT GET line art", ICAP_HIGHLIGHT, MSG_GET, kNoInput, line_art, FAIL, BADCAP, kNone, nullptr},
        {"HIGHLIGHT RESET", ICAP_HIGHLIGHT, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone, nullptr},
        {"SHADOW GET", ICAP_SHADOW, MSG_GET, kNoInput, nullptr, OK, kFound, range(0, 254, 1, 0, 17), nullptr},
        {"SHADOW GETCURRENT", ICAP_SHADOW, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, fix(17), nullptr},
        {"SHADOW SET negative", ICAP_SHADOW, MSG_SET, fix_in(-4), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetShadow(QChannel::kMaster), 0); }},
        {"SHADOW SET above highlight", ICAP_SHADOW, MSG_SET, fix_in(250), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetShadow(QChannel::kMaster), 233); }},
        {"SHADOW SET grey", ICAP_SHADOW, MSG_SET, fix_in(30), grey, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // 30 is above the grey shadow of 23 and below the grey highlight of 201, so it is
             // stored as given. The master shadow of 17 shows that only the grey slot was written.
             EXPECT_EQ(j.GetShadow(QChannel::kGrey), 30);
             EXPECT_EQ(j.GetShadow(QChannel::kMaster), 17);
         }},
        {"SHADOW SET line art", ICAP_SHADOW, MSG_SET, fix_in(30), line_art, FAIL, BADCAP, kNone, nullptr},

        // ICAP_IMAGEFILEFORMAT: BMP files only.
        {"IMAGEFILEFORMAT GET", ICAP_IMAGEFILEFORMAT, MSG_GET, kNoInput, nullptr, OK, kFound, u16(TWFF_BMP),
         nullptr},
        {"IMAGEFILEFORMAT GETCURRENT", ICAP_IMAGEFILEFORMAT, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         u16(TWFF_BMP), nullptr},
        {"IMAGEFILEFORMAT GETDEFAULT", ICAP_IMAGEFILEFORMAT, MSG_GETDEFAULT, kNoInput, nullptr, FAIL, BADCAP,
         kNone, nullptr},
        {"IMAGEFILEFORMAT SET bmp", ICAP_IMAGEFILEFORMAT, MSG_SET, one_in(TWTY_UINT16, TWFF_BMP), nullptr, OK,
         kFound, kNone, nullptr},
        {"IMAGEFILEFORMAT SET tiff", ICAP_IMAGEFILEFORMAT, MSG_SET, one_in(TWTY_UINT16, TWFF_TIFF), nullptr,
         FAIL, BADVALUE, kNone, nullptr},
        {"IMAGEFILEFORMAT SET enum", ICAP_IMAGEFILEFORMAT, MSG_SET, enum_in(TWTY_UINT16, TWFF_BMP), nullptr,
         FAIL, kFound, kNone, nullptr},
        {"IMAGEFILEFORMAT RESET", ICAP_IMAGEFILEFORMAT, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},

        // ICAP_LIGHTSOURCE: the channel, named as a light.
        {"LIGHTSOURCE GET rgb", ICAP_LIGHTSOURCE, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 4}, 3, 3), nullptr},
        {"LIGHTSOURCE GET green", ICAP_LIGHTSOURCE, MSG_GET, kNoInput,
         [](CJob& j) { ASSERT_TRUE(j.SetScanMode(6249)); }, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1, 2, 4}, 1, 3), nullptr},
        {"LIGHTSOURCE SET red on grey", ICAP_LIGHTSOURCE, MSG_SET, one_in(TWTY_UINT16, TWLS_RED), grey, OK,
         kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // A light source names the channel directly, so red gives red, unlike ICAP_FILTER,
             // where cyan is what selects it.
             EXPECT_EQ(j.GetScanMode(), job_ids::kModeGreyRed);
         }},
        {"LIGHTSOURCE SET white on red line art", ICAP_LIGHTSOURCE, MSG_SET, one_in(TWTY_UINT16, TWLS_WHITE),
         [](CJob& j) { ASSERT_TRUE(j.SetScanMode(job_ids::kModeLineArtRed)); }, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // White takes the channel choice away again and leaves the scan as plain line art.
             EXPECT_EQ(j.GetScanMode(), job_ids::kModeLineArt);
         }},
        {"LIGHTSOURCE SET red on rgb", ICAP_LIGHTSOURCE, MSG_SET, one_in(TWTY_UINT16, TWLS_RED), nullptr,
         FAIL, BADCAP, kNone, nullptr},
        {"LIGHTSOURCE SET ultraviolet", ICAP_LIGHTSOURCE, MSG_SET, one_in(TWTY_UINT16, TWLS_UV), grey, FAIL,
         BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetScanMode(), job_ids::kModeGrey); }},
        {"LIGHTSOURCE GETCURRENT", ICAP_LIGHTSOURCE, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},

        // The scanner's own sizes.
        {"PHYSICALWIDTH GET", ICAP_PHYSICALWIDTH, MSG_GET, kNoInput, nullptr, OK, kFound, fix(width),
         nullptr},
        {"PHYSICALWIDTH GETCURRENT", ICAP_PHYSICALWIDTH, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         fix(width), nullptr},
        {"PHYSICALWIDTH GETDEFAULT", ICAP_PHYSICALWIDTH, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         fix(width), nullptr},
        {"PHYSICALWIDTH SET", ICAP_PHYSICALWIDTH, MSG_SET, fix_in(4), nullptr, FAIL, BADCAP, kNone, nullptr},
        {"PHYSICALHEIGHT GET", ICAP_PHYSICALHEIGHT, MSG_GET, kNoInput, nullptr, OK, kFound, fix(height),
         nullptr},
        {"PHYSICALHEIGHT GETDEFAULT", ICAP_PHYSICALHEIGHT, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         fix(height), nullptr},
        {"PHYSICALHEIGHT RESET", ICAP_PHYSICALHEIGHT, MSG_RESET, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"XNATIVERESOLUTION GET", ICAP_XNATIVERESOLUTION, MSG_GET, kNoInput, nullptr, OK, kFound, fix(1200),
         nullptr},
        {"XNATIVERESOLUTION GETDEFAULT", ICAP_XNATIVERESOLUTION, MSG_GETDEFAULT, kNoInput, nullptr, OK,
         kFound, fix(1200), nullptr},
        {"YNATIVERESOLUTION GETCURRENT", ICAP_YNATIVERESOLUTION, MSG_GETCURRENT, kNoInput, nullptr, OK,
         kFound, fix(2400), nullptr},
        {"YNATIVERESOLUTION SET", ICAP_YNATIVERESOLUTION, MSG_SET, fix_in(600), nullptr, FAIL, BADCAP, kNone,
         nullptr},

        // ICAP_XRESOLUTION, ICAP_YRESOLUTION: one resolution for both axes.
        {"XRESOLUTION GET", ICAP_XRESOLUTION, MSG_GET, kNoInput, nullptr, OK, kFound,
         range(10, 4800, 1, 300, 450), nullptr},
        {"XRESOLUTION GETCURRENT", ICAP_XRESOLUTION, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, fix(450),
         nullptr},
        {"XRESOLUTION GETDEFAULT", ICAP_XRESOLUTION, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound, fix(300),
         nullptr},
        {"XRESOLUTION SET", ICAP_XRESOLUTION, MSG_SET, fix_in(600.7), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // 600.7 is cut to 600.
             EXPECT_EQ(j.GetResolutionDpi(), 600);
             // A resolution set by a host is kept as the custom one, not matched to a listed
             // entry.
             EXPECT_EQ(j.GetResolutionId(), job_ids::kResolutionCustom1);
         }},
        {"XRESOLUTION SET zero", ICAP_XRESOLUTION, MSG_SET, fix_in(0), nullptr, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetResolutionDpi(), 450); }},
        {"XRESOLUTION SET enum", ICAP_XRESOLUTION, MSG_SET, enum_in(TWTY_FIX32, 150), nullptr, OK, kFound,
         kNone, [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetResolutionDpi(), 150); }},
        {"XRESOLUTION RESET", ICAP_XRESOLUTION, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetResolutionDpi(), 300); }},
        {"YRESOLUTION GET", ICAP_YRESOLUTION, MSG_GET, kNoInput, nullptr, OK, kFound,
         range(10, 9600, 1, 300, 450), nullptr},
        {"YRESOLUTION GETDEFAULT", ICAP_YRESOLUTION, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound, fix(300),
         nullptr},
        {"YRESOLUTION SET", ICAP_YRESOLUTION, MSG_SET, fix_in(720), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetResolutionDpi(), 720); }},
        {"YRESOLUTION RESET", ICAP_YRESOLUTION, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetResolutionDpi(), 300); }},

        // ICAP_BITORDER and ICAP_PLANARCHUNKY: fixed.
        {"BITORDER GET", ICAP_BITORDER, MSG_GET, kNoInput, nullptr, OK, kFound, u16(TWBO_MSBFIRST), nullptr},
        {"BITORDER GETCURRENT", ICAP_BITORDER, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         u16(TWBO_MSBFIRST), nullptr},
        {"BITORDER GETDEFAULT", ICAP_BITORDER, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         u16(TWBO_MSBFIRST), nullptr},
        {"BITORDER SET msb", ICAP_BITORDER, MSG_SET, one_in(TWTY_UINT16, 1), nullptr, OK, kFound, kNone,
         nullptr},
        {"BITORDER SET lsb", ICAP_BITORDER, MSG_SET, one_in(TWTY_UINT16, 0), nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"BITORDER RESET", ICAP_BITORDER, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone, nullptr},
        {"PLANARCHUNKY GET", ICAP_PLANARCHUNKY, MSG_GET, kNoInput, nullptr, OK, kFound, u16(TWPC_CHUNKY),
         nullptr},
        {"PLANARCHUNKY GETCURRENT", ICAP_PLANARCHUNKY, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound,
         u16(TWPC_CHUNKY), nullptr},
        {"PLANARCHUNKY GETDEFAULT", ICAP_PLANARCHUNKY, MSG_GETDEFAULT, kNoInput, nullptr, OK, kFound,
         u16(TWPC_CHUNKY), nullptr},
        {"PLANARCHUNKY SET chunky", ICAP_PLANARCHUNKY, MSG_SET, one_in(TWTY_UINT16, 0), nullptr, OK, kFound,
         kNone, nullptr},
        {"PLANARCHUNKY SET planar", ICAP_PLANARCHUNKY, MSG_SET, one_in(TWTY_UINT16, 1), nullptr, FAIL, BADCAP,
         kNone, nullptr},
        {"PLANARCHUNKY RESET", ICAP_PLANARCHUNKY, MSG_RESET, kNoInput, nullptr, OK, kFound, kNone, nullptr},

        // ICAP_LIGHTPATH: the original's light.
        {"LIGHTPATH GET", ICAP_LIGHTPATH, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1}, 0, 0), nullptr},
        {"LIGHTPATH GETCURRENT film", ICAP_LIGHTPATH, MSG_GETCURRENT, kNoInput,
         [](CJob& j) { j.SetOriginal(job_ids::kNegativeDefault); }, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1}, 1, 0),
         [](const CJob& j, const twain::CScannerSource&) {
             // Asking for the light path must not change the original. Film reads as transmissive,
             // index 1, and stays the negative type that was chosen.
             EXPECT_EQ(j.GetOriginal(), job_ids::kNegativeDefault);
         }},
        {"LIGHTPATH GETDEFAULT feeder", ICAP_LIGHTPATH, MSG_GETDEFAULT, kNoInput, feeder, OK, kFound,
         enumeration(TWTY_UINT16, {0, 1}, 0, 0),
         [](const CJob& j, const twain::CScannerSource&) {
             // The feeder counts as reflective, index 0, and asking for the default must not put
             // the job back on the flatbed.
             EXPECT_EQ(j.GetOriginal(), job_ids::kDocumentFeeder);
         }},
        {"LIGHTPATH GET no transparency unit", ICAP_LIGHTPATH, MSG_GET, kNoInput,
         [](CJob&) { CScannerModel::state().capabilities.InquiryByte96 = 0x80; }, OK, kFound,
         enumeration(TWTY_UINT16, {0}, 0, 0), nullptr},
        {"LIGHTPATH SET transmissive", ICAP_LIGHTPATH, MSG_SET, one_in(TWTY_UINT16, 1), nullptr, OK, kFound,
         kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // Coming from the flatbed, transmissive light selects positive transparency. The next
             // row clears the byte that reports the unit, and the same request is then refused
             // with the flatbed kept.
             EXPECT_EQ(j.GetOriginal(), job_ids::kTransparencyPositive);
         }},
        {"LIGHTPATH SET transmissive without unit", ICAP_LIGHTPATH, MSG_SET, one_in(TWTY_UINT16, 1),
         [](CJob&) { CScannerModel::state().capabilities.InquiryByte96 = 0; }, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetOriginal(), job_ids::kFlatbed); }},
        {"LIGHTPATH SET 2", ICAP_LIGHTPATH, MSG_SET, one_in(TWTY_UINT16, 2), nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"LIGHTPATH RESET", ICAP_LIGHTPATH, MSG_RESET, kNoInput,
         [](CJob& j) { j.SetOriginal(job_ids::kTransparencyPositive); }, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetOriginal(), job_ids::kFlatbed); }},

        // ICAP_PIXELFLAVOR: stored inverted in the job.
        {"PIXELFLAVOR GET", ICAP_PIXELFLAVOR, MSG_GET, kNoInput, nullptr, OK, kFound, u16(TWPF_CHOCOLATE),
         nullptr},
        {"PIXELFLAVOR GETCURRENT vanilla", ICAP_PIXELFLAVOR, MSG_GETCURRENT, kNoInput,
         [](CJob& j) { j.SetPixelFlavor(0); }, OK, kFound, u16(TWPF_VANILLA), nullptr},
        {"PIXELFLAVOR GETDEFAULT", ICAP_PIXELFLAVOR, MSG_GETDEFAULT, kNoInput,
         [](CJob& j) { j.SetPixelFlavor(0); }, OK, kFound, u16(TWPF_CHOCOLATE), nullptr},
        {"PIXELFLAVOR SET vanilla", ICAP_PIXELFLAVOR, MSG_SET, one_in(TWTY_UINT16, TWPF_VANILLA), nullptr, OK,
         kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetPixelFlavor(), 0); }},
        {"PIXELFLAVOR RESET", ICAP_PIXELFLAVOR, MSG_RESET, kNoInput, [](CJob& j) { j.SetPixelFlavor(0); }, OK,
         kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetPixelFlavor(), 1); }},

        // ICAP_ROTATION: quarter turns only.
        {"ROTATION GET", ICAP_ROTATION, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_FIX32, {0, 90, 180, 270}, 0, 0), nullptr},
        {"ROTATION GET half turn", ICAP_ROTATION, MSG_GET, kNoInput,
         [](CJob& j) { j.UpdateFlipRotate(6873); }, OK, kFound,
         enumeration(TWTY_FIX32, {0, 90, 180, 270}, 2, 0), nullptr},
        {"ROTATION GET mirrored", ICAP_ROTATION, MSG_GET, kNoInput, [](CJob& j) { j.UpdateFlipRotate(6875); },
         FAIL, BADCAP, kNone, nullptr},
        {"ROTATION SET 270", ICAP_ROTATION, MSG_SET, fix_in(270), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetFlipRotateId(), 6874); }},
        {"ROTATION SET 45", ICAP_ROTATION, MSG_SET, fix_in(45), nullptr, FAIL, BADCAP, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetFlipRotateId(), 6871); }},
        {"ROTATION GETCURRENT", ICAP_ROTATION, MSG_GETCURRENT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},

        // ICAP_XSCALING, ICAP_YSCALING: the output size against the frame.
        {"XSCALING GET", ICAP_XSCALING, MSG_GET, kNoInput, nullptr, OK, kFound, range(0.01, 10, 0.01, 1, 1),
         nullptr},
        {"XSCALING GETCURRENT inches", ICAP_XSCALING, MSG_GETCURRENT, kNoInput,
         [](CJob& j) { j.SetScale(CScaleInfo().SetUnit(0).SetWidth(2.5f).SetHeight(3.0f)); }, OK, kFound,
         fix(0.5), nullptr},
        {"XSCALING SET inactive", ICAP_XSCALING, MSG_SET, fix_in(1.5), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The base job has no active scaling, so setting one axis turns it on as a
             // percentage: 1.5 becomes 150, and the other axis starts at 100, its natural size.
             EXPECT_EQ(j.GetScaleInfo().GetUnit(), CScaleInfo::kUnitPercent);
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetWidth(), 150.0f);
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetHeight(), 100.0f);
         }},
        {"XSCALING SET inches", ICAP_XSCALING, MSG_SET, fix_in(2.0),
         [](CJob& j) { j.SetScale(CScaleInfo().SetUnit(0).SetWidth(2.5f).SetHeight(3.0f)); }, OK, kFound,
         kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The job held an output size of 2.5 x 3 inches for a 5 x 6 inch frame. Setting X to
             // 2.0 switches the unit to percent with width 200, and the height is carried over as
             // 3 / 6 = 50 percent, so its proportion is not lost.
             EXPECT_EQ(j.GetScaleInfo().GetUnit(), CScaleInfo::kUnitPercent);
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetWidth(), 200.0f);
             EXPECT_NEAR(j.GetScaleInfo().GetHeight(), 50.0f, 1e-3);
         }},
        {"XSCALING GETDEFAULT", ICAP_XSCALING, MSG_GETDEFAULT, kNoInput, nullptr, FAIL, BADCAP, kNone,
         nullptr},
        {"YSCALING GET percent", ICAP_YSCALING, MSG_GET, kNoInput,
         [](CJob& j) { j.SetScale(CScaleInfo().SetWidth(80.0f).SetHeight(120.0f)); }, OK, kFound,
         range(0.01, 10, 0.01, 1, 1.2), nullptr},
        {"YSCALING SET percent", ICAP_YSCALING, MSG_SET, fix_in(0.5),
         [](CJob& j) { j.SetScale(CScaleInfo().SetWidth(80.0f).SetHeight(120.0f)); }, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // The scale is already a percentage, so only the height changes, from 120 to 50, and
             // the width stays at 80.
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetWidth(), 80.0f);
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetHeight(), 50.0f);
         }},
        {"YSCALING SET inactive", ICAP_YSCALING, MSG_SET, fix_in(3), nullptr, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) {
             // With no active scale the untouched axis becomes 100 percent, the same as in the X
             // case.
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetWidth(), 100.0f);
             EXPECT_FLOAT_EQ(j.GetScaleInfo().GetHeight(), 300.0f);
         }},

        // ICAP_BITDEPTH: refusals are bad values.
        {"BITDEPTH GET", ICAP_BITDEPTH, MSG_GET, kNoInput, nullptr, OK, kFound,
         enumeration(TWTY_UINT16, {1, 8, 16}, 1, 1), nullptr},
        {"BITDEPTH GET more bits", ICAP_BITDEPTH, MSG_GET, kNoInput, [](CJob& j) { j.SetMoreBits(1); }, OK,
         kFound, enumeration(TWTY_UINT16, {1, 8, 16}, 2, 1), nullptr},
        {"BITDEPTH GET line art", ICAP_BITDEPTH, MSG_GET, kNoInput, line_art, OK, kFound,
         enumeration(TWTY_UINT16, {1, 8, 16}, 0, 1), nullptr},
        {"BITDEPTH GET 8-bit scanner", ICAP_BITDEPTH, MSG_GET, kNoInput,
         [](CJob& j) {
             // The job asks for more bits but the scanner has none to give. The list shrinks to 1
             // and 8, and the current index has to fall back to 1, since index 2 would point past
             // its end.
             CScannerModel::state().capabilities.InquiryByte104 = 0;
             j.SetMoreBits(1);
         },
         OK, kFound, enumeration(TWTY_UINT16, {1, 8}, 1, 1), nullptr},
        {"BITDEPTH GETCURRENT", ICAP_BITDEPTH, MSG_GETCURRENT, kNoInput, nullptr, OK, kFound, u16(8),
         nullptr},
        {"BITDEPTH GETDEFAULT", ICAP_BITDEPTH, MSG_GETDEFAULT, kNoInput, line_art, OK, kFound, u16(8),
         nullptr},
        {"BITDEPTH SET 16", ICAP_BITDEPTH, MSG_SET, one_in(TWTY_UINT16, 16), grey, OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetMoreBits(), 1); }},
        {"BITDEPTH SET 8", ICAP_BITDEPTH, MSG_SET, one_in(TWTY_UINT16, 8), [](CJob& j) { j.SetMoreBits(1); },
         OK, kFound, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetMoreBits(), 0); }},
        {"BITDEPTH SET 1 on rgb", ICAP_BITDEPTH, MSG_SET, one_in(TWTY_UINT16, 1), nullptr, FAIL, BADVALUE,
         kNone, nullptr},
        {"BITDEPTH SET 16 on palette", ICAP_BITDEPTH, MSG_SET, one_in(TWTY_UINT16, 16),
         [](CJob& j) { ASSERT_TRUE(j.SetScanMode(job_ids::kMode256Colors)); }, FAIL, BADVALUE, kNone,
         [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetMoreBits(), 0); }},
        {"BITDEPTH SET range", ICAP_BITDEPTH, MSG_SET, range_in(8), nullptr, FAIL, BADVALUE, kNone, nullptr},
        {"BITDEPTH RESET", ICAP_BITDEPTH, MSG_RESET, kNoInput, [](CJob& j) { j.SetMoreBits(1); }, OK, kFound,
         kNone, [](const CJob& j, const twain::CScannerSource&) { EXPECT_EQ(j.GetMoreBits(), 0); }},
        {"BITDEPTH RESET line art", ICAP_BITDEPTH, MSG_RESET, kNoInput, line_art, FAIL, BADCAP, kNone,
         nullptr},

        {"BITDEPTHREDUCTION GET", ICAP_BITDEPTHREDUCTION, MSG_GET, kNoInput, nullptr, OK, kFound,
         u16(TWBR_THRESHOLD), nullptr},
        {"BITDEPTHREDUCTION GETCURRENT", ICAP_BITDEPTHREDUCTION, MSG_GETCURRENT, kNoInput, nullptr, FAIL,
         BADCAP, kNone, nullptr},
    };
}

// Capabilities the source does not negotiate, whatever the message.
const TW_UINT16 kRefusedCaps[] = {
    CAP_AUTHOR,
    CAP_CAPTION,
    CAP_TIMEDATE,
    CAP_CLEARPAGE,
    CAP_FEEDPAGE,
    CAP_REWINDPAGE,
    ICAP_AUTOBRIGHT,
    ICAP_CONTRAST,
    ICAP_CUSTHALFTONE,
    ICAP_EXPOSURETIME,
    ICAP_HALFTONES,
    ICAP_LAMPSTATE,
    ICAP_ORIENTATION,
    ICAP_FRAMES,
    ICAP_MAXFRAMES,
    ICAP_TILES,
    ICAP_CCITTKFACTOR,
    ICAP_SUPPORTEDSIZES,
    ICAP_BITORDERCODES,
    ICAP_PIXELFLAVORCODES,
    ICAP_JPEGPIXELTYPE,
    ICAP_TIMEFILL,
    ICAP_THRESHOLD,
    CAP_DUPLEX,
    0x0000,
    0x8001,
};

// Capabilities the source does negotiate.
const TW_UINT16 kAnsweredCaps[] = {
    CAP_XFERCOUNT,
    ICAP_COMPRESSION,
    ICAP_PIXELTYPE,
    ICAP_UNITS,
    ICAP_XFERMECH,
    CAP_FEEDERENABLED,
    CAP_FEEDERLOADED,
    CAP_SUPPORTEDCAPS,
    CAP_EXTENDEDCAPS,
    CAP_AUTOFEED,
    CAP_INDICATORS,
    CAP_UICONTROLLABLE,
    CAP_DEVICEONLINE,
    ICAP_BRIGHTNESS,
    ICAP_FILTER,
    ICAP_FLASHUSED,
    ICAP_GAMMA,
    ICAP_HIGHLIGHT,
    ICAP_IMAGEFILEFORMAT,
    ICAP_LIGHTSOURCE,
    ICAP_PHYSICALWIDTH,
    ICAP_PHYSICALHEIGHT,
    ICAP_SHADOW,
    ICAP_XNATIVERESOLUTION,
    ICAP_YNATIVERESOLUTION,
    ICAP_XRESOLUTION,
    ICAP_YRESOLUTION,
    ICAP_BITORDER,
    ICAP_LIGHTPATH,
    ICAP_PIXELFLAVOR,
    ICAP_PLANARCHUNKY,
    ICAP_ROTATION,
    ICAP_XSCALING,
    ICAP_YSCALING,
    ICAP_BITDEPTH,
    ICAP_BITDEPTHREDUCTION,
};

// Gives the tests a host's view of the source. The usual order is OpenSource, then base_model and
// base_job, then Negotiate, and Release once the answer has been decoded. Negotiate allocates the
// host's block and the source may allocate another, and Release takes care of both.
class CapabilityNegotiation : public SourceFixture {
protected:
    // The fakes have to be registered before the source is loaded and opened. The job exists only
    // after a successful open, which the last check confirms.
    void OpenSource() {
        RegisterFakes();
        Load();
        ASSERT_EQ(Open(), TWRC_SUCCESS);
        ASSERT_NE(Job(), nullptr);
    }

    // Null when there is no control window, as before the source is opened. The job is looked up
    // on each call and not kept, so the tests see the current one.
    CJob* Job() { return GetControlWindow() != nullptr ? GetControlWindow()->GetCurrentJob() : nullptr; }

    // Leaves TWCC_SEQERROR as the source's condition: MSG_DISABLEDS while the
    // source is only open.
    void PlantCondition() {
        // Has to be repeated before each case, because reading the condition clears it.
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    }

    // Keeps the host's own handle beside the capability record, since the source may overwrite
    // hContainer with its answer. Comparing the two tells an answer from an untouched input.
    struct Result {
        TW_UINT16 rc;
        TW_CAPABILITY capability;
        HGLOBAL input;
    };

    Result Negotiate(TW_UINT16 cap, TW_UINT16 msg, const Input& input = {}) {
        // Zeroes the record, so hContainer is null when no input is sent.
        Result result{};
        result.capability.Cap = cap;
        result.input = make_input(input, result.capability);
        result.rc = Call(DG_CONTROL, DAT_CAPABILITY, msg, &result.capability);
        return result;
    }

    // The host's side of the bargain: it frees what it got and what it gave.
    void Release(Result& result) {
        // After a SET, hContainer is normally still the host's own block; the comparison keeps it
        // from being freed twice. A different handle is the source's answer, which now belongs to
        // the host.
        if (result.capability.hContainer != nullptr && result.capability.hContainer != result.input) {
            EXPECT_EQ(platform::GlobalFree(result.capability.hContainer), nullptr);
        }
        // Runs even when an answer replaced the handle, because the source does not take over the
        // host's block.
        if (result.input != nullptr) {
            EXPECT_EQ(platform::GlobalFree(result.input), nullptr);
        }
    }
};

TEST_F(CapabilityNegotiation, EveryCapabilityWithEveryMessageItHandles) {
    OpenSource();
    // The cases share one open source, so each turn rebuilds the model, the job and the source's
    // own settings. Rows can then be added or reordered without affecting one another.
    for (const CapCase& c : cases()) {
        SCOPED_TRACE(c.name);
        base_model();
        base_job(*Job());
        // The progress flag and the transfer mechanism belong to the source and not to the job, so
        // base_job does not reset them.
        Source().SetProgressUiEnabled(1);
        Source().SetTransferMechanism(twain::CTwainSource::kDefaultTransferMechanism);
        if (c.prepare != nullptr)
            c.prepare(*Job());
        // Planted last, right before the call, so the condition read afterwards reflects this
        // negotiation alone.
        PlantCondition();
        // Counted before Negotiate allocates the input. Once Release has freed the input and any
        // answer, the count must be the same; a higher one means a leaked block and a lower one a
        // block that was not the source's to free.
        const size_t live_before = platform::global_live_count();

        Result result = Negotiate(c.cap, c.msg, c.input);
        EXPECT_EQ(result.rc, c.rc);
        // A container counts as an answer only if it differs from the one sent, since a SET leaves
        // the host's handle in the same field.
        const bool answered =
            result.capability.hContainer != nullptr && result.capability.hContainer != result.input;
        if (c.answer.con_type != 0) {
            // Fatal, because there would be nothing to decode in the lines below.
            ASSERT_TRUE(answered);
            EXPECT_EQ(result.capability.ConType, c.answer.con_type);
            expect_answer(c.answer, decode(result.capability.hContainer, result.capability.ConType));
        } else {
            // Nothing handed back: a SET or RESET leaves the host's container
            // where it was, a failed get leaves none.
            EXPECT_FALSE(answered);
        }
        Release(result);
        EXPECT_EQ(platform::global_live_count(), live_before) << "the source kept or lost a block";
        // Read after the answer has been checked and before the job is. The read clears the
        // condition, so it can be done only once for each case.
        EXPECT_EQ(Condition(), c.cc);
        if (c.check != nullptr)
            c.check(*Job(), Source());
    }
}

// A host that sets the mechanism and reads it back does the transfer it
// chose: GET and GETCURRENT follow every SET, RESET returns to the default.
TEST_F(CapabilityNegotiation, TheTransferMechanismSetIsTheOneReadBack) {
    OpenSource();
    // The steps run in order on one source with no reset between them, so each starts from the
    // mechanism the previous one left. Native is set in the second step, after file, to show that
    // it can be chosen and not just fallen back to.
    struct Step {
        TW_UINT16 msg;
        TW_UINT16 value;         // SET only
        TW_UINT16 then_current;  // what GET and GETCURRENT report afterwards
    };
    const Step steps[] = {
        {MSG_SET, TWSX_FILE, TWSX_FILE},
        {MSG_SET, TWSX_NATIVE, TWSX_NATIVE},
        {MSG_SET, TWSX_MEMORY, TWSX_MEMORY},
        {MSG_RESET, 0, TWSX_NATIVE},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "msg " << step.msg << " value " << step.value);
        // Only a SET carries a container; RESET goes out with none.
        Result changed = Negotiate(ICAP_XFERMECH, step.msg,
                                   step.msg == MSG_SET ? one_in(TWTY_UINT16, step.value) : Input{});
        EXPECT_EQ(changed.rc, TWRC_SUCCESS);
        // Frees the host's container after a SET. After a RESET it frees the source's answer, as
        // this capability hands back its value then.
        Release(changed);
        Result listed = Negotiate(ICAP_XFERMECH, MSG_GET);
        ASSERT_EQ(listed.rc, TWRC_SUCCESS);
        // The list is native, file, memory: each mechanism's value is its index.
        expect_answer(enumeration(TWTY_UINT16, {0, 1, 2}, step.then_current, 0),
                      decode(listed.capability.hContainer, listed.capability.ConType));
        Release(listed);
        Result current = Negotiate(ICAP_XFERMECH, MSG_GETCURRENT);
        ASSERT_EQ(current.rc, TWRC_SUCCESS);
        expect_answer(u16(step.then_current), decode(current.capability.hContainer, current.capability.ConType));
        Release(current);
        // The default has to stay native whatever has been set, so that a host can still tell it
        // from the current choice.
        Result fallback = Negotiate(ICAP_XFERMECH, MSG_GETDEFAULT);
        ASSERT_EQ(fallback.rc, TWRC_SUCCESS);
        expect_answer(u16(TWSX_NATIVE), decode(fallback.capability.hContainer, fallback.capability.ConType));
        Release(fallback);
    }
}

// A refused capability and a refused message explain themselves; neither
// hands the host a container.
TEST_F(CapabilityNegotiation, UnknownCapabilitiesAndUnhandledMessagesAreBadCap) {
    OpenSource();
    base_model();
    base_job(*Job());
    // The messages tried on a capability the source does not know; each must fail in the same way,
    // including the ones that normally only ask.
    const TW_UINT16 all_messages[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT,
                                      MSG_SET, MSG_RESET,      MSG_QUERYSUPPORT};
    for (TW_UINT16 cap : kRefusedCaps) {
        for (TW_UINT16 msg : all_messages) {
            SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << cap << " msg " << msg);
            // A container is sent even with GET messages, to show that a refusal leaves the host's
            // handle in place instead of replacing or clearing it.
            Result result = Negotiate(cap, msg, one_in(TWTY_UINT16, 1));
            EXPECT_EQ(result.rc, TWRC_FAILURE);
            EXPECT_EQ(TW_HANDLE{result.capability.hContainer}, result.input);
            Release(result);
            // Reading the condition clears it, so each refusal in the loop has to set its own.
            EXPECT_EQ(Condition(), TWCC_BADCAP);
        }
    }
    for (TW_UINT16 cap : kAnsweredCaps) {
        // No capability answers these three messages, although it handles others. No container is
        // sent this time, so the field has to stay null.
        for (TW_UINT16 msg : {MSG_QUERYSUPPORT, MSG_GETFIRST, MSG_GETNEXT}) {
            SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << cap << " msg " << msg);
            Result result = Negotiate(cap, msg);
            EXPECT_EQ(result.rc, TWRC_FAILURE);
            EXPECT_EQ(TW_HANDLE{result.capability.hContainer}, nullptr);
            Release(result);
            EXPECT_EQ(Condition(), TWCC_BADCAP);
        }
    }
}

// A host that asks for the status after a successful negotiation reads no
// error, in every state the source can be in.
TEST_F(CapabilityNegotiation, StatusAfterSuccessReadsNoError) {
    OpenSource();
    base_model();
    base_job(*Job());
    // No condition is planted in this test; it starts clean, so a stray code set by a successful
    // call would show.
    ASSERT_EQ(Condition(), TWCC_SUCCESS);
    // The sample covers different kinds of answer: a range, enumerations, an array and a single
    // boolean.
    for (TW_UINT16 cap :
         {ICAP_XRESOLUTION, ICAP_PIXELTYPE, CAP_SUPPORTEDCAPS, ICAP_BITDEPTH, CAP_INDICATORS}) {
        SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << cap);
        Result result = Negotiate(cap, MSG_GET);
        EXPECT_EQ(result.rc, TWRC_SUCCESS);
        Release(result);
        EXPECT_EQ(Condition(), TWCC_SUCCESS);
    }
    // A successful SET must be as quiet as a GET: no answer to free but the host's own block, and
    // no condition left behind.
    Result set = Negotiate(ICAP_XRESOLUTION, MSG_SET, fix_in(200));
    EXPECT_EQ(set.rc, TWRC_SUCCESS);
    Release(set);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    // A failure does explain itself, and the status read clears it.
    Result refused = Negotiate(ICAP_ROTATION, MSG_SET, fix_in(45));
    EXPECT_EQ(refused.rc, TWRC_FAILURE);
    Release(refused);
    // The first read returns the reason and resets it; the second finds nothing, so a host has to
    // keep the code it read.
    EXPECT_EQ(Condition(), TWCC_BADCAP);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
}

// Negotiation does not depend on the protocol state: a SET while enabled
// changes the job like one while open. Before the source is opened there is
// no job, and what needs one is refused instead of read from nowhere.
TEST_F(CapabilityNegotiation, EveryStateNegotiatesAndNoJobMeansNoJobSettings) {
    // Stops short of Open, unlike OpenSource, so that the first half runs with the source loaded
    // but without a job.
    RegisterFakes();
    Load();
    ASSERT_EQ(Source().GetState(), twain::kStateLoaded);
    // The transfer mechanism is kept by the source, so it can be answered before there is a job.
    Result constant = Negotiate(ICAP_XFERMECH, MSG_GETCURRENT);
    EXPECT_EQ(constant.rc, TWRC_SUCCESS);
    expect_answer(u16(TWSX_NATIVE), decode(constant.capability.hContainer, constant.capability.ConType));
    Release(constant);
    for (TW_UINT16 cap : {ICAP_XRESOLUTION, ICAP_PIXELTYPE, ICAP_BRIGHTNESS, ICAP_BITDEPTH, ICAP_ROTATION}) {
        SCOPED_TRACE(testing::Message() << "cap 0x" << std::hex << cap);
        for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_SET}) {
            // The value is a plain number the reader can decode, so the container is not what
            // makes the SET fail.
            Result result = Negotiate(cap, msg, msg == MSG_SET ? fix_in(8) : Input{});
            EXPECT_EQ(result.rc, TWRC_FAILURE);
            Release(result);
            // Requires some error but not a particular one, as the capabilities need not agree on
            // the code when the job is absent.
            EXPECT_NE(Condition(), TWCC_SUCCESS);
        }
    }
    // The light source list succeeds without a job but comes back empty, with both indices at 0.
    // This is the case for which expect_answer accepts index 0 in an empty list.
    Result sources = Negotiate(ICAP_LIGHTSOURCE, MSG_GET);
    EXPECT_EQ(sources.rc, TWRC_SUCCESS);
    expect_answer(enumeration(TWTY_UINT16, {}, 0, 0),
                  decode(sources.capability.hContainer, sources.capability.ConType));
    Release(sources);

    // From here on there is a job. The model and the job are prepared after the open and before
    // the source is enabled.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    base_model();
    base_job(*GetControlWindow()->GetCurrentJob());
    ASSERT_EQ(Enable(1), TWRC_SUCCESS);
    ASSERT_EQ(Source().GetState(), twain::kStateEnabled);
    Result set = Negotiate(ICAP_PIXELTYPE, MSG_SET, one_in(TWTY_UINT16, TWPT_GRAY));
    EXPECT_EQ(set.rc, TWRC_SUCCESS);
    Release(set);
    // The job is fetched again through the control window, which shows that the SET reached the
    // current job while the source was enabled.
    EXPECT_EQ(GetControlWindow()->GetCurrentJob()->GetScanMode(), job_ids::kModeGrey);
    // Negotiating must leave the source enabled and not move it back to an earlier state.
    EXPECT_EQ(Source().GetState(), twain::kStateEnabled);
}

// MSG_SET with containers a careless host may send: none, no block, an
// index past the list, items too wide to be a number.
TEST_F(CapabilityNegotiation, SetWithAnUnreadableContainerChangesNothing) {
    OpenSource();
    base_model();
    base_job(*Job());
    // Describes containers that make_input cannot build, since it produces well-formed ones only.
    // The loop therefore fills the block by hand and calls the source directly.
    struct Broken {
        const char* name;
        TW_UINT16 con_type;
        // False sends a valid container type with a null handle.
        bool with_block;
        TW_UINT16 item_type;
        // The list claims three items, so 0 to 2 are inside it and 3 is the first index past the
        // end.
        TW_UINT32 current_index;
    };
    const Broken broken[] = {
        {"no block", TWON_ONEVALUE, false, TWTY_FIX32, 0},
        {"index past the list", TWON_ENUMERATION, true, TWTY_FIX32, 3},
        {"string items", TWON_ENUMERATION, true, TWTY_STR32, 0},
        {"unknown container", 9, true, TWTY_FIX32, 0},
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.name);
        TW_CAPABILITY capability{};
        capability.Cap = ICAP_XRESOLUTION;
        capability.ConType = b.con_type;
        HGLOBAL block = nullptr;
        if (b.with_block) {
            // Sized for three 34-byte strings, the widest item used, so no case is refused because
            // its block is short. With 4-byte items, index 3 still lies inside the memory, so only
            // the comparison with NumItems can reject it.
            block = platform::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + 3 * 34);
            auto* list = lock_as<TW_ENUMERATION>(block);
            list->ItemType = b.item_type;
            list->NumItems = 3;
            list->CurrentIndex = b.current_index;
            platform::GlobalUnlock(block);
        }
        capability.hContainer = block;
        EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADCAP);
        // The failed SET must leave the host's handle alone, and the block must still be there for
        // the host to free below.
        EXPECT_EQ(TW_HANDLE{capability.hContainer}, block);
        // 450 is the value from base_job, so anything else means that part of the broken container
        // was used.
        EXPECT_EQ(Job()->GetResolutionDpi(), 450);
        if (block != nullptr) {
            EXPECT_EQ(platform::GlobalFree(block), nullptr);
        }
    }
    // A missing capability record is reported as a bad value, while an unreadable container inside
    // a valid record is a bad capability.
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

// The setters share one resolution, so the last axis set is what both
// report.
TEST_F(CapabilityNegotiation, XResolutionSetIsTheYResolutionToo) {
    OpenSource();
    base_model();
    base_job(*Job());
    // Only the X capability is set; the test then asks through Y and never sets that one.
    Result set = Negotiate(ICAP_XRESOLUTION, MSG_SET, fix_in(600));
    ASSERT_EQ(set.rc, TWRC_SUCCESS);
    Release(set);
    Result get = Negotiate(ICAP_YRESOLUTION, MSG_GET);
    ASSERT_EQ(get.rc, TWRC_SUCCESS);
    // The current value of 600 comes from the X setting, while the upper limit of 9600 is still
    // that of the Y axis, twice the 4800 that X reports.
    expect_answer(range(10, 9600, 1, 300, 600), decode(get.capability.hContainer, get.capability.ConType));
    Release(get);
}

}  // namespace
}  // namespace twain_test
