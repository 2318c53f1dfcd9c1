/*
 * Turns the lists of users, scanners and bookings into byte images and back. Each image starts
 * with a 32-bit count followed by fixed-size records, with numbers stored low byte first; the
 * scanner image adds the sharing lists after its last record. The encoders build on FileWriter;
 * the decoders check the count through read_count before they allocate or read records, and
 * replace the caller's list only when they return Ok.
 */
#include "netshare/nud_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/win/little_endian.h"

namespace netshare {
namespace {

// Appends to a growing byte vector, field by field, so the file layout does not depend on
// structure padding or the machine's byte order.
class FileWriter {
public:
    void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
    void u32(uint32_t value) {
        // Low byte first: 0x01020304 is stored as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    void u16(uint16_t value) {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void i16(int16_t value) { u16(static_cast<uint16_t>(value)); }
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
    }
    void zeros(size_t size) { m_bytes.insert(m_bytes.end(), size, 0); }
    // Moves the bytes out, so it is the last call on a writer.
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads forward through bytes it does not own, which must outlive it. A read that does not fit
// returns false and leaves both the position and the output as they were.
class FileReader {
public:
    FileReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t remaining() const { return m_size - m_pos; }  // m_pos <= m_size always holds
    bool bytes(void* out, size_t size) {
        // Compared with what is left rather than by adding to the position, so a huge size cannot
        // wrap round and pass.
        if (size > remaining())
            return false;
        std::memcpy(out, m_data + m_pos, size);
        m_pos += size;
        return true;
    }
    bool i32(int32_t* value) {
        uint8_t b[4];
        if (!bytes(b, sizeof b))
            return false;
        *value = static_cast<int32_t>(platform::le_u32(b));
        return true;
    }
    bool u16(uint16_t* value) {
        uint8_t b[2];
        if (!bytes(b, sizeof b))
            return false;
        *value = platform::le_u16(b);
        return true;
    }
    bool i16(int16_t* value) {
        uint16_t raw = 0;
        if (!u16(&raw))
            return false;
        *value = static_cast<int16_t>(raw);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The count at the head of a file, checked against the record bytes left.
NudDecode read_count(FileReader& reader, size_t record_size, int32_t* count) {
    if (!reader.i32(count))
        return NudDecode::NoCount;
    // Dividing avoids the overflow that count times record size could cause. With 100 bytes left
    // and records of 30, 100 / 30 gives 3, so a count of 4 is refused before anything is allocated
    // for it.
    if (*count < 0 || static_cast<size_t>(*count) > reader.remaining() / record_size)
        return NudDecode::BadCount;
    return NudDecode::Ok;
}

// A text field as the file holds it: always terminated inside the field.
void read_text(FileReader& reader, char* field, size_t size) {
    (void)reader.bytes(field, size);  // the count check guarantees the bytes
    // A text that fills its whole field loses its last character to the terminator.
    field[size - 1] = 0;
}

}  // namespace

// Cuts the text to size - 1 bytes and fills the rest with zeros: "abcdef" in a field of 4 becomes
// "abc" and a terminator. The size must be at least 1, or size - 1 wraps round.
void set_field(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// Stops at the first zero or at the field's end, so a field without a terminator is not read past.
std::string field_text(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

std::vector<uint8_t> encode_users(const std::vector<UserRecord>& users) {
    FileWriter w;
    w.i32(static_cast<int32_t>(users.size()));  // count
    for (const UserRecord& u : users) {
        // Fields are written at full width, including the bytes after the terminator, so that
        // records keep a fixed size.
        w.bytes(u.user_name, sizeof u.user_name);  // user name
        w.bytes(u.password, sizeof u.password);    // password entry
        w.u16(u.permissions);                      // permission bits
    }
    return w.take();
}

std::vector<uint8_t> encode_scanners(const std::vector<ScannerRecord>& scanners) {
    FileWriter w;
    w.i32(static_cast<int32_t>(scanners.size()));  // count
    for (const ScannerRecord& s : scanners) {
        w.bytes(s.name, sizeof s.name);        // name
        w.bytes(s.id_text, sizeof s.id_text);  // id text
        w.u32(0);                              // reserved
    }
    // The lists vary in length, so they follow in a second pass, in the same order as the records;
    // the decoder matches them to scanners by position alone.
    for (const ScannerRecord& s : scanners) {
        w.i32(static_cast<int32_t>(s.sharing_list.size()));  // list count
        for (const std::string& name : s.sharing_list) {
            // Names are held as strings in memory but take a fixed field in the file, so a longer
            // one is cut here.
            char field[kSharingNameSize];
            set_field(field, sizeof field, name);
            w.bytes(field, sizeof field);  // user name
        }
    }
    return w.take();
}

std::vector<uint8_t> encode_bookings(const std::vector<BookingRecord>& bookings) {
    FileWriter w;
    w.i32(static_cast<int32_t>(bookings.size()));  // count
    for (const BookingRecord& b : bookings) {
        w.bytes(b.user_name, sizeof b.user_name);  // user name
        w.i16(b.weekday);
        w.i16(b.from_hour);
        w.i16(b.from_minute);
        w.i16(b.to_hour);
        w.i16(b.to_minute);
    }
    return w.take();
}

NudDecode decode_users(const uint8_t* data, size_t size, std::vector<UserRecord>* out) {
    FileReader r(data, size);
    int32_t count = 0;
    // kUserRecordSize has to equal the bytes read per user below, since the results of those reads
    // are not checked.
    const NudDecode checked = read_count(r, kUserRecordSize, &count);
    if (checked != NudDecode::Ok)
        return checked;
    std::vector<UserRecord> users(static_cast<size_t>(count));
    // The user name gets a forced terminator, but the password entry is taken byte for byte, so
    // code that reads it must not count on one.
    for (UserRecord& u : users) {
        read_text(r, u.user_name, sizeof u.user_name);
        (void)r.bytes(u.password, sizeof u.password);
        (void)r.u16(&u.permissions);
    }
    *out = std::move(users);
    return NudDecode::Ok;
}

NudDecode decode_scanners(const uint8_t* data, size_t size, std::vector<ScannerRecord>* out) {
    FileReader r(data, size);
    int32_t count = 0;
    // This check covers only the fixed records; the sharing lists behind them are checked one by
    // one as they are reached.
    const NudDecode checked = read_count(r, kScannerRecordSize, &count);
    if (checked != NudDecode::Ok)
        return checked;
    std::vector<ScannerRecord> scanners(static_cast<size_t>(count));
    for (ScannerRecord& s : scanners) {
        uint8_t reserved[4];
        read_text(r, s.name, sizeof s.name);
        read_text(r, s.id_text, sizeof s.id_text);
        (void)r.bytes(reserved, sizeof reserved);
    }
    for (ScannerRecord& s : scanners) {
        int32_t names = 0;
        // An image that ends before a list count still decodes as Ok, so one holding only the
        // fixed records is accepted.
        if (!r.i32(&names))
            break;  // this record and the following keep empty lists
        // Unlike a missing count, one that is negative or larger than the bytes left allow refuses
        // the whole image, and the caller's list stays unchanged.
        if (names < 0 || static_cast<size_t>(names) > r.remaining() / kSharingNameSize)
            return NudDecode::BadCount;
        for (int32_t i = 0; i < names; ++i) {
            char field[kSharingNameSize];
            read_text(r, field, sizeof field);
            // The stored name ends at the first zero, so the padding of the field is dropped.
            s.sharing_list.push_back(field);
        }
    }
    *out = std::move(scanners);
    return NudDecode::Ok;
}

NudDecode decode_bookings(const uint8_t* data, size_t size, std::vector<BookingRecord>* out) {
    FileReader r(data, size);
    int32_t count = 0;
    // As with users, the record size must match the name plus five 16-bit values read below. Bytes
    // after the last record are ignored, and the hours, minutes and weekday are taken without a
    // range check.
    const NudDecode checked = read_count(r, kBookingRecordSize, &count);
    if (checked != NudDecode::Ok)
        return checked;
    std::vector<BookingRecord> bookings(static_cast<size_t>(count));
    for (BookingRecord& b : bookings) {
        read_text(r, b.user_name, sizeof b.user_name);
        (void)r.i16(&b.weekday);
        (void)r.i16(&b.from_hour);
        (void)r.i16(&b.from_minute);
        (void)r.i16(&b.to_hour);
        (void)r.i16(&b.to_minute);
    }
    *out = std::move(bookings);
    return NudDecode::Ok;
}

}  // namespace netshare
