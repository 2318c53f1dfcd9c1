/*
 * Serialises a job record into three byte blocks and keeps the latest of each for the hand-off. A
 * Build call assembles a body with the put helpers, finish() puts the length in front or rejects a
 * block that is too large, and keep() stores the result in a static slot that BinuBlock() reads.
 * The slots are shared by the whole process, so a block must be built for the current job before
 * it is fetched, and a failed build clears the previous job's block.
 */
#include "source/control/binu_blocks.h"

#include <cmath>
#include <cstring>

#include "source/control/ipm_scanner_description.h"
#include "source/jobs/job.h"

namespace {

// These limits count the length word too, so a body may be at most two bytes shorter than its
// limit.
constexpr size_t kBlock1Buffer = 1000;
constexpr size_t kBlock2Buffer = 2000;
constexpr size_t kBlock3Buffer = 100;
constexpr size_t kLengthWord = 2;

// Copies exactly n bytes and does not stop at a zero, so text must have at least n readable bytes.
void put_text(std::vector<uint8_t>& out, const char* text, size_t n) { out.insert(out.end(), text, text + n); }

void put_u16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void put_bytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void put_identity(std::vector<uint8_t>& out) {
    for (int i = 0; i < 256; ++i)
        out.push_back(static_cast<uint8_t>(i));
}

// The length word in front; nothing when the block exceeds its buffer.
std::vector<uint8_t> finish(const std::vector<uint8_t>& body, size_t buffer) {
    // An oversized block is dropped whole, never cut, so a reader cannot meet a length word that
    // disagrees with the bytes behind it.
    if (body.size() + kLengthWord > buffer)
        return {};
    std::vector<uint8_t> block;
    block.reserve(body.size() + kLengthWord);
    // The length leaves out its own two bytes and is low byte first, unlike put_u16: a body of
    // 1363 bytes (0x0553) starts 53 05.
    block.push_back(static_cast<uint8_t>(body.size()));       // length, low byte
    block.push_back(static_cast<uint8_t>(body.size() >> 8));  // length, high byte
    block.insert(block.end(), body.begin(), body.end());
    return block;
}

// The index runs from 1 to 3 and is not checked here; callers must keep to that range.
std::vector<uint8_t>& stored(int index) {
    static std::vector<uint8_t> blocks[3];
    return blocks[index - 1];
}

// An empty block is stored as well, replacing the earlier one, and is reported as 0.
int keep(int index, std::vector<uint8_t> block) {
    stored(index) = std::move(block);
    return stored(index).empty() ? 0 : static_cast<int>(stored(index).size() - kLengthWord);
}

}  // namespace

