/* The colour-profile module's entry QCM_Command and the blocks it fills,
 * byte-exact and packed: the module copies each reply into the caller's
 * block cut to the length the caller names, so every offset counts. All
 * fields little-endian. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Commands */
#define QCM_QUERY 0u
#define QCM_OPEN 1u
#define QCM_COUNTS 2u
#define QCM_PROFILE_INFO 3u
#define QCM_SELECT 4u
#define QCM_TRANSFORM 5u
#define QCM_CLOSE 6u
#define QCM_VERSION 7u

/* Status: result class in the high word, flags below. */
#define QCM_DONE 0x00000u
#define QCM_NOT_OPEN 0x10000u
#define QCM_UNKNOWN_COMMAND 0x20000u
#define QCM_REFUSED 0x30000u
#define QCM_NO_MEMORY 0x40000u
#define QCM_BAD_INDEX 0x50000u
#define QCM_BAD_KIND 0x60000u
#define QCM_ALREADY_OPEN 0x80000u
#define QCM_BUFFER_TOO_SMALL 0x90000u
#define QCM_NO_PROFILES 0xE0000u
#define QCM_FLAG_CUT 0x1u
#define QCM_FLAG_SPACES_ONLY 0x8u

/* Profile kinds */
#define QCM_KIND_SCANNER 0u
#define QCM_KIND_MONITOR 1u
#define QCM_KIND_PRINTER 2u
#define QCM_KIND_SPACE 4u

#pragma pack(push, 1)

typedef struct QcmOpenBlock {
    uint32_t catalogue;          /* 0: written 0 on success */
} QcmOpenBlock;

typedef struct QcmProfileCounts {
    uint16_t length;             /* 0: 28 */
    uint16_t scanner;            /* 2 */
    uint16_t monitor;            /* 4 */
    uint16_t printer;            /* 6 */
    uint16_t space;              /* 8 */
    uint8_t reserved[18];        /* 10 */
} QcmProfileCounts;

typedef struct QcmProfileInfoRequest {
    uint16_t length;             /* 0: 1102 */
    uint16_t kind;               /* 2 */
    uint16_t index;              /* 4 */
} QcmProfileInfoRequest;

typedef struct QcmProfileInfoReply {
    uint16_t length;             /* 0: 1102 */
    uint16_t kind;               /* 2 */
    uint16_t index;              /* 4 */
    char manufacturer[256];      /* 6: 'dmnd' */
    char model[256];             /* 262: 'dmdd' */
    char setting[256];           /* 518: 'K007' */
    char description[256];       /* 774: 'desc' */
    uint16_t date[6];            /* 1030: year, month, day, hours, minutes, seconds */
    uint16_t reserved1042;       /* 1042 */
    uint16_t k018;               /* 1044: 1 when 'K018' is "1", else 2 */
    uint16_t k021;               /* 1046: likewise for 'K021' */
    uint16_t colour_space;       /* 1048: QcmColourSpaceCode */
    uint32_t zero1050;           /* 1050 */
    uint32_t zero1054;           /* 1054 */
    uint32_t flags;              /* 1058: 0x300 */
    uint16_t connection_space;   /* 1062: QcmColourSpaceCode */
    uint8_t reserved[38];        /* 1064 */
} QcmProfileInfoReply;

typedef struct QcmSelectRequest {
    uint16_t length;             /* 0: 30 */
    uint16_t route;              /* 2: 0..7 */
    uint16_t scanner;            /* 4 */
    uint16_t monitor;            /* 6 */
    uint16_t printer;            /* 8 */
    uint16_t space;              /* 10 */
    uint8_t flag;                /* 12: kept, not used */
    uint8_t reserved[17];        /* 13 */
} QcmSelectRequest;

typedef struct QcmPixelLayout {
    uint16_t kind;               /* 0: 1 or 2 three samples, 4 four */
    uint16_t sample_code;        /* 2: 3 for 8-bit, 5 for 16-bit */
    uint16_t bits;               /* 4 */
    uint32_t bytes_per_line;     /* 6 */
    uint32_t pixels_per_line;    /* 10 */
    uint32_t lines;              /* 14 */
    uint32_t buffer_size;        /* 18 */
    uint32_t buffer_address;     /* 22: a 32-bit slot the module never reads */
    uint8_t reserved[20];        /* 26 */
} QcmPixelLayout;

typedef struct QcmTransformBlock {
    uint16_t length;             /* 0: 118 */
    QcmPixelLayout source;       /* 2 */
    QcmPixelLayout target;       /* 48 */
    uint32_t target_size;        /* 94: out, lines x bytes per line */
    uint8_t reserved[20];        /* 98 */
} QcmTransformBlock;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(QcmOpenBlock) == 4, "QcmOpenBlock is 4 bytes");
static_assert(sizeof(QcmProfileCounts) == 28, "QcmProfileCounts is 28 bytes");
static_assert(sizeof(QcmProfileInfoRequest) == 6, "request head is 6 bytes");
static_assert(sizeof(QcmProfileInfoReply) == 1102, "QcmProfileInfoReply is 1102 bytes");
static_assert(offsetof(QcmProfileInfoReply, date) == 1030, "date at 1030");
static_assert(offsetof(QcmProfileInfoReply, k018) == 1044, "K018 at 1044");
static_assert(offsetof(QcmProfileInfoReply, flags) == 1058, "flags at 1058");
static_assert(offsetof(QcmProfileInfoReply, connection_space) == 1062, "PCS at 1062");
static_assert(sizeof(QcmSelectRequest) == 30, "QcmSelectRequest is 30 bytes");
static_assert(sizeof(QcmPixelLayout) == 46, "QcmPixelLayout is 46 bytes");
static_assert(offsetof(QcmPixelLayout, buffer_address) == 22, "address slot at 22");
static_assert(sizeof(QcmTransformBlock) == 118, "QcmTransformBlock is 118 bytes");
static_assert(offsetof(QcmTransformBlock, target) == 48, "target layout at 48");
static_assert(offsetof(QcmTransformBlock, target_size) == 94, "target size at 94");
#endif

uint32_t QCM_Command(uint32_t command, void* block);
typedef uint32_t (*QCM_CommandFn)(uint32_t, void*);

#ifdef __cplusplus
}
#endif
