#include "source/twain/protocol/capability_container.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/memory.h"

namespace twain {
namespace {

// The host's container, locked for as long as the view lives. A host that
// took the block from the source manager's allocator (a plain calloc block
// the global table never saw) hands us a handle that is its own address;
// its size is then unknown and only the container's own counts bound it.
class LockedContainer {
public:
    explicit LockedContainer(TW_HANDLE handle) : m_handle(handle) {
        if (handle == nullptr)
            return;
        m_data = static_cast<const uint8_t*>(platform::GlobalLock(handle));
        if (m_data != nullptr) {
            m_locked = true;
            m_size = platform::GlobalSize(handle);
            return;
        }
        m_data = static_cast<const uint8_t*>(handle);
    }
    ~LockedContainer() {
        if (m_locked)
            platform::GlobalUnlock(m_handle);
    }
    LockedContainer(const LockedContainer&) = delete;
    LockedContainer& operator=(const LockedContainer&) = delete;

    const uint8_t* data() const { return m_data; }
    // True when bytes at offset lie inside the block (always, when the
    // block's size is unknown).
    bool holds(uint64_t offset, uint64_t bytes) const {
        if (!m_locked)
            return true;
        return offset <= m_size && bytes <= m_size - offset;
    }

private:
    TW_HANDLE m_handle;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    bool m_locked = false;
};

TW_UINT16 read_u16(const uint8_t* at) {
    TW_UINT16 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

TW_UINT32 read_u32(const uint8_t* at) {
    TW_UINT32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void write_u16(uint8_t* at, TW_UINT16 value) {
    std::memcpy(at, &value, sizeof value);
}
void write_u32(uint8_t* at, TW_UINT32 value) {
    std::memcpy(at, &value, sizeof value);
}

// An item read at its own size and zero-extended; items wider than 32 bits
// (frames, strings) have no single number to give.
bool read_small_item(const uint8_t* at, TW_UINT32 size, TW_UINT32& bits) {
    switch (size) {
        case 1:
            bits = *at;
            return true;
        case 2:
            bits = read_u16(at);
            return true;
        case 4:
            bits = read_u32(at);
            return true;
        default:
            return false;
    }
}

// The answers are a few hundred bytes at most; anything near this is a
// caller's mistake, not a container.
constexpr uint64_t kMaxContainerBytes = 1u << 20;

}  // namespace

TW_FIX32 FloatToFix32(float value) {
    double scaled = static_cast<double>(value) * 65536.0 + 0.5;
    // Out of range, the conversion to 32 bits would be undefined; the
    // nearest representable value is the sound answer.
    if (scaled > 2147483647.0)
        scaled = 2147483647.0;
    if (scaled < -2147483648.0)
        scaled = -2147483648.0;
    const int32_t v = static_cast<int32_t>(scaled);
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(v >> 16);
    fix.Frac = static_cast<TW_UINT16>(static_cast<uint32_t>(v) & 0xFFFFu);
    return fix;
}

float Fix32ToFloat(TW_FIX32 value) {
    return static_cast<float>(value.Whole + value.Frac / 65536.0);
}

TW_UINT32 Fix32Bits(TW_FIX32 value) {
    TW_UINT32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TW_FIX32 Fix32FromBits(TW_UINT32 bits) {
    TW_FIX32 value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TW_UINT32 CCapability::ItemSize(TW_UINT16 type) {
    switch (type) {
        case TWTY_INT8:
        case TWTY_UINT8:
            return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            return 4;
        case TWTY_FRAME:
            return 16;
        case TWTY_STR32:
            return 34;
        case TWTY_STR64:
            return 66;
        case TWTY_STR128:
            return 130;
        case TWTY_STR255:
            return 256;
        default:
            return 0;
    }
}

BOOL CCapability::store(TW_UINT16 container_type, size_t bytes, const void* block) {
    HGLOBAL handle = platform::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (handle == nullptr)
        return FALSE;
    void* data = platform::GlobalLock(handle);
    if (data == nullptr) {
        platform::GlobalFree(handle);
        return FALSE;
    }
    std::memcpy(data, block, bytes);
    platform::GlobalUnlock(handle);
    m_capability->ConType = container_type;  // ConType
    m_capability->hContainer = handle;       // hContainer
    return TRUE;
}

BOOL CCapability::SetOneValue(TW_UINT16 type, TW_UINT32 value) {
    uint8_t block[sizeof(TW_ONEVALUE)] = {};
    write_u16(block + offsetof(TW_ONEVALUE, ItemType), type);  // ItemType
    write_u32(block + offsetof(TW_ONEVALUE, Item), value);     // Item
    return store(TWON_ONEVALUE, sizeof block, block);
}

BOOL CCapability::SetOneValueFix32(float value) {
    return SetOneValue(TWTY_FIX32, Fix32Bits(FloatToFix32(value)));
}

BOOL CCapability::SetEnumeration(TW_UINT16 type, TW_UINT32 count, TW_UINT32 current_index,
                                 TW_UINT32 default_index, const void* items) {
    const uint64_t list_bytes = static_cast<uint64_t>(count) * ItemSize(type);
    // One byte beyond the items, as the record's one-item list declares it.
    const uint64_t bytes = offsetof(TW_ENUMERATION, ItemList) + list_bytes + 1;
    if (bytes > kMaxContainerBytes)
        return FALSE;
    std::vector<uint8_t> block(static_cast<size_t>(bytes), 0);
    write_u16(&block[offsetof(TW_ENUMERATION, ItemType)], type);               // ItemType
    write_u32(&block[offsetof(TW_ENUMERATION, NumItems)], count);              // NumItems
    write_u32(&block[offsetof(TW_ENUMERATION, CurrentIndex)], current_index);  // CurrentIndex
    write_u32(&block[offsetof(TW_ENUMERATION, DefaultIndex)], default_index);  // DefaultIndex
    if (list_bytes != 0)
        std::memcpy(&block[offsetof(TW_ENUMERATION, ItemList)], items, static_cast<size_t>(list_bytes));
    return store(TWON_ENUMERATION, block.size(), block.data());
}

BOOL CCapability::SetRangeFix32(float minimum, float maximum, float step, float default_value,
                                float current) {
    uint8_t block[sizeof(TW_RANGE)] = {};
    write_u16(block + offsetof(TW_RANGE, ItemType), TWTY_FIX32);                        // ItemType
    write_u32(block + offsetof(TW_RANGE, MinValue), Fix32Bits(FloatToFix32(minimum)));  // MinValue
    write_u32(block + offsetof(TW_RANGE, MaxValue), Fix32Bits(FloatToFix32(maximum)));  // MaxValue
    write_u32(block + offsetof(TW_RANGE, StepSize), Fix32Bits(FloatToFix32(step)));     // StepSize
    write_u32(block + offsetof(TW_RANGE, DefaultValue),
              Fix32Bits(FloatToFix32(default_value)));                                      // DefaultValue
    write_u32(block + offsetof(TW_RANGE, CurrentValue), Fix32Bits(FloatToFix32(current)));  // CurrentValue
    return store(TWON_RANGE, sizeof block, block);
}

BOOL CCapability::SetArray(TW_UINT16 type, TW_UINT32 count, const void* items) {
    const uint64_t list_bytes = static_cast<uint64_t>(count) * ItemSize(type);
    const uint64_t bytes = offsetof(TW_ARRAY, ItemList) + list_bytes + 1;
    if (bytes > kMaxContainerBytes)
        return FALSE;
    std::vector<uint8_t> block(static_cast<size_t>(bytes), 0);
    write_u16(&block[offsetof(TW_ARRAY, ItemType)], type);   // ItemType
    write_u32(&block[offsetof(TW_ARRAY, NumItems)], count);  // NumItems
    if (list_bytes != 0)
        std::memcpy(&block[offsetof(TW_ARRAY, ItemList)], items, static_cast<size_t>(list_bytes));
    return store(TWON_ARRAY, block.size(), block.data());
}

BOOL CCapability::read_item(Item& item) const {
    const TW_UINT16 container_type = GetConType();
    if (container_type != TWON_ONEVALUE && container_type != TWON_ENUMERATION)
        return FALSE;
    const LockedContainer view(m_capability->hContainer);
    const uint8_t* data = view.data();
    if (data == nullptr)
        return FALSE;

    if (container_type == TWON_ONEVALUE) {
        if (!view.holds(0, sizeof(TW_ONEVALUE)))
            return FALSE;
        item.type = read_u16(data + offsetof(TW_ONEVALUE, ItemType));
        item.bits = read_u32(data + offsetof(TW_ONEVALUE, Item));
        return TRUE;
    }

    if (!view.holds(0, offsetof(TW_ENUMERATION, ItemList)))
        return FALSE;
    item.type = read_u16(data + offsetof(TW_ENUMERATION, ItemType));
    const TW_UINT32 count = read_u32(data + offsetof(TW_ENUMERATION, NumItems));
    const TW_UINT32 index = read_u32(data + offsetof(TW_ENUMERATION, CurrentIndex));
    if (index >= count)
        return FALSE;
    const TW_UINT32 size = ItemSize(item.type);
    const uint64_t offset = offsetof(TW_ENUMERATION, ItemList) + static_cast<uint64_t>(index) * size;
    if (size == 0 || !view.holds(offset, size))
        return FALSE;
    return read_small_item(data + offset, size, item.bits) ? TRUE : FALSE;
}

BOOL CCapability::GetInteger(int& value) const {
    Item item{};
    if (!read_item(item) || item.type == TWTY_FIX32)
        return FALSE;
    value = static_cast<int>(item.bits);
    return TRUE;
}

BOOL CCapability::GetFloat(float& value) const {
    Item item{};
    if (!read_item(item))
        return FALSE;
    value = item.type == TWTY_FIX32 ? Fix32ToFloat(Fix32FromBits(item.bits)) : static_cast<float>(item.bits);
    return TRUE;
}

}  // namespace twain
