// The scanner source: answers the generic source's operations from the
// control window, its scan queue and its preferences.
#pragma once

#include <memory>

#include "platform/win/memory.h"
#include "source/twain/files/tiff_header.h"
#include "source/twain/protocol/twain_source.h"

namespace twain {

// The bottom-up bitmap a separation result is delivered as.
struct SeparationBitmap {
    int pixel_type = 0;
    uint32_t bits = 0;
    uint32_t width = 0;
    uint32_t length = 0;
    uint32_t samples = 0;
    uint32_t colours = 0;
    uint32_t row_bytes = 0;
    uint32_t stride = 0;
    uint64_t image_bytes = 0;
    uint32_t x_dpi = 0;
    uint32_t y_dpi = 0;
};

class CScannerSource : public CTwainSource {
public:
    CScannerSource() = default;
    ~CScannerSource() override = default;

    TW_UINT16 OnCustomTriplet(const Triplet& triplet) override;
    BOOL ProcessEvent(MSG* message) override;
    BOOL GetProductName(std::string& name) override;
    BOOL OnOpenDs() override;
    BOOL OnEnableDs(BOOL show_ui, TW_HANDLE parent) override;
    BOOL OnDisableDs(BOOL show_ui) override;
    BOOL OnCloseDs() override;
    BOOL GetPendingCount(int* count) override;
    BOOL CancelTransfer(BOOL keep_queue) override;
    void OnImageEnded() override;
    BOOL ShowTransferError(int cause) override;
    int GetBatchPendingCount() override;
    BOOL IsSeparationMode() override;
    void PumpHostQueue() override;
    BOOL CanShowUserInterface() override;
    HWND GetInterfaceWindow() override;
    // The current job and the scanner model (capability_scanner.cpp).
    CapabilityOperations& GetCapabilityOperations() override;

    // Image transfers (image_info.cpp, image_strips.cpp, image_transfer_file.cpp).
    BOOL GetImageInfo(int* pixel_type, int* bits_per_sample, int* width, int* length, int* x_dpi, int* y_dpi,
                      int* planar) override;
    TW_UINT16 ReadStrip(char* buffer, int* bytes, int* x_offset, int* y_offset, int* columns, int* rows,
                        int* bytes_per_row) override;
    TW_UINT16 TransferNative(TW_MEMREF data) override;
    TW_UINT16 TransferFile() override;

    // Product name and version, without the network mark.
    BOOL GetDisplayName(std::string& name);
    BOOL IsNetworkInstall();

protected:
    void PostXferReadyToHostThread() override;

private:
    BOOL IsImageTransferableAsFile();
    TW_UINT16 WaitForTransferFile();

    // The next row and, for a quarter-turned image, column of the strip.
    uint32_t m_next_row = 0;
    uint32_t m_next_column = 0;

    // Separation mode: strips of the program's result (separation_strips.cpp),
    // read from the first strip of an image to its last.
    TW_UINT16 ReadSeparationStrip(char* buffer, int* bytes, int* x_offset, int* y_offset, int* columns,
                                  int* rows, int* bytes_per_row);
    std::unique_ptr<CTiffHeader> m_separation_reader;

    // Separation mode: the result as a packed DIB or a BMP file
    // (separation_transfers.cpp).
    bool DescribeSeparationBitmap(SeparationBitmap& bitmap);
    static void PutSeparationHeader(const SeparationBitmap& bitmap, uint8_t* to);
    // The next strip read starts the separation result again from its first row.
    void RestartSeparationImage();
    TW_UINT16 TransferSeparationNative(TW_MEMREF data);
    TW_UINT16 TransferSeparationFile();
};

// Grows a movable block as platform::GlobalReAlloc does.
using DibBlockResize = HGLOBAL (*)(HGLOBAL block, size_t bytes, UINT flags);

// A packed DIB from a BMP file in movable memory; null when unreadable or
// when the block cannot grow to hold the rows (which a message says).
HGLOBAL LoadDibFile(const std::string& path, DibBlockResize resize = platform::GlobalReAlloc);

}  // namespace twain
