/* The separation program's image library: one entry, ENTRYPOINT, taking a
 * command block. Pointers are native; the argument records below are what
 * each command's argument pointer points at. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* An image in memory: rows of width x bytes per pixel, without padding. */
typedef struct IpmImageDescriptor {
    int16_t BytesPerPixel; /* 3 RGB, 1 grey */
    uint16_t Reserved1;
    int32_t Height;        /* lines */
    int32_t Width;         /* pixels */
    int16_t BytesPerPixel2;
    uint16_t Reserved2;
    uint8_t* Pixels;
    uint32_t DataSize;     /* bytes of pixel data */
} IpmImageDescriptor;

typedef struct IpmCommandBlock {
    uint16_t Command;      /* 1000 open, 1001 size query, 1002 process, 1010 close, 1011 scale */
    uint16_t Reserved1;
    void* Argument;        /* null for 1010 */
    uint32_t Reserved2;
    IpmImageDescriptor* Source;
    IpmImageDescriptor* Destination;
} IpmCommandBlock;

/* 1000: where the library finds its messages and its modules. */
typedef struct IpmOpenArgument {
    uint32_t Reserved1;
    const char* MessageFile;
    const char* ModuleFolder;
    uint32_t Reserved2[3];
} IpmOpenArgument;

/* 1001: the scale; the library writes the scaled image's size in bytes. */
typedef struct IpmSizeArgument {
    float Scale;
    uint32_t ScaledSize;
} IpmSizeArgument;

/* 1002: the 48-byte scanner description and the caller's two values. */
typedef struct IpmProcessArgument {
    const char* ScannerDescription;
    uint32_t Reserved[2];
    uint32_t FirstValue;
    uint32_t SecondValue;
} IpmProcessArgument;

/* 1011's argument is a float: the scale. */

/* The library's status in the low 16 bits, 0 for success. */
typedef uint32_t (*IpmEntryPointFn)(IpmCommandBlock* block);

#ifdef __cplusplus
}
#endif
