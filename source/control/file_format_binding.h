// The data source's own binding to the image-file writer, and the name of
// the transfer file the engine writes each host image to.
#pragma once

#include <cstdint>
#include <string>

// User folder + "NeloScan.bmp"; also becomes the name the TWAIN
// layer's native and file transfers read.
std::string TransferFilePath();

std::string GetFileFormatLibraryPath();
// Loads the writer and binds FileFormat on first use; 1 when it is bound.
int EnsureFileFormatLoaded();
// FileFormat(command, file, record) when bound, else -1.
int32_t CallFileFormat(int32_t command, int32_t file, void* record);

// For tests of a writer that cannot be found: while one lives, the binding
// is as before its first use, so the next use looks for the writer again;
// at its end the binding it replaced is back, and what it bound meanwhile
// is let go. Host's thread only, with no hand-off being written.
class FileFormatBindingSuspension {
public:
    FileFormatBindingSuspension();
    ~FileFormatBindingSuspension();
    FileFormatBindingSuspension(const FileFormatBindingSuspension&) = delete;
    FileFormatBindingSuspension& operator=(const FileFormatBindingSuspension&) = delete;

private:
    void* m_module;
    void* m_entry;
};
