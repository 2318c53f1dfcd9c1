// The job list window's button pictures, each as it looks enabled and
// disabled, on the transparent grey 0xC0C0C0, drawn at build time.
#pragma once

#include <cstdint>
#include <vector>

namespace rcgen {

struct JobListPicture {
    int id;
    // 0x00RRGGBB of pixel (x, y) of a w x h picture.
    uint32_t (*colour)(int x, int y, int w, int h);
};

// Duplicate, rename, delete and information, enabled and disabled.
std::vector<JobListPicture> job_list_pictures();

}  // namespace rcgen
