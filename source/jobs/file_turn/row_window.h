// The row window of a free turn: the source rows a tile needs, held in
// slots that keep the rows already read, and a row read on its own.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// One slot of the row window: a source row (-1: empty) and its bytes, which
// lie in one row cache of slots × row bytes.
struct RowSlot {
    int row;
    uint8_t* data;
};

// Makes slots 0 .. last - first hold source rows first .. last (clipped to
// the file and to the slots), keeping rows already held. False when a row
// cannot be read; that slot is then empty.
BOOL LoadRowWindow(HANDLE file, RowSlot* slots, int slotCount, int first, int last, int rowBytes, int rowCount);
// Reads row row (rowBytes bytes at 44 + row × rowBytes).
BOOL ReadRawFileRow(HANDLE file, int row, void* buffer, int rowBytes);
