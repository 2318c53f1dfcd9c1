/*
 * Turns a set of curves into a compact byte form and back, and moves that form to and from disk. A
 * file holds a version, a record count and then one record per curve: its number of points
 * followed by the points. Both directions protect what exists: decoding changes the caller's
 * curves only after every needed record has been read, and saving replaces the target only after a
 * complete temporary file has been written.
 */
#include "source/dialogs/curve_file.h"

#include "platform/win/files.h"
#include "platform/win/unique_handle.h"

namespace curve_file {
namespace {

constexpr int kVersion = 1;
// This must equal the number of records encode writes, one for each slot and one default curve.
constexpr int kRecordsWritten = 5;
constexpr size_t kHeaderBytes = 4;
constexpr size_t kPairBytes = 4;

// A word is two bytes with the high one first, so only values from 0 to 255 survive the trip.
void put_word(std::vector<uint8_t>& out, int value) {
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(value));
}

// Each point is stored with y before x. A curve from 0, 0 to 255, 255 takes 10 bytes: the count 2,
// then the words 0, 0, 255, 255.
void put_record(std::vector<uint8_t>& out, const CDlgCurve& curve) {
    put_word(out, curve.GetCount());
    for (int i = 0; i < curve.GetCount(); ++i) {
        const POINT p = curve.GetPoint(i);
        put_word(out, p.y);
        put_word(out, p.x);
    }
}

// Only the low byte of a word counts; writers leave the high byte 0.
int word_at(const uint8_t* bytes, size_t at) { return bytes[at + 1]; }

}  // namespace

std::vector<uint8_t> encode(const CDlgCurve (&curves)[kSlotCount]) {
    std::vector<uint8_t> out;
    put_word(out, kVersion);
    put_word(out, kRecordsWritten);
    for (const CDlgCurve& curve : curves)
        put_record(out, curve);
    put_record(out, CDlgCurve());
    return out;
}

Result decode(const uint8_t* bytes, size_t size, CDlgCurve (&curves)[kSlotCount]) {
    if (size < kHeaderBytes)
        return Result::BadFile;
    const int record_count = word_at(bytes, 2);
    // Records beyond the slots are ignored, and with fewer records the remaining slots keep their
    // curves.
    const int to_read = record_count < kSlotCount ? record_count : kSlotCount;
    CDlgCurve read[kSlotCount];
    size_t at = kHeaderBytes;
    for (int k = 0; k < to_read; ++k) {
        // The checks never let at pass size, so this unsigned subtraction cannot wrap.
        if (size - at < 2)
            return Result::BadFile;
        const int points = word_at(bytes, at);
        at += 2;
        // Two points are the least, as the first and last are the curve's ends. Three points need
        // 12 more bytes.
        if (points < 2 || points > kMaxCurvePoints || size - at < kPairBytes * static_cast<size_t>(points))
            return Result::BadFile;
        read[k] = curves[k];
        read[k].Reset();
        // Inner points go in while the ends still span the whole grid, so an
        // inner point on 0 or 255 drops out and a repeated input replaces the
        // earlier one; the ends move last.
        const size_t first = at;
        const size_t last = at + kPairBytes * static_cast<size_t>(points - 1);
        // With three points starting at byte 6, the last pair is at 14 and the loop handles only
        // the one at 10. With two points it does not run.
        for (size_t pair = first + kPairBytes; pair < last; pair += kPairBytes)
            read[k].AddPoint(word_at(bytes, pair + 2), word_at(bytes, pair), TRUE);
        read[k].SetLowEnd(word_at(bytes, first + 2), word_at(bytes, first));
        read[k].SetHighEnd(word_at(bytes, last + 2), word_at(bytes, last));
        at += kPairBytes * static_cast<size_t>(points);
    }
    for (int k = 0; k < to_read; ++k)
        curves[k] = read[k];
    return Result::Ok;
}

// A dot followed by a path separator belongs to a folder name, so "a.b\curve" has no extension.
bool has_curve_extension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find_first_of("/\\", dot) != std::string::npos)
        return false;
    return path.compare(dot + 1, std::string::npos, "ACV") == 0;
}

Result load(const std::string& path, CDlgCurve (&curves)[kSlotCount]) {
    platform::UniqueKernelHandle file(platform::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return Result::OpenFailed;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        DWORD done = 0;
        if (!platform::ReadFile(file.get(), chunk, sizeof chunk, &done, nullptr))
            return Result::BadFile;
        // A successful read of zero bytes marks the end of the file.
        if (done == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + done);
    }
    return decode(bytes.data(), bytes.size(), curves);
}

Result save(const std::string& path, const CDlgCurve (&curves)[kSlotCount]) {
    const std::vector<uint8_t> bytes = encode(curves);
    // The temporary file lies beside the target, so the final move stays within one folder.
    const std::string temporary = path + ".saving";
    {
        platform::UniqueKernelHandle file(platform::CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return Result::OpenFailed;
        DWORD done = 0;
        const bool written =
            platform::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
            done == bytes.size() && platform::FlushFileBuffers(file.get());
        if (!written) {
            // The file was opened without sharing, so its handle must be closed before it can be
            // deleted. The enclosing block does the same ahead of the move.
            file.reset();
            platform::DeleteFileA(temporary.c_str());
            return Result::WriteFailed;
        }
    }
    if (!platform::MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        platform::DeleteFileA(temporary.c_str());
        return Result::WriteFailed;
    }
    return Result::Ok;
}

}  // namespace curve_file
