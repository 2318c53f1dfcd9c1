/* The display presenter: a library that shows the window layer's top-level
 * windows on a desktop and feeds its mouse and keyboard back as input. The
 * window layer loads it by name and binds one entry, PresenterGetOps; the
 * presenter never calls into the layer except through the host record it
 * is given. Plain C, so either side can be rebuilt alone. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PRESENTER_ABI_VERSION 1

/* Window handles cross as opaque integers. */
typedef uintptr_t PresenterWindow;

/* What a presented window is, as the window manager needs it. */
enum PresenterWindowKind {
    PRESENTER_FRAMED = 0,     /* caption and frame drawn by the window manager */
    PRESENTER_UNDECORATED = 1,/* a popup without caption */
    PRESENTER_OVERRIDE = 2    /* menus and tooltips: placed exactly, never managed */
};

/* Input events, coordinates relative to the presented area's top left. */
enum PresenterEventType {
    PRESENTER_MOTION = 1,
    PRESENTER_BUTTON_DOWN = 2, /* button: 1 left, 2 middle, 3 right */
    PRESENTER_BUTTON_UP = 3,
    PRESENTER_KEY_DOWN = 4,    /* key: a virtual key code */
    PRESENTER_KEY_UP = 5,
    PRESENTER_CHARACTER = 6,   /* key: a Windows-1252 byte */
    PRESENTER_CLOSE = 7,       /* the window manager asks the window to close */
    PRESENTER_CONFIGURE = 8,   /* moved or resized by the window manager: x, y, width, height in root coordinates */
    PRESENTER_EXPOSE = 9,      /* part of the window must be shown again: x, y, width, height */
    PRESENTER_LOST = 10,       /* the display went away; every window is headless now */
    PRESENTER_TRAY = 11        /* the mouse on a tray icon: window and key name the icon,
                                  button the mouse message (513 to 520) */
};

typedef struct PresenterEvent {
    int32_t type;
    PresenterWindow window;
    int32_t x, y, width, height;
    int32_t button;
    uint32_t key;
} PresenterEvent;

typedef struct PresenterHost {
    uint32_t size;
    void* context;
    /* Called on the presenter's reader thread whenever events wait; the
     * layer takes them with next_event on the windows' own threads. */
    void (*events_waiting)(void* context);
} PresenterHost;

typedef struct PresenterOps {
    uint32_t size;
    uint32_t abi_version;
    /* Connects to display (null: $DISPLAY). 0 on success; otherwise why
     * gets a reason and nothing else may be called. */
    int (*connect)(const char* display, const PresenterHost* host, char* why, size_t why_size);
    void (*disconnect)(void);
    void (*screen_size)(int32_t* width, int32_t* height);

    /* Windows. Positions are the presented area's top left in root
     * coordinates; titles are Windows-1252. */
    int (*create_window)(PresenterWindow window, int32_t kind, int32_t x, int32_t y, int32_t width,
                         int32_t height, PresenterWindow owner, const char* title);
    void (*destroy_window)(PresenterWindow window);
    void (*show_window)(PresenterWindow window, int32_t shown, int32_t minimised);
    void (*move_window)(PresenterWindow window, int32_t x, int32_t y, int32_t width, int32_t height);
    void (*set_title)(PresenterWindow window, const char* title);
    void (*set_modal)(PresenterWindow window, int32_t modal);
    void (*raise_window)(PresenterWindow window, int32_t topmost, int32_t focus);

    /* Copies a part of a window's pixels (0x00RRGGBB, rows top first,
     * stride in pixels) to the display; x, y place it in the window. */
    void (*put)(PresenterWindow window, const uint32_t* pixels, int32_t stride, int32_t x,
                int32_t y, int32_t width, int32_t height);
    /* Sends what was put; returns when the display has taken it. */
    void (*flush)(void);

    /* Takes the next waiting event of any window into out; 0 when none. */
    int (*next_event)(PresenterEvent* out);

    /* The pointer: grab for a capture, confine to a root rectangle (null
     * frees), warp, and the cursor shape (a 32-bit image with its hot spot;
     * null pixels: the default arrow). Cursor pixels are 0xAARRGGBB: alpha
     * 0 shows the window through, anything else is the pixel's colour. */
    void (*grab_pointer)(PresenterWindow window, int32_t grab);
    void (*confine_pointer)(const int32_t* root_rect);
    void (*warp_pointer)(int32_t root_x, int32_t root_y);
    void (*set_cursor)(PresenterWindow window, const uint32_t* pixels, int32_t width,
                       int32_t height, int32_t hot_x, int32_t hot_y);

    /* Tray icons, keyed by their window and id: docked in the desktop's
     * system tray when one runs, else a small window titled with the tip.
     * pixels is a PRESENTER_TRAY_SIDE-square 0x00RRGGBB image. */
    int (*tray_add)(PresenterWindow window, uint32_t id, const uint32_t* pixels, const char* tip);
    void (*tray_set_tip)(PresenterWindow window, uint32_t id, const char* tip);
    void (*tray_remove)(PresenterWindow window, uint32_t id);
} PresenterOps;

#define PRESENTER_TRAY_SIDE 22

/* The one export of a presenter library. */
typedef const PresenterOps* (*PresenterGetOpsProc)(void);
const PresenterOps* PresenterGetOps(void);

#ifdef __cplusplus
}
#endif
