#include "imaging/negative_film.h"

#include <sys/stat.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "imaging/film_settings.h"
#include "imaging/lut_chain.h"
#include "interfaces/image_library.h"
#include "interfaces/status.h"
#include "platform/win/registry.h"
#include "platform/win/system_folder.h"

namespace imaging {
namespace {

std::atomic<bool> g_scanning{false};

// The record's master levels as a neutral pass, so only the film's own
// values shape the tables.
void neutral_master(ScanJob& job) {
    job.Highlight[0] = 255;
    job.Shadow[0] = 0;
    job.Gamma[0] = 100;
}

void copy_final(const uint8_t* block, uint8_t (&tables)[3][256]) {
    for (int k = 0; k < 3; ++k)
        std::memcpy(tables[k], block + QV_LUT_FINAL_RED + 256 * k, 256);
}

// The registry as it stands: registry.ini's identity and times, and the
// store's own count of saves (a write in this process). Two equal stamps
// mean the film settings read the same.
struct RegistryStamp {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    size_t saves = 0;

    bool operator==(const RegistryStamp& other) const {
        return known && other.known && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
               saves == other.saves;
    }
};

RegistryStamp registry_stamp() {
    RegistryStamp stamp;
    stamp.saves = platform::registry_file_saves();
    struct stat info {};
    // The store the registry functions read: the user's copy once written.
    const std::string store = platform::read_side_of(platform::GetWindowsDirectory() + "registry.ini");
    if (::stat(store.c_str(), &info) != 0)
        return stamp;  // no file yet: the call writes one, so nothing is kept
    stamp.known = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
    return stamp;
}

// The record's tone fields, which the table builds read (and may complete:
// a curve of no points becomes the straight line).
constexpr size_t kToneOffset = offsetof(ScanJob, Invert);
constexpr size_t kToneBytes = offsetof(ScanJob, RotationAngle) - offsetof(ScanJob, Invert);

// The parts of a LutBlock the three builds and the film tables write: the
// film tables, the final tables and every colour stage table. The tables
// between belong to no build and are left alone.
struct BlockPart {
    int offset;
    int bytes;
};
constexpr BlockPart kWrittenParts[] = {
    {QV_LUT_FILM_RED, 3 * 256},
    {QV_LUT_FINAL_RED, QV_LUT_LEVELS + 3 * 256 - QV_LUT_FINAL_RED},
    {QV_LUT_CURVES, QV_LUT_BLOCK_SIZE - QV_LUT_CURVES},
};

// What one call made, kept while the registry and every input of the call
// stay the same: a strip after strip of one scan then costs a look at the
// registry file instead of its read and three table builds. One per thread,
// as the preview and the scan thread work on jobs of their own.
struct FilmMemo {
    bool valid = false;
    RegistryStamp stamp;
    int32_t model_id = 0;
    uint32_t film_type = 0;
    bool deep_scan = false;
    uint32_t image_kind = 0;
    uint32_t flags = 0;
    uint8_t tones_before[kToneBytes] = {};
    uint8_t tones_after[kToneBytes] = {};
    uint8_t block[QV_LUT_BLOCK_SIZE] = {};

