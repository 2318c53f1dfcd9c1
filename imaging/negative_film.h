// Negative film: the three film tables (red, green, blue at the head of a
// LutBlock) that turn a scanned colour negative into a positive, built from
// the make's levels and the model's inverting record (film_settings.h), and
// their pass over RGB bytes. The preview commands and the strip chain call
// it whenever a job's FilmType is set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interfaces/scan_job.h"

namespace imaging {

// On from the start of a scan to its end: the film readers exchange red and
// green for deep scans only while a scan runs.
void set_scan_in_progress(bool on);
bool scan_in_progress();

// Makes the film tables in block (a whole LutBlock, which the job's own
// final tables are rebuilt into afterwards) from the registry's settings for
// the model and the job's FilmType. FilmType 0 touches nothing. 0, or
// kNoMemory before any registry access.
[[nodiscard]] int32_t ApplyFilmSettings(ScanJob& job, uint8_t* block, int32_t model_id);

// Red, green, blue byte triples through film tables 0, 256 and 512; deep
// samples go through byte by byte, as the channel tables take them.
void ApplyFilmTables(uint8_t* data, size_t triples, const uint8_t* block);

// The film tables followed by three more byte tables (red, green, blue: the
// tone tables the film feeds) in one pass, each film table composed into
// its tone table first; the same bytes as ApplyFilmTables then the tone pass.
void ApplyFilmThenTables(uint8_t* data, size_t triples, const uint8_t* block, const uint8_t* red,
                         const uint8_t* green, const uint8_t* blue);

}  // namespace imaging
