// Small helpers the data source's windows, jobs and TWAIN layer share:
// locked global blocks, free disk space, the system and user folders, a bounded
// message pump, grey levels, file formats per scan mode, a midtone
// interpolation and a library version test. Drawing helpers live with the
// window layer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/types.h"

BOOL GlobalBufferAlloc(HGLOBAL* handle, void** data, DWORD bytes);
BOOL GlobalBufferFree(HGLOBAL* handle, void** data);

// Free space in kilobytes. Paths here carry no drive letter, so a drive
// number means the file system of the user folder, where work files go; a
// path means its own.
uint64_t GetDiskFreeKB(int drive);
uint64_t GetPathFreeKB(const char* path);

// The system folder with a trailing separator: what is shipped, only read.
// Ini files named in it are read from and written to the user's copies by
// the profile functions.
std::string GetWindowsDir();
void GetWindowsDir(std::string& folder);

// The user folder with a trailing separator, where the data source's work
// and transfer files go. Opening the data source makes it (or fails when it
// cannot), so naming a path here never writes anything.
std::string GetUserDir();

// Dispatches the calling thread's waiting messages for at most about 100 ms.
void PumpMessages();

int RgbToGray(int red, int green, int blue);
int ColorRefToGray(const COLORREF* colour);

// Image file format numbers: 0 BMP, 1 TIFF, 2 PCX, 3 PSD, 4 TGA, 5 JPEG.
BOOL IsFileFormatAllowed(int scan_mode, int file_format, BOOL more_bits);

int InterpolateHalving(float x, int low, int high);

// Non-zero when the library at path reports a version of at least minimum,
// compared number by number ("3.10" is above "3.9").
BOOL IsFileVersionAtLeast(const char* path, const char* minimum);

// The symbol through which the suite's libraries report their version.
inline constexpr const char* kFileVersionSymbol = "VentoraFileVersion";