    bool matches(const RegistryStamp& now, const ScanJob& job, int32_t model, bool deep) const {
        return valid && stamp == now && model_id == model && film_type == job.FilmType && deep_scan == deep &&
               image_kind == job.ImageKind && flags == job.Flags &&
               std::memcmp(tones_before, reinterpret_cast<const uint8_t*>(&job) + kToneOffset, kToneBytes) == 0;
    }
};

thread_local std::unique_ptr<FilmMemo> t_memo;

void restore(const FilmMemo& memo, ScanJob& job, uint8_t* block) {
    for (const BlockPart& part : kWrittenParts)
        std::memcpy(block + part.offset, memo.block + part.offset, static_cast<size_t>(part.bytes));
    std::memcpy(reinterpret_cast<uint8_t*>(&job) + kToneOffset, memo.tones_after, kToneBytes);
}

void remember(FilmMemo& memo, const RegistryStamp& stamp, const uint8_t* tones_before, const ScanJob& job,
              int32_t model_id, bool deep, const uint8_t* block) {
    memo.valid = stamp.known;
    memo.stamp = stamp;
    memo.model_id = model_id;
    memo.film_type = job.FilmType;
    memo.deep_scan = deep;
    memo.image_kind = job.ImageKind;
    memo.flags = job.Flags;
    std::memcpy(memo.tones_before, tones_before, kToneBytes);
    std::memcpy(memo.tones_after, reinterpret_cast<const uint8_t*>(&job) + kToneOffset, kToneBytes);
    for (const BlockPart& part : kWrittenParts)
        std::memcpy(memo.block + part.offset, block + part.offset, static_cast<size_t>(part.bytes));
}

int32_t make_film_tables(ScanJob& job, uint8_t* block, const FilmReadContext& context);

}  // namespace

void set_scan_in_progress(bool on) { g_scanning = on; }
bool scan_in_progress() { return g_scanning.load(); }

int32_t ApplyFilmSettings(ScanJob& job, uint8_t* block, int32_t model_id) {
    if (job.FilmType == 0)
        return status::kOk;
    if (!block)
        return status::kError;
    if (!t_memo) {
        t_memo.reset(new (std::nothrow) FilmMemo);
        if (!t_memo)
            return status::kNoMemory;
    }
    FilmReadContext context;
    context.model_id = model_id;
    context.deep_scan = scan_in_progress() && job.BitsPerSample > 8;
    // Taken before the read: a change while it runs then shows at the next call.
    const RegistryStamp stamp = registry_stamp();
    FilmMemo& memo = *t_memo;
    if (memo.matches(stamp, job, model_id, context.deep_scan)) {
        restore(memo, job, block);
        return status::kOk;
    }
    uint8_t tones_before[kToneBytes];
    std::memcpy(tones_before, reinterpret_cast<const uint8_t*>(&job) + kToneOffset, kToneBytes);
    memo.valid = false;
    const int32_t result = make_film_tables(job, block, context);
    if (result == status::kOk)
        remember(memo, stamp, tones_before, job, model_id, context.deep_scan, block);
    return result;
}

namespace {

int32_t make_film_tables(ScanJob& job, uint8_t* block, const FilmReadContext& context) {
    std::unique_ptr<ScanJob> temporary(new (std::nothrow) ScanJob);
    if (!temporary)
        return status::kNoMemory;
    ScanJob& t = *temporary;
    t = job;
    t.Luts = block;

    // The inverting tables: the model's automatic record on an inverted,
    // otherwise neutral colour record.
    tone_reset(t);
    t.ImageKind = QV_IMAGE_COLOR;
    neutral_master(t);
    t.Invert = 1;
    if (job.FilmType == 1) {
        const int32_t result = ReadAutoFilmSettings(t, context);
        if (result != status::kOk)
            return result;
    }
    BuildLuts(t, block, QV_FLAG_ALL_TABLES);
    uint8_t inverting[3][256];
    copy_final(block, inverting);

    // The make's levels, not inverted.
    tone_reset(t);
    neutral_master(t);
    if (job.FilmType != 1)
        static_cast<void>(ReadFilmSettings(t, context));  // a failure leaves the reset values
    BuildLuts(t, block, QV_FLAG_ALL_TABLES);
    uint8_t levels[3][256];
    copy_final(block, levels);

    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            block[QV_LUT_FILM_RED + 256 * k + i] = inverting[k][levels[k][i]];
    BuildLuts(job, block, QV_FLAG_ALL_TABLES);
    return status::kOk;
}

}  // namespace

void ApplyFilmTables(uint8_t* data, size_t triples, const uint8_t* block) {
    const uint8_t* red = block + QV_LUT_FILM_RED;
    const uint8_t* green = block + QV_LUT_FILM_GREEN;
    const uint8_t* blue = block + QV_LUT_FILM_BLUE;
    for (size_t i = 0; i < triples; ++i, data += 3) {
        data[0] = red[data[0]];
        data[1] = green[data[1]];
        data[2] = blue[data[2]];
    }
}

void ApplyFilmThenTables(uint8_t* data, size_t triples, const uint8_t* block, const uint8_t* red,
                         const uint8_t* green, const uint8_t* blue) {
    uint8_t fused[3][256];
    const uint8_t* const tones[3] = {red, green, blue};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 256; ++i)
            fused[k][i] = tones[k][block[QV_LUT_FILM_RED + 256 * k + i]];
    for (size_t i = 0; i < triples; ++i, data += 3) {
        data[0] = fused[0][data[0]];
        data[1] = fused[1][data[1]];
        data[2] = fused[2][data[2]];
    }
}

}  // namespace imaging
