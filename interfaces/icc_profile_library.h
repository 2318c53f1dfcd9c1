/* The profile library's entries: profiles of the colour directory listed
 * by device class, and the texts and header values of each. Kinds are the
 * colour-profile module's (0 scanner, 1 monitor, 2 printer, 4 colour space),
 * each the class of the search that listed it. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Lists the profiles of the ICC device class (a four-character signature)
 * and writes their count as a u16 at the start of result (4 bytes). 0, or
 * -1 for an unknown class or a null result. */
int32_t QVIProfileSearch(uint32_t device_class, void* result);
/* The NUL-terminated text of a tag of the kind's index-th profile: at most
 * 255 characters and a NUL, so text must hold 256 bytes. An empty text for
 * a missing or damaged tag. 0, or -1 for no such profile. */
int32_t QVIGetTagById(uint32_t kind, uint32_t index, uint32_t tag, char* text);
/* Creation date (year, month, day, hours, minutes, seconds) and the data
 * colour space and connection space signatures. 0, or -1. */
int32_t QVIGetProfileHeader(uint32_t kind, uint32_t index, uint16_t* date, uint32_t* colour_space,
                            uint32_t* connection_space);

typedef int32_t (*QVIProfileSearchFn)(uint32_t, void*);
typedef int32_t (*QVIGetTagByIdFn)(uint32_t, uint32_t, uint32_t, char*);
typedef int32_t (*QVIGetProfileHeaderFn)(uint32_t, uint32_t, uint16_t*, uint32_t*, uint32_t*);

#ifdef __cplusplus
}
#endif
