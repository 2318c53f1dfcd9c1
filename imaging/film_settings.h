// The negative-film settings in the registry store: one tree of records per
// scanner model, film make and speed, written with the built-in values the
// first time the root is missing, and the two readers that put a record's
// values into a ScanJob. negative_film.cpp turns them into film tables.
#pragma once

#include <cstdint>

#include "interfaces/scan_job.h"
#include "platform/win/types.h"

namespace imaging {

inline constexpr const char* kFilmRoot = "SOFTWARE\\Ventora\\QVDSPLib\\NegativeSettings";
inline constexpr int kFilmModels = 13;
inline constexpr int kFilmMakes = 4;
inline constexpr int kFilmSpeeds = 3;

// The model key of a model id: 0 and every id above 12 (as an unsigned
// 16-bit value, so negative ids too) are the automatic model.
int film_model_index(int32_t model_id);
const char* film_model_key(int model_index);
const char* film_make_key(int make);    // 0..3: Agfa, Fuji, Kodak, Konica
const char* film_speed_key(int speed);  // 0..2: "100", "200", "400"

// The make and speed a film code selects; code 1 (automatic) and 0 select
// none and report false.
struct FilmChoice {
    int make;
    int speed;
};
bool film_choice(uint32_t film_code, FilmChoice* choice);

// A make record as the registry holds it and the built-in one.
struct FilmRecord {
    int16_t red_highlight;
    uint8_t red_shadow, red_gamma;
    uint8_t green_highlight, green_shadow, green_gamma;
    uint8_t blue_highlight, blue_shadow, blue_gamma;
};
FilmRecord builtin_film_record(int model_index, FilmChoice choice);

// The automatic record: red, green, blue in turn.
struct AutoFilmRecord {
    int8_t shadow[3];
    int8_t midtone[3];
    int8_t highlight[3];
    int16_t gamma[3];
    uint16_t curve_values[160];  // at most 50 filled
};
AutoFilmRecord builtin_auto_film_record();
inline constexpr int kDefaultPointValues = 29;
extern const uint16_t kDefaultPoints[kDefaultPointValues];

// Writes the whole default tree under root.
void WriteDefaultNegativeSettings(HKEY root);

// Where the readers find the tree and what the scan is doing: red and green
// trade places in deep scans.
struct FilmReadContext {
    int32_t model_id = 3;
    bool deep_scan = false;  // a scan of 16-bit samples is in progress
};

// The model's DefaultFilm into the record's balance, gammas and curves;
// FilmType picks nothing here. A key or value that cannot be read gives the
// built-in value. 0, or kNoMemory.
[[nodiscard]] int32_t ReadAutoFilmSettings(ScanJob& job, const FilmReadContext& context);
// The make and speed record that the job's FilmType selects into its
// highlights, shadows and gammas (x 10); FilmType 1 changes nothing.
[[nodiscard]] int32_t ReadFilmSettings(ScanJob& job, const FilmReadContext& context);

}  // namespace imaging
