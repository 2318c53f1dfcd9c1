// The TWAIN containers of one capability triplet: CCapability reads the
// host's container and builds the answer in a new global block, and the
// FIX32 conversions both ways. The handlers that use it are in
// capability_handlers.cpp.
#pragma once

#include "platform/twain/twain.h"
#include "platform/win/types.h"

namespace twain {

// Whole = v >> 16 and Frac = the low 16 bits of v, where v is the value
// times 65536 plus 0.5, truncated toward zero (so -1.0 becomes -1 + 1/65536).
TW_FIX32 FloatToFix32(float value);
float Fix32ToFloat(TW_FIX32 value);
// The 32 bits of a FIX32 as they lie in a container's item.
TW_UINT32 Fix32Bits(TW_FIX32 value);
TW_FIX32 Fix32FromBits(TW_UINT32 bits);

// Wraps the host's TW_CAPABILITY for one triplet; owns nothing. The blocks
// it builds belong to the host, which frees them; the host's own container
// is only locked and read, never freed.
class CCapability {
public:
    explicit CCapability(TW_CAPABILITY* capability) : m_capability(capability) {}

    TW_UINT16 GetCap() const { return m_capability->Cap; }
    TW_UINT16 GetConType() const { return m_capability->ConType; }

    // Bytes of one item of a TWTY_ type; 0 for a type we do not know.
    static TW_UINT32 ItemSize(TW_UINT16 type);

    // Each builder stores the new block in hContainer and sets ConType; FALSE
    // when the block cannot be had. A handle already in hContainer is the
    // host's and is overwritten, not freed.
    BOOL SetOneValue(TW_UINT16 type, TW_UINT32 value);
    BOOL SetOneValueFix32(float value);
    // items: count items of the type's size, laid out as in the container.
    BOOL SetEnumeration(TW_UINT16 type, TW_UINT32 count, TW_UINT32 current_index, TW_UINT32 default_index,
                        const void* items);
    BOOL SetRangeFix32(float minimum, float maximum, float step, float default_value, float current);
    BOOL SetArray(TW_UINT16 type, TW_UINT32 count, const void* items);

    // The value of a one-value container, or the current item of an
    // enumeration. GetInteger refuses FIX32 items; GetFloat converts them and
    // reads any other item as an unsigned number. Both refuse every other
    // container, an index outside the enumeration and an item that does not
    // lie inside the host's block.
    BOOL GetInteger(int& value) const;
    BOOL GetFloat(float& value) const;

private:
    struct Item {
        TW_UINT16 type;
        TW_UINT32 bits;
    };
    BOOL read_item(Item& item) const;
    BOOL store(TW_UINT16 container_type, size_t bytes, const void* block);

    TW_CAPABILITY* m_capability;
};

}  // namespace twain