namespace binu {

void put_fixed(std::vector<uint8_t>& out, float x) {
    const float whole = std::trunc(x);
    // The fraction in 1/65535 steps, to the nearest: the separation kit
    // reads 0.655 as A7AD and -0.5 as 8000, which a plain cut of the
    // fraction times 65536 would not give for the single-precision 0.655.
    const double fraction = (static_cast<double>(x) - static_cast<double>(whole)) * 65535.0;
    // Both parts carry the sign of x: 1.25 gives 00 01 40 00, and -1.0 gives FF FF 00 00.
    put_u16(out, static_cast<uint16_t>(static_cast<int16_t>(whole)));
    put_u16(out, static_cast<uint16_t>(static_cast<int32_t>(std::lround(fraction))));
}

void tone_parameters(bool dururazi_host, int scan_mode, bool version_4_2, int out[4]) {
    static constexpr int kDefaults[4] = {655, 305, 605, 302};
    const bool unset = dururazi_host && scan_mode == job_ids::kModeColorToGrey && version_4_2;
    for (int i = 0; i < 4; ++i)
        out[i] = unset ? -1000 : kDefaults[i];
}

int mode_number(int scan_mode) {
    const char digit = ipm_description::mode_digit(scan_mode);
    return digit >= '0' && digit <= '9' ? digit - '0' : 0;
}

std::vector<uint8_t> block1(const SeparationJobRecord& r, bool dururazi_host) {
    // Checked before the size is narrowed to 16 bits. The real limit is tighter and comes from
    // finish(): with 17 other body bytes and the length word, a folder may have 981 bytes, or 984
    // for a dururazi host, whose block lacks the last three.
    if (r.output_folder.size() > kBlock1Buffer)
        return {};
    std::vector<uint8_t> b;
    put_text(b, "BINU", 4);
    put_bytes(b, {1, 1, 1});
    put_u16(b, static_cast<uint16_t>(r.output_folder.size()));  // folder length
    put_text(b, r.output_folder.data(), r.output_folder.size());
    b.push_back(dururazi_host ? 255 : 0);                        // driven by a dururazi host
    put_bytes(b, {0, 0, 72, 0});
    if (!dururazi_host)
        put_bytes(b, {1, 0, 0});
    return finish(b, kBlock1Buffer);
}

std::vector<uint8_t> block2(const SeparationJobRecord& r, const char description[48]) {
    // Any kind other than 3 counts as a single table.
    const size_t table_bytes = r.channel_kind == 3 ? 768 : 256;
    std::vector<uint8_t> b;
    put_text(b, "BINU", 4);
    put_bytes(b, {1, 1});
    b.push_back(static_cast<uint8_t>(r.mode_number));         // mode number
    b.push_back(48);                                           // description length
    put_text(b, description, 48);
    // The extra 4 covers the two 16-bit values ahead of the tables: 772 for three tables, 260 for
    // one.
    put_u16(b, static_cast<uint16_t>(table_bytes + 4));       // table part length
    put_u16(b, static_cast<uint16_t>(r.table_values[0]));
    put_u16(b, static_cast<uint16_t>(r.table_values[1]));
    // Missing table bytes go as zeros: the block keeps its layout.
    for (size_t i = 0; i < table_bytes; ++i)
        b.push_back(i < r.tables.size() ? r.tables[i] : 0);
    put_bytes(b, {0, 0, 0});
    // Thousandths become units: 655 is written as 0.655, and the unset value -1000 as -1.0.
    put_fixed(b, static_cast<float>(r.tone[0]) / 1000.0f);
    put_fixed(b, static_cast<float>(r.tone[1]) / 1000.0f);
    b.push_back(1);
    put_identity(b);
    put_fixed(b, static_cast<float>(r.tone[2]) / 1000.0f);
    put_fixed(b, static_cast<float>(r.tone[3]) / 1000.0f);
    b.push_back(1);
    put_identity(b);
    return finish(b, kBlock2Buffer);
}

std::vector<uint8_t> block3(const SeparationJobRecord& r) {
    std::vector<uint8_t> b;
    put_text(b, "BINU", 4);
    put_bytes(b, {1, 2});
    b.push_back(static_cast<uint8_t>(r.mirror_horizontal));
    b.push_back(static_cast<uint8_t>(r.mirror_vertical));
    put_fixed(b, static_cast<float>(r.scale_x_percent) / 100.0f);
    put_fixed(b, static_cast<float>(r.scale_y_percent) / 100.0f);
    put_fixed(b, 0.0f);
    put_fixed(b, 0.0f);
    put_fixed(b, static_cast<float>(r.angle_milli) / 1000.0f);  // degrees
    put_fixed(b, static_cast<float>(r.crop.left));
    put_fixed(b, static_cast<float>(r.crop.top));
    // The crop goes out as origin and size, so edges 100 and 500 give a width of 400.
    put_fixed(b, static_cast<float>(r.crop.right - r.crop.left));  // crop width
    put_fixed(b, static_cast<float>(r.crop.bottom - r.crop.top));  // crop height
    b.push_back(6);
    put_fixed(b, static_cast<float>(r.resolution));
    put_fixed(b, static_cast<float>(r.resolution));
    put_bytes(b, {0, 1});
    return finish(b, kBlock3Buffer);
}

}  // namespace binu

int BuildBinuBlock1(const SeparationJobRecord& record, int dururazi_host) {
    return keep(1, binu::block1(record, dururazi_host != 0));
}

int BuildBinuBlock2(const SeparationJobRecord& record) {
    char description[kIpmDescriptionSize];
    BuildIpmScannerDescription(description);
    return keep(2, binu::block2(record, description));
}

int BuildBinuBlock3(const SeparationJobRecord& record) { return keep(3, binu::block3(record)); }

const uint8_t* BinuBlock(int index) {
    // The range test must come first, because stored() would index outside its array.
    if (index < 1 || index > 3 || stored(index).empty())
        return nullptr;
    // The pointer starts at the length word, so the block spans two bytes more than its Build call
    // returned. It holds until that block is built again.
    return stored(index).data();
}
