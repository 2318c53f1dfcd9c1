// Pixels to the display: through a shared-memory segment when the server
// offers the extension (one copy into the segment, none through the
// socket), else as image requests cut to the server's request size.
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ui/x11/x11_display.h"

namespace x11 {

namespace {

// The segment grows to the largest put and is kept; the server reads it
// before the next put overwrites it (put waits for the server).
struct Segment {
    // -1 since 0 is a valid System V segment id.
    int shmid = -1;
    // Null means no segment is attached, which is what release_segment tests.
    void* address = nullptr;
    size_t size = 0;
    xcb_shm_seg_t seg = 0;
};
Segment g_segment;

// Does nothing when no segment is attached, so it can be called at any time. The segment is
// already marked for removal, so detaching on both sides is all it takes to free it.
void release_segment(Display& d) {
    if (g_segment.address == nullptr)
        return;
    xcb_shm_detach(d.connection, g_segment.seg);
    shmdt(g_segment.address);
    // The size must go back to 0 with the address, or ensure_segment would accept a segment that
    // is no longer mapped.
    g_segment = Segment{};
}

// Gives true once g_segment holds at least the asked bytes. A larger segment is kept as it is. A
// smaller one is released before its successor is made, so after a false g_segment is empty.
bool ensure_segment(Display& d, size_t bytes) {
    if (g_segment.size >= bytes)
        return true;
    release_segment(d);
    // The floor is 3,145,728 bytes: a 200 by 100 put needs 80,000 but gets the floor, and later
    // puts up to 1024 by 768 reuse it.
    const size_t size = std::max<size_t>(bytes, 1024 * 768 * 4);
    const int shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shmid < 0)
        return false;
    void* address = shmat(shmid, nullptr, 0);
    // Marked for removal at once: it goes when both sides have detached,
    // even if this process dies.
    shmctl(shmid, IPC_RMID, nullptr);
    // shmat reports failure as -1, not as null.
    if (address == reinterpret_cast<void*>(-1))
        return false;
    const xcb_shm_seg_t seg = xcb_generate_id(d.connection);
    // The checked form waits for the server's verdict. A server on another host may offer the
    // extension and still be unable to attach this memory, which shows only here.
    xcb_generic_error_t* error =
        xcb_request_check(d.connection, xcb_shm_attach_checked(d.connection, seg, static_cast<uint32_t>(shmid), 0));
    if (error != nullptr) {
        std::free(error);
        shmdt(address);
        return false;
    }
    g_segment = Segment{shmid, address, size, seg};
    return true;
}

// The server handles a connection's requests in order, so the reply to this cheap query proves
// that the put sent before it has been carried out. Waiting for a reply can also move events from
// the socket into xcb's own queue, hence the wake.
void wait_for_server(Display& d) {
    std::free(xcb_get_input_focus_reply(d.connection, xcb_get_input_focus(d.connection), nullptr));
    wake_reader(d);
}

// Sends the picture as bands of whole rows, top to bottom. The stride counts pixels, not bytes.
// Nothing is flushed here.
void put_through_socket(Display& d, xcb_window_t id, const uint32_t* pixels, int32_t stride, int32_t x,
                        int32_t y, int32_t width, int32_t height) {
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    // Holds back 64 bytes of each request for what precedes the pixels.
    const size_t budget = d.max_request_bytes > 64 ? d.max_request_bytes - 64 : row_bytes;
    // With a limit of 262,144 bytes and a width of 1000, the budget is 262,080 and a row 4000, so
    // 65 rows go at a time. The minimum of one row keeps the loop advancing when a row exceeds the
    // budget.
    const int32_t rows_per_request = static_cast<int32_t>(std::max<size_t>(1, budget / row_bytes));
    std::vector<uint32_t> band;
    for (int32_t top = 0; top < height; top += rows_per_request) {
        const int32_t rows = std::min(rows_per_request, height - top);
        const uint8_t* data;
        // An image request has no stride field, so rows go straight from the caller's buffer only
        // when they touch; otherwise they are packed into band first.
        if (stride == width) {
            data = reinterpret_cast<const uint8_t*>(pixels + static_cast<size_t>(top) * stride);
        } else {
            band.resize(static_cast<size_t>(rows) * width);
            for (int32_t r = 0; r < rows; ++r)
                std::memcpy(band.data() + static_cast<size_t>(r) * width,
                            pixels + static_cast<size_t>(top + r) * stride, row_bytes);
            data = reinterpret_cast<const uint8_t*>(band.data());
        }
        xcb_put_image(d.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, d.gc, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(rows), static_cast<int16_t>(x), static_cast<int16_t>(y + top), 0,
                      d.depth, static_cast<uint32_t>(row_bytes * rows), data);
    }
}

}  // namespace

void put(PresenterWindow w, const uint32_t* pixels, int32_t stride, int32_t x, int32_t y, int32_t width,
         int32_t height) {
    Display* d = display();
    if (d == nullptr || d->lost.load() || pixels == nullptr || width <= 0 || height <= 0)
        return;
    xcb_window_t id = 0;
    {
        // Held through the copy and the wait, so a second put cannot overwrite the segment while
        // the server is still reading it.
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->windows.find(w);
        if (it == d->windows.end())
            return;
        id = it->second.id;
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        // The choice sticks: later puts skip the attempt and go through the socket.
        if (d->shm && !ensure_segment(*d, bytes))
            d->shm = false;  // the server or the system refused: the socket it is
        // Rows are packed at the put's own width, whatever the source stride, because the request
        // below gives that width as the whole image's.
        if (d->shm) {
            uint32_t* out = static_cast<uint32_t*>(g_segment.address);
            for (int32_t r = 0; r < height; ++r)
                std::memcpy(out + static_cast<size_t>(r) * width, pixels + static_cast<size_t>(r) * stride,
                            static_cast<size_t>(width) * 4);
            xcb_shm_put_image(d->connection, id, d->gc, static_cast<uint16_t>(width),
                              static_cast<uint16_t>(height), 0, 0, static_cast<uint16_t>(width),
                              static_cast<uint16_t>(height), static_cast<int16_t>(x), static_cast<int16_t>(y),
                              d->depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, g_segment.seg, 0);
            wait_for_server(*d);
            return;
        }
    }
    // Needs only the copied id, so the lock is already released.
    put_through_socket(*d, id, pixels, stride, x, y, width, height);
}

// Puts through the socket may sit in xcb's buffer until this runs; the shared-memory path has
// already been pushed out by its wait.
void flush() {
    Display* d = display();
    if (d == nullptr || d->lost.load())
        return;
    xcb_flush(d->connection);
}

// Does not look at the lost flag, since this process's mapping has to be detached even when the
// connection is gone.
void release_put_buffer() {
    Display* d = display();
    if (d != nullptr)
        release_segment(*d);
}

}  // namespace x11
