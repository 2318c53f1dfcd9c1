// The texts a list view shows in one column, row by row, as its user reads
// them.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/list_controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"

namespace twain_test {

inline std::vector<std::string> list_view_column_texts(HWND list, int column) {
    std::vector<std::string> rows;
    const int count = static_cast<int>(platform::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[128] = "";
        platform::LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        platform::SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
        rows.push_back(text);
    }
    return rows;
}

}  // namespace twain_test
