// The three option blocks that travel with a separation hand-off file as
// private TIFF tags, and the job values they are made from. Each block is
// a tag block for the file writer: a little-endian length word, then the
// block's bytes, whose numbers are big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

// What the hand-off gathers of a job for its option blocks.
struct SeparationJobRecord {
    int channel_kind = 1;          // 3: three tone tables; 1: one
    std::string output_folder;     // with its closing separator
    int mode_number = 0;           // the scanner description's mode digit, as a number
    int tone[4] = {655, 305, 605, 302};  // thousandths
    int mirror_horizontal = 0;
    int mirror_vertical = 0;
    int scale_x_percent = 100;
    int scale_y_percent = 100;
    int angle_milli = 0;           // thousandths of a degree
    RECT crop{};                   // output pixels
    int resolution = 0;
    std::vector<uint8_t> tables;   // 256 bytes per channel: red, green, blue, or grey
    int16_t table_values[2] = {0, 0};
};

namespace binu {

// x as the blocks write numbers: the integer part (towards zero) as a signed
// big-endian 16-bit value, then the signed fraction as a 16-bit big-endian
// value in 1/65535 steps (0.655 is 00 00 A7 AD, -0.5 is 00 00 80 00).
void put_fixed(std::vector<uint8_t>& out, float x);

// The tone values of a hand-off: the kit's defaults, or -1000 each for a
// colour-to-grey job a dururazi host drives once the program is 4.2 or later.
void tone_parameters(bool dururazi_host, int scan_mode, bool version_4_2, int out[4]);
// The scanner description's digit as a number; 0 for a mode without one.
int mode_number(int scan_mode);

// The blocks as the file writer takes them, length word first; empty when
// the block would not fit its buffer (1000, 2000 and 100 bytes).
std::vector<uint8_t> block1(const SeparationJobRecord& record, bool dururazi_host);
std::vector<uint8_t> block2(const SeparationJobRecord& record, const char description[48]);
std::vector<uint8_t> block3(const SeparationJobRecord& record);

}  // namespace binu

// Each rebuilds its block for the next hand-off and returns the length
// after the length word; 0 leaves no block, and the writer gets no command
// for it. BinuBlock gives the block (1 to 3) as built, null when there is none.
int BuildBinuBlock1(const SeparationJobRecord& record, int dururazi_host);
int BuildBinuBlock2(const SeparationJobRecord& record);
int BuildBinuBlock3(const SeparationJobRecord& record);
const uint8_t* BinuBlock(int index);
