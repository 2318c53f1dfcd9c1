/* The records the engine's callers build for a preview or a batch scan, and
 * the notification callback with its codes. Plain C, little-endian, in the
 * design's field order. PreviewRequest holds no pointer and keeps its 300
 * bytes; the batch records start with (or hold) native pointers, so their
 * later fields sit further on than in the 32-bit layout and nothing copies
 * them by a byte count. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "interfaces/scan_job.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Codes of EngineNotifyProc. Any other code is the status that ended the
 * preview or the batch (data null, length 0). */
#define NOTIFY_PREVIEW_START 201 /* null, 0 */
#define NOTIFY_PREVIEW_DATA 202  /* whole lines of 24-bit RGB, bytes */
#define NOTIFY_PREVIEW_DONE 203  /* null, 0 */
#define NOTIFY_SCAN_START 211    /* a frame starts reading */
#define NOTIFY_SCAN_DATA 212     /* one processed strip, just before it is written */
#define NOTIFY_SCAN_DONE 213     /* one entry of the batch is finished */
#define NOTIFY_STOPPED 214       /* ended by QVeStopScan */

/* Called on the engine's worker threads; data is valid only during the call. */
typedef void (*EngineNotifyProc)(void* data, int32_t length, int32_t code);

/* PreviewRequest.Source and ScanBatchHeader.Source */
#define QV_SOURCE_DOCUMENT_FEEDER 1u
#define QV_SOURCE_FLATBED 17u
#define QV_SOURCE_TRANSPARENCY 255u
#define QV_SOURCE_NEGATIVE 221u /* sent to the scanner as 255 */

/* ScanBatchHeader.Mode */
#define QV_BATCH_FRAME_BY_FRAME 0x40u /* one scan per frame */
#define QV_BATCH_ONE_SCAN 0x80u       /* one scan for the whole batch */

/* ScanBatchEntry.FileType */
#define QV_FILE_PSD 1u
#define QV_FILE_PSD_2 2u
#define QV_FILE_BMP 3u
#define QV_FILE_JPEG 4u
#define QV_FILE_PCX 5u
#define QV_FILE_UNSUPPORTED 6u
#define QV_FILE_TGA 7u
#define QV_FILE_TIFF 8u
#define QV_FILE_JPEG_Q1 9u /* 9 to 13: JPEG at quality step 1 to 5 */
#define QV_FILE_JPEG_Q5 13u

/* One quick colour scan of a rectangle of the bed (300 bytes). */
typedef struct PreviewRequest {
    int32_t Left;           /* 0: 1/100 inch */
    int32_t Top;            /* 4: 1/100 inch */
    int32_t Height;         /* 8: 1/100 inch */
    int32_t Width;          /* 12: 1/100 inch */
    uint16_t ResolutionX;   /* 16: dpi */
    uint16_t ResolutionY;   /* 18: dpi */
    uint8_t Source;         /* 20: QV_SOURCE_* */
    uint8_t FrameByte34;    /* 21: copied into frame byte 34; 1 */
    uint8_t Byte22;         /* 22: 128, not read by the engine */
    uint8_t Byte23;         /* 23: 80, likewise */
    uint8_t Byte24;         /* 24: 128, likewise */
    uint8_t Byte25;         /* 25: 255, likewise */
    uint8_t Reserved26[4];  /* 26 */
    uint8_t ImageKind;      /* 30: the current job's kind, not read by the engine */
    uint8_t Reserved31[269]; /* 31: zero */
} PreviewRequest;

struct ScanBatchEntry;

/* A batch: the chain of entries and how to scan it. */
typedef struct ScanBatchHeader {
    struct ScanBatchEntry* FirstEntry; /* 0 */
    uint8_t Source;          /* 4: QV_SOURCE_* */
    uint8_t Mode;            /* 5: QV_BATCH_* */
    uint8_t EntryCount;      /* 6 */
    uint8_t Reserved7[2];    /* 7 */
    uint8_t Quality;         /* 9: 1 quality, 0 speed; not read by the engine */
    uint8_t Reserved10[2];   /* 10 */
} ScanBatchHeader;

/* One frame of a batch (also the argument of QVeScanProof). */
typedef struct ScanBatchEntry {
    ScanJob Job;             /* 0: changed by the engine while it sets the frame up */
    char OutputPath[256];    /* 2116 */
    uint32_t FileType;       /* 2372: QV_FILE_* */
    int32_t FrameRect[4];    /* 2376: left, top, right, bottom in 1/Job.RectDpi inch */
    uint8_t Reserved2392[2]; /* 2392 */
    uint16_t Flag2394;       /* 2394: 0 or 1, not read by the engine */
    uint8_t Reserved2396[4]; /* 2396 */
    struct ScanBatchEntry* Next; /* 2400: null after the last */
} ScanBatchEntry;

#ifdef __cplusplus
}

static_assert(sizeof(PreviewRequest) == 300, "PreviewRequest is 300 bytes");
static_assert(offsetof(PreviewRequest, ResolutionX) == 16, "ResolutionX at 16");
static_assert(offsetof(PreviewRequest, Source) == 20, "Source at 20");
static_assert(offsetof(PreviewRequest, ImageKind) == 30, "ImageKind at 30");
/* After the leading pointer the header's bytes keep their design spacing. */
static_assert(offsetof(ScanBatchHeader, Mode) - offsetof(ScanBatchHeader, Source) == 1, "Mode");
static_assert(offsetof(ScanBatchHeader, EntryCount) - offsetof(ScanBatchHeader, Source) == 2,
              "EntryCount");
static_assert(offsetof(ScanBatchHeader, Quality) - offsetof(ScanBatchHeader, Source) == 5, "Quality");
/* Behind the record the entry's fields keep their design spacing. */
static_assert(offsetof(ScanBatchEntry, OutputPath) == sizeof(ScanJob), "path after the record");
static_assert(offsetof(ScanBatchEntry, FileType) - offsetof(ScanBatchEntry, OutputPath) == 2372 - 2116,
              "FileType");
static_assert(offsetof(ScanBatchEntry, FrameRect) - offsetof(ScanBatchEntry, OutputPath) == 2376 - 2116,
              "FrameRect");
static_assert(offsetof(ScanBatchEntry, Flag2394) - offsetof(ScanBatchEntry, OutputPath) == 2394 - 2116,
              "Flag2394");
static_assert(offsetof(ScanBatchEntry, Next) - offsetof(ScanBatchEntry, OutputPath) >= 2400 - 2116,
              "Next last");
#endif
