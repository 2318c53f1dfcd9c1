// The data source's side of the colour-profile module: loads it by name,
// opens its profile catalogue, keeps the profile counts, reads single
// profiles into CProfileInfo records and offers its route selection and
// pixel transform. Every instance shares one catalogue state; only the
// host's thread uses it, so that state has no lock.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "source/twain/common/profile_info.h"

class CColorMatch {
public:
    // The first instance decides, from the module file's version, whether
    // transforms of 16-bit samples are allowed.
    CColorMatch();
    // The last instance closes the catalogue.
    virtual ~CColorMatch();
    CColorMatch(const CColorMatch&) = delete;
    CColorMatch& operator=(const CColorMatch&) = delete;

    // Loads the module once for the whole process.
    static BOOL LoadModule();
    // Lets the module go, an open catalogue closed first. The state is
    // closed too: the next Open must send the open command again.
    static BOOL FreeModule();
    // The profile library the module reads through is installed.
    static BOOL IsProfileLibraryPresent();

    BOOL IsOpen() const;
    // Shows warning 21055 or 21038 when it fails.
    BOOL Open();
    // Kind 0 scanner, 1 monitor, 2 printer, 4 colour space; -1 when closed
    // or for any other kind.
    int GetProfileCount(int kind) const;
    // False, with info unchanged, when closed or the module refuses.
    BOOL GetProfileInfo(int kind, int index, CProfileInfo& info);
    BOOL SelectProfiles(int route, int scanner, int monitor, int printer, int space);
    BOOL TransformImage(int bytes_per_line, int lines, int source_kind, int target_kind, int bytes_per_sample,
                        const void* source, void* target);
    BOOL Close();

    // One RGB pixel through the profiles named by path (source RGB; target
    // RGB or Lab for 3 bytes, CMYK for 4, given as 255 minus each ink), in
    // place. FALSE, the pixel unwritten, when a profile or the transform
    // cannot be had.
    BOOL TransformPixel(const char* source_profile, const char* target_profile, BYTE* pixel, int target_bytes);

    // The module's answer to command, or 0x10000 when the module or its
    // entry is missing.
    static uint32_t CallCommand(uint16_t command, void* block);
    uint32_t GetLastStatus() const { return m_last_status; }

    // Ours, for the callers that need the shared state.
    static bool is_module_loaded();
    static bool allows_16_bit_samples();

    // The module's file name, which the loader finds in the system folder.
    static constexpr const char* kModuleName = "QCMSP_32.DLL";
    static constexpr const char* kProfileLibraryName = "QVICCProfiles.dll";

private:
    uint32_t m_last_status = 0;
};
