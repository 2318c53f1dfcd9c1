// The samplers of a free turn: each target pixel is mapped through the
// transform and takes the nearest source pixel or a bilinear blend of four,
// read from the row window (or a row read on its own). The kernels are
// chosen once, by the pixel layout and the sampling; each row of a tile
// then takes the one that tests no edge when the whole row maps well
// inside the source and onto rows the window holds.
#pragma once

#include <cstdint>
#include <vector>

#include "source/jobs/file_turn/row_window.h"
#include "source/jobs/file_turn/turn_geometry.h"

namespace file_turn {

// The source rows a tile reads: the row window's slots, and a spare row for
// a row outside it (the tile plan rounds differently from a pixel), which
// is read on its own rather than taken from a wrong slot.
class RowSource {
public:
    RowSource(HANDLE file, int row_bytes, int row_count);

    // The slots the window keeps its rows in.
    void attach(RowSlot* slots, int count) {
        m_slots = slots;
        m_slot_count = count;
    }
    // Rows first .. last into the window (clipped); false when one cannot
    // be read.
    bool load(int first, int last);
    const uint8_t* row(int row) {
        const int slot = row - m_window_first;
        if (slot >= 0 && slot < m_window_count && m_slots[slot].row == row)
            return m_slots[slot].data;
        return read_spare(row);
    }
    // Whether the window holds every row first .. last.
    bool holds(int first, int last) const {
        return first >= m_window_first && last < m_window_first + m_window_count;
    }
    // A row the window holds.
    const uint8_t* held(int row) const { return m_slots[row - m_window_first].data; }

private:
    const uint8_t* read_spare(int row);

    HANDLE m_file;
    const int m_row_bytes;
    const int m_row_count;
    RowSlot* m_slots = nullptr;
    int m_slot_count = 0;
    int m_window_first = 0;
    int m_window_count = 0;
    std::vector<uint8_t> m_spare;
};

class FreeSampler {
public:
    explicit FreeSampler(const TurnGeometry& geometry);

    // Target pixels x0 .. x1 - 1 of row y into out.
    void sample_row(int x0, int x1, int y, uint8_t* out, RowSource& rows) const {
        const Kernel kernel = inside(x0, x1, y, rows) ? m_inside : m_edge;
        (this->*kernel)(x0, x1, y, out, rows);
    }

private:
    using Kernel = void (FreeSampler::*)(int, int, int, uint8_t*, RowSource&) const;

    template <int Pixel>
    void choose_nearest();
    template <int Bytes, int Samples>
    void choose_bilinear();
    // Whether every pixel x0 .. x1 - 1 of row y samples away from the
    // source's edges, from rows the window holds.
    bool inside(int x0, int x1, int y, const RowSource& rows) const;

    // Pixel bytes (0: as the file has), Bytes per sample and Samples per
    // pixel (0: as the file has); the _inside kernels test no edge.
    template <int Pixel>
    void nearest(int x0, int x1, int y, uint8_t* out, RowSource& rows) const;
    template <int Pixel>
    void nearest_inside(int x0, int x1, int y, uint8_t* out, RowSource& rows) const;
    template <int Bytes, int Samples>
    void bilinear(int x0, int x1, int y, uint8_t* out, RowSource& rows) const;
    template <int Bytes, int Samples, bool Copies>
    void bilinear_inside(int x0, int x1, int y, uint8_t* out, RowSource& rows) const;

    const TurnGeometry& m_geometry;
    Kernel m_edge = nullptr;
    Kernel m_inside = nullptr;
};

}  // namespace file_turn
