/*
 * Brings a run of source rows into consecutive slots and reads from the file only those that no
 * reusable run already holds. Slots are swapped whole, row number and data pointer together, so no
 * pixels are copied and no buffer is lost. Each read seeks to its own offset first, which lets
 * rows be read in either direction.
 */
#include "source/jobs/file_turn/row_window.h"

#include <algorithm>
#include <utility>

#include "platform/win/files.h"
#include "source/jobs/buffer_file.h"

BOOL ReadRawFileRow(HANDLE file, int row, void* buffer, int rowBytes) {
    if (row < 0 || rowBytes <= 0)
        return FALSE;
    const uint64_t offset = buffer_file::kHeaderSize + uint64_t{static_cast<uint32_t>(row)} *
                                                           static_cast<uint32_t>(rowBytes);
    LONG high = static_cast<LONG>(offset >> 32);
    // The failure value can also be a valid low half of an offset, so only the last error tells
    // the two apart.
    if (platform::SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        platform::GetLastError() != NO_ERROR)
        return FALSE;
    DWORD done = 0;
    return platform::ReadFile(file, buffer, static_cast<DWORD>(rowBytes), &done, nullptr) &&
           done == static_cast<DWORD>(rowBytes);
}

BOOL LoadRowWindow(HANDLE file, RowSlot* slots, int slotCount, int first, int last, int rowBytes, int rowCount) {
    if (slotCount <= 0 || last < 0 || first >= rowCount)
        return TRUE;
    first = std::max(first, 0);
    last = std::min(last, rowCount - 1);
    // The window never spans more rows than there are slots.
    last = std::min(last, first + slotCount - 1);
    if (last < first)
        return TRUE;
    const int count = last - first + 1;
    bool complete = true;
    auto read_into = [&](int slot, int row) {
        slots[slot].row = row;
        if (!ReadRawFileRow(file, row, slots[slot].data, rowBytes)) {
            // A failed read may have overwritten part of the buffer, so the slot must not match
            // this row in a later call. The remaining rows are still tried.
            slots[slot].row = -1;
            complete = false;
        }
    };
    int at_first = -1;
    int at_last = -1;
    for (int i = 0; i < slotCount; ++i) {
        if (slots[i].row == first && at_first < 0)
            at_first = i;
        if (slots[i].row == last && at_last < 0)
            at_last = i;
    }
    if (at_first >= 0) {
        // The run that starts with the first row moves to the front; the
        // rows after it are read.
        int run = 0;
        // With rows 10 to 14 held and 12 to 16 wanted, at_first is 2 and the run is 3: rows 12 to
        // 14 move to slots 0 to 2, and 15 and 16 are read.
        while (run < count && at_first + run < slotCount && slots[at_first + run].row == first + run)
            ++run;
        for (int j = 0; j < run; ++j)
            std::swap(slots[j], slots[at_first + j]);
        for (int j = run; j < count; ++j)
            read_into(j, first + j);
        return complete ? TRUE : FALSE;
    }
    if (at_last >= 0) {
        // The run that ends with the last row moves to the end of the
        // window; the rows before it are read from the bottom up.
        int run = 0;
        while (run < count && at_last - run >= 0 && slots[at_last - run].row == last - run)
            ++run;
        const int from = at_last - run + 1;
        const int to = count - run;
        // With 12 to 16 held and 10 to 14 wanted, from is 0 and to is 2. Moving up starts with the
        // highest slot, since the two ranges overlap and a row would otherwise be displaced before
        // its own move.
        if (to > from) {
            for (int j = run - 1; j >= 0; --j)
                std::swap(slots[to + j], slots[from + j]);
        } else {
            for (int j = 0; j < run; ++j)
                std::swap(slots[to + j], slots[from + j]);
        }
        for (int j = to - 1; j >= 0; --j)
            read_into(j, first + j);
        return complete ? TRUE : FALSE;
    }
    for (int j = 0; j < count; ++j)
        read_into(j, first + j);
    return complete ? TRUE : FALSE;
}
