// Colour management in the Win32 form the image library calls, over Little
// CMS 2: profiles opened from files, multi-profile transforms whose
// pixel-format pairs are made on first use, and bitmap translation with line
// strides. Failures can be injected and chains recorded: see icm_hooks.h.
#pragma once

#include "platform/win/types.h"

typedef void* HPROFILE;
typedef void* HTRANSFORM;

#define PROFILE_FILENAME 1u
#define PROFILE_MEMBUFFER 2u
#define PROFILE_READ 1u

struct PROFILE {
    DWORD dwType;        // PROFILE_FILENAME: pProfileData is a path
    void* pProfileData;
    DWORD cbDataSize;
};

// The header fields colour matching reads, in machine order.
struct PROFILEHEADER {
    DWORD phSize;
    DWORD phCMMType;
    DWORD phVersion;
    DWORD phClass;
    DWORD phDataColorSpace;
    DWORD phConnectionSpace;
    DWORD phSignature;
    DWORD phRenderingIntent;
};

// The ICC header's intent numbers, which Little CMS's header defines alike.
#ifndef INTENT_PERCEPTUAL
#define INTENT_PERCEPTUAL 0
#define INTENT_RELATIVE_COLORIMETRIC 1
#define INTENT_SATURATION 2
#define INTENT_ABSOLUTE_COLORIMETRIC 3
#endif

// Transform flags: the quality in the low bits, proofing and gamut checking
// above.
#define FAST_TRANSLATE 0x00000001u
#define NORMAL_MODE 0x00000002u
#define BEST_MODE 0x00000003u
#define ENABLE_GAMUT_CHECKING 0x00010000u
#define USE_RELATIVE_COLORIMETRIC 0x00020000u
#define FAST_PROOF 0x00040000u

#define INDEX_DONT_CARE 0u

// Pixel formats of TranslateBitmapBits. "BGR" triplets pass the bytes as
// they lie (R, G, B in memory); KYMC quads come out C, M, Y, K in memory.
enum BMFORMAT : DWORD {
    BM_BGRTRIPLETS = 0x0004,
    BM_48bppRGB = 0x000A,
    BM_KYMCQUADS = 0x0305,
    BM_LabTRIPLETS = 0x0203,
};

typedef BOOL (*PBMCALLBACKFN)(ULONG, ULONG, LPARAM);

namespace platform {

// "<system folder>/color", without a trailing separator. FALSE with the
// size needed when the buffer is too small.
BOOL GetColorDirectoryA(LPCSTR machine, LPSTR buffer, DWORD* size);

HPROFILE OpenColorProfileA(const PROFILE* profile, DWORD access, DWORD share, DWORD creation);
BOOL IsColorProfileValid(HPROFILE profile, BOOL* valid);
BOOL GetColorProfileHeader(HPROFILE profile, PROFILEHEADER* header);
BOOL CloseColorProfile(HPROFILE profile);

// Keeps the chain, one intent per profile, and the flags; a probe from the
// first profile's space to the last's must build, or the call gives null.
HTRANSFORM CreateMultiProfileTransform(HPROFILE* profiles, DWORD count, DWORD* intents,
                                       DWORD intent_count, DWORD flags, DWORD preferred_cmm);
BOOL TranslateBitmapBits(HTRANSFORM transform, void* source, BMFORMAT source_format, DWORD width,
                         DWORD height, DWORD source_stride, void* target, BMFORMAT target_format,
                         DWORD target_stride, PBMCALLBACKFN callback, LPARAM data);
BOOL DeleteColorTransform(HTRANSFORM transform);

}  // namespace platform
