// The capability container wrapper: FIX32 conversion, the bytes of every
// container it builds, and what it reads from a host's container.
#include "source/twain/protocol/capability_container.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/win/memory.h"

namespace {

using twain::CCapability;

TEST(Fix32, FromFloatAddsAHalfBeforeTruncatingTowardZero) {
    struct Case {
        float value;
        TW_INT16 whole;
        TW_UINT16 frac;
    };
    // The float is scaled by 65536, gets 0.5 added and is cut toward zero. For -1.0 that is -65536
    // + 0.5 = -65535.5, cut to -65535, or 0xFFFF0001: Whole -1 and Frac 1. Values out of range
    // stop at the largest or smallest 32-bit number, as the 1e12 pair shows.
    const Case cases[] = {
        {0.01f, 0, 655},    {1.0f, 1, 0},       {-1.0f, -1, 1},        {2.5f, 2, 32768},
        {1200.0f, 1200, 0}, {-0.5f, -1, 32769}, {1e12f, 32767, 65535}, {-1e12f, -32768, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TW_FIX32 fix = twain::FloatToFix32(c.value);
        EXPECT_EQ(fix.Whole, c.whole);
        EXPECT_EQ(fix.Frac, c.frac);
    }
}

TEST(Fix32, ToFloatIsWholePlusFraction) {
    // The fraction is added even when Whole is negative, so {-1, 1} lies just above -1, not below
    // it.
    EXPECT_FLOAT_EQ(twain::Fix32ToFloat(TW_FIX32{-1, 1}), -1.0f + 1.0f / 65536.0f);
    EXPECT_FLOAT_EQ(twain::Fix32ToFloat(TW_FIX32{3, 16384}), 3.25f);
    // Whole is the low word and Frac the high word, which matches the record's layout in
    // little-endian memory.
    EXPECT_EQ(twain::Fix32Bits(TW_FIX32{0x1234, 0xABCD}), 0xABCD1234u);
}

TEST(CapabilityItemSize, EveryTypeHasItsWidth) {
    // A size of 0 marks a type the wrapper cannot handle; both TWTY_STR1024 and an unknown code
    // give it.
    const std::pair<TW_UINT16, TW_UINT32> sizes[] = {
        {TWTY_INT8, 1},   {TWTY_UINT8, 1},    {TWTY_INT16, 2},    {TWTY_UINT16, 2},  {TWTY_BOOL, 2},
        {TWTY_INT32, 4},  {TWTY_UINT32, 4},   {TWTY_FIX32, 4},    {TWTY_FRAME, 16},  {TWTY_STR32, 34},
        {TWTY_STR64, 66}, {TWTY_STR128, 130}, {TWTY_STR255, 256}, {TWTY_STR1024, 0}, {0x99, 0},
    };
    for (const auto& [type, size] : sizes)
        EXPECT_EQ(CCapability::ItemSize(type), size) << "type " << type;
}

// Reads a block the source handed over and frees it as a host would.
class Answer {
public:
    // Takes over the container: it stays locked for the object's lifetime, which keeps m_bytes
    // usable, and the destructor unlocks it before freeing it. Create one Answer per container and
    // do not free the handle elsewhere.
    explicit Answer(const TW_CAPABILITY& capability) : m_handle(capability.hContainer) {
        m_bytes = static_cast<const unsigned char*>(platform::GlobalLock(m_handle));
        m_size = platform::GlobalSize(m_handle);
    }
    ~Answer() {
        platform::GlobalUnlock(m_handle);
        platform::GlobalFree(m_handle);
    }
    size_t size() const { return m_size; }
    // Copies the bytes because fields in these packed records need not be aligned; the item of a
    // one-value container starts at offset 2. The caller keeps offset plus width within size().
    TW_UINT16 u16(size_t offset) const {
        TW_UINT16 v;
        std::memcpy(&v, m_bytes + offset, 2);
        return v;
    }
    TW_UINT32 u32(size_t offset) const {
        TW_UINT32 v;
        std::memcpy(&v, m_bytes + offset, 4);
        return v;
    }

private:
    HGLOBAL m_handle;
    const unsigned char* m_bytes;
    size_t m_size;
};

TEST(CapabilityBuilders, OneValueLaysOutTypeThenItem) {
    // A handle the host left in hContainer is its own: replaced, not freed.
    HGLOBAL stale = platform::GlobalAlloc(GHND, 4);
    TW_CAPABILITY capability{ICAP_XRESOLUTION, TWON_DONTCARE16, stale};
    CCapability wrapper(&capability);
    ASSERT_TRUE(wrapper.SetOneValue(TWTY_UINT32, 0x12345678u));
    EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
    ASSERT_NE(TW_HANDLE{capability.hContainer}, stale);
    // A successful lock shows that the old block is still alive after the builder replaced the
    // handle.
    EXPECT_NE(platform::GlobalLock(stale), nullptr);
    platform::GlobalUnlock(stale);
    {
        Answer answer(capability);
        // Two bytes of type and four of item, with no padding between them.
        EXPECT_EQ(answer.size(), 6u);
        EXPECT_EQ(answer.u16(0), TWTY_UINT32);
        EXPECT_EQ(answer.u32(2), 0x12345678u);
    }
    // GlobalFree returns null on success, so this also shows that the wrapper had not freed the
    // block itself.
    EXPECT_EQ(platform::GlobalFree(stale), nullptr);
}

TEST(CapabilityBuilders, OneValueFix32CarriesTheConvertedValue) {
    TW_CAPABILITY capability{ICAP_GAMMA, 0, nullptr};
    // The wrapper is a temporary, yet the result stays, because it writes through the pointer to
    // the caller's record.
    ASSERT_TRUE(CCapability(&capability).SetOneValueFix32(-1.0f));
    Answer answer(capability);
    EXPECT_EQ(answer.u16(0), TWTY_FIX32);
    EXPECT_EQ(answer.u16(2), 0xFFFFu);  // Whole -1
    EXPECT_EQ(answer.u16(4), 1u);       // Frac 1
}

TEST(CapabilityBuilders, EnumerationCountsAndIndicesBeforeTheItems) {
    TW_CAPABILITY capability{ICAP_PIXELTYPE, 0, nullptr};
    const TW_UINT16 items[] = {7, 3, 9};
    ASSERT_TRUE(CCapability(&capability).SetEnumeration(TWTY_UINT16, 3, 2, 1, items));
    EXPECT_EQ(capability.ConType, TWON_ENUMERATION);
    Answer answer(capability);
    // The record is 15 bytes with its one-byte item placeholder, and the items are added on top:
    // 15 + 6 = 21. The items start at offset 14, over the placeholder, so the last byte is spare.
    EXPECT_EQ(answer.size(), 3u * 2u + 15u);
    EXPECT_EQ(answer.u16(0), TWTY_UINT16);
    EXPECT_EQ(answer.u32(2), 3u);   // NumItems
    EXPECT_EQ(answer.u32(6), 2u);   // CurrentIndex
    EXPECT_EQ(answer.u32(10), 1u);  // DefaultIndex
    EXPECT_EQ(answer.u16(14), 7u);
    EXPECT_EQ(answer.u16(16), 3u);
    EXPECT_EQ(answer.u16(18), 9u);
}

TEST(CapabilityBuilders, RangeHoldsFiveFix32Values) {
    TW_CAPABILITY capability{ICAP_BRIGHTNESS, 0, nullptr};
    // The arguments are minimum, maximum, step, default and current, the order in which they lie
    // in the block from offset 2.
    ASSERT_TRUE(CCapability(&capability).SetRangeFix32(0.01f, 10.0f, 0.5f, 1.0f, 2.25f));
    EXPECT_EQ(capability.ConType, TWON_RANGE);
    Answer answer(capability);
    EXPECT_EQ(answer.size(), 22u);
    EXPECT_EQ(answer.u16(0), TWTY_FIX32);
    EXPECT_EQ(answer.u32(2), twain::Fix32Bits(TW_FIX32{0, 655}));
    EXPECT_EQ(answer.u32(6), twain::Fix32Bits(TW_FIX32{10, 0}));
    EXPECT_EQ(answer.u32(10), twain::Fix32Bits(TW_FIX32{0, 32768}));
    EXPECT_EQ(answer.u32(14), twain::Fix32Bits(TW_FIX32{1, 0}));
    EXPECT_EQ(answer.u32(18), twain::Fix32Bits(TW_FIX32{2, 16384}));
}

TEST(CapabilityBuilders, ArrayCountsItsItems) {
    TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, 0, nullptr};
    const TW_UINT16 items[] = {0x1005, 0x0101};
    ASSERT_TRUE(CCapability(&capability).SetArray(TWTY_UINT16, 2, items));
    EXPECT_EQ(capability.ConType, TWON_ARRAY);
    Answer answer(capability);
    // The same rule as for enumerations: 7 bytes of record including the placeholder, with the
    // items starting at offset 6.
    EXPECT_EQ(answer.size(), 2u * 2u + 7u);
    EXPECT_EQ(answer.u16(0), TWTY_UINT16);
    EXPECT_EQ(answer.u32(2), 2u);
    EXPECT_EQ(answer.u16(6), 0x1005u);
    EXPECT_EQ(answer.u16(8), 0x0101u);
}

// ---- Reading the host's container ----------------------------------------

HGLOBAL one_value(TW_UINT16 type, TW_UINT32 item) {
    // The block is zeroed on allocation and handed over unlocked, so a later lock count other than
    // zero comes from the reader.
    HGLOBAL handle = platform::GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* one = static_cast<TW_ONEVALUE*>(platform::GlobalLock(handle));
    one->ItemType = type;
    one->Item = item;
    platform::GlobalUnlock(handle);
    return handle;
}

// An enumeration whose block holds `room` items whatever it claims.
HGLOBAL enumeration(TW_UINT16 type, TW_UINT32 count, TW_UINT32 current, const void* items, size_t item_bytes,
                    TW_UINT32 room) {
    const size_t size = CCapability::ItemSize(type);
    // Sized by room, not by count, so a container can claim more items than it holds. item_bytes
    // must fit in room items, since it is copied without a check.
    HGLOBAL handle = platform::GlobalAlloc(GHND, offsetof(TW_ENUMERATION, ItemList) + room * size);
    auto* list = static_cast<TW_ENUMERATION*>(platform::GlobalLock(handle));
    list->ItemType = type;
    list->NumItems = count;
    list->CurrentIndex = current;
    std::memcpy(list->ItemList, items, item_bytes);
    platform::GlobalUnlock(handle);
    return handle;
}

// Integer and float results are expected separately because a FIX32 item can be read as a float
// but not as an integer. Where a flag is false, the value beside it is not compared.
struct ReadCase {
    const char* name;
    TW_UINT16 con_type;
    HGLOBAL handle;
    bool integer_ok;
    int integer;
    bool float_ok;
    float real;
};

TEST(CapabilityReaders, ReadTheValueOrTheCurrentItem) {
    const TW_UINT16 words[] = {11, 22, 33};
    const TW_UINT8 bytes[] = {5, 0xF0, 7};
    const TW_UINT32 fixes[] = {twain::Fix32Bits(TW_FIX32{1, 0}), twain::Fix32Bits(TW_FIX32{2, 32768})};
    // The same 32 bits read in two ways: 0xFFFFFFF6 is -10 as an integer and 4294967286 as a
    // float, because the float reader treats the item as unsigned.
    const TW_UINT32 wide[] = {0xFFFFFFF6u, 3};
    const TW_UINT8 names[34 * 2] = {'A'};
    HGLOBAL range = platform::GlobalAlloc(GHND, sizeof(TW_RANGE));
    // The blocks are allocated while the table is built, and each is freed at the end of its turn
    // in the loop. In the case that claims 1000 items, index 900 is below the count but far
    // outside the three-item block, so only a check against the block's real size refuses it.
    ReadCase cases[] = {
        {"one-value integer", TWON_ONEVALUE, one_value(TWTY_UINT16, 300), true, 300, true, 300.0f},
        {"one-value fix32", TWON_ONEVALUE, one_value(TWTY_FIX32, fixes[1]), false, 0, true, 2.5f},
        {"one-value int32 as unsigned", TWON_ONEVALUE, one_value(TWTY_INT32, 0xFFFFFFF6u), true, -10, true,
         4294967286.0f},
        {"enumeration current item", TWON_ENUMERATION, enumeration(TWTY_UINT16, 3, 2, words, sizeof words, 3),
         true, 33, true, 33.0f},
        {"enumeration bytes zero-extended", TWON_ENUMERATION,
         enumeration(TWTY_INT8, 3, 1, bytes, sizeof bytes, 3), true, 240, true, 240.0f},
        {"enumeration fix32", TWON_ENUMERATION, enumeration(TWTY_FIX32, 2, 1, fixes, sizeof fixes, 2), false,
         0, true, 2.5f},
        {"enumeration 32-bit", TWON_ENUMERATION, enumeration(TWTY_UINT32, 2, 0, wide, sizeof wide, 2), true,
         -10, true, 4294967286.0f},
        {"index at the count", TWON_ENUMERATION, enumeration(TWTY_UINT16, 3, 3, words, sizeof words, 3),
         false, 0, false, 0},
        {"count beyond the block", TWON_ENUMERATION,
         enumeration(TWTY_UINT16, 1000, 900, words, sizeof words, 3), false, 0, false, 0},
        {"string items", TWON_ENUMERATION, enumeration(TWTY_STR32, 2, 0, names, sizeof names, 2), false, 0,
         false, 0},
        {"range", TWON_RANGE, range, false, 0, false, 0},
        {"no block", TWON_ONEVALUE, nullptr, false, 0, false, 0},
    };
    for (ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TW_CAPABILITY capability{ICAP_XRESOLUTION, c.con_type, c.handle};
        const CCapability wrapper(&capability);
        // A value that no case expects, so a reader that writes to its output and then reports
        // failure is caught.
        int integer = -777;
        float real = -777.0f;
        EXPECT_EQ(wrapper.GetInteger(integer) != 0, c.integer_ok);
        EXPECT_EQ(wrapper.GetFloat(real) != 0, c.float_ok);
        EXPECT_EQ(integer, c.integer_ok ? c.integer : -777);
        EXPECT_FLOAT_EQ(real, c.float_ok ? c.real : -777.0f);
        // The host's container is read, never freed, and left unlocked.
        EXPECT_EQ(TW_HANDLE{capability.hContainer}, c.handle);
        if (c.handle != nullptr) {
            // Holds for refused containers too: each way out of the readers has to undo its lock.
            EXPECT_EQ(platform::GlobalFlags(c.handle) & GMEM_LOCKCOUNT, 0u);
            EXPECT_EQ(platform::GlobalFree(c.handle), nullptr);
        }
    }
}

// A host may take its container from the source manager's allocator, whose
// blocks are plain heap blocks whose handle is their address.
TEST(CapabilityReaders, ReadAContainerFromThePlainHeap) {
    auto* one = static_cast<TW_ONEVALUE*>(std::calloc(1, sizeof(TW_ONEVALUE)));
    one->ItemType = TWTY_UINT16;
    one->Item = 4;
    TW_CAPABILITY capability{ICAP_PIXELTYPE, TWON_ONEVALUE, one};
    int value = 0;
    EXPECT_TRUE(CCapability(&capability).GetInteger(value));
    EXPECT_EQ(value, 4);
    // The block came from calloc, so it goes back to free and not to GlobalFree.
    std::free(one);
}

}  // namespace
