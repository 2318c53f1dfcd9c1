// Everything that depends on which scanner is attached: the chosen scanner,
// opening and closing it through the engine, its capability record, the
// model id its product text gives, and the model's names, areas,
// resolutions, depths and defaults. The state is one process-wide record;
// CScannerModel objects are short-lived views onto it.
#pragma once

#include <string>

#include "interfaces/scanner_capabilities.h"
#include "interfaces/scanner_list.h"
#include "platform/win/types.h"

// What the model asks of the engine to open, query and close the chosen
// scanner; the control window's engine binding answers, tests their own.
class ScannerEngine {
public:
    virtual int ChooseScanner(ScannerListRecord* record) = 0;
    virtual int ReleaseScanner() = 0;
    virtual int GetScannerCapabilities(ScannerCapabilities* capabilities) = 0;

protected:
    ~ScannerEngine() = default;
};

struct ScannerModelState {
    ScannerCapabilities capabilities;
    ScannerListRecord* chosen_record;
    int object_count;
    int lens_offset;
    BOOL chosen;
    BOOL open;
    BOOL ready;
};

// The largest block of image data handed over at once.
int GetMaxStripBytes();

// The USB bridge scanner is handed to the engine as an IEEE-1394 record,
// which the engine looks up in its USB section by the bridge's ids. Every
// other USB scanner stays a USB record: as IEEE-1394 it would be bound to
// the FireWire module, which cannot reach it.
inline constexpr uint32_t kBridgeProductId = 0x1130u;
bool UsbRecordGoesAsFireWire(const ScannerListRecord& record);

class CScannerModel {
public:
    static constexpr int kNoMatch = 35;
    static constexpr int kLumora900 = 24;
    static constexpr int kKindFlatbed = 0;
    static constexpr int kKindFeeder = 1;
    static constexpr int kKindTransparency = 2;

    CScannerModel();
    CScannerModel(const CScannerModel&) = delete;
    CScannerModel& operator=(const CScannerModel&) = delete;
    virtual ~CScannerModel();
    virtual int GetBaseResolution() const { return 1200; }

    // The engine binding every open and close goes through. Null: no engine.
    static void set_engine_binding(ScannerEngine* engine);
    static ScannerModelState& state();
    // All flags clear, record zero, no chosen record, offset 0 (the object
    // count is kept: live objects still exist).
    static void reset_state();

    void SetChosenScanner(ScannerListRecord* record);
    void SetScannerChosen(BOOL chosen);
    // 1 when the chosen scanner is open. Otherwise *failure is the status
    // that kept it closed (0 when none was chosen), for the caller to show.
    int OpenChosenScanner(int* failure);
    int CloseScanner();
    int QueryCapabilities(ScannerCapabilities* capabilities);
    BOOL IsOpen() const;
    BOOL IsReady() const;
    void SetReady(BOOL ready);

    int GetModelId() const;
    std::string GetProduct() const;
    std::string GetVendor() const;
    std::string GetRevision() const;
    std::string GetProductName() const;
    std::string GetDisplayName() const;
    // The separation program's scanner description and preset-file code.
    std::string GetIpmText() const;
    std::string GetIpmCode() const;
    int GetUniqueIdHex(std::string& out) const;
    std::string GetDriverRevision() const { return "V3.0"; }

    RECT GetScanArea(int kind, BOOL high_res_lens) const;
    RECT GetScanArea1200(int kind, BOOL high_res_lens) const;
    int GetOpticalResolution(BOOL high_res_lens) const;
    int GetOpticalResolutionY(BOOL high_res_lens) const;
    int GetMaxResolution(BOOL high_res_lens) const;
    int GetMinBatchResolution() const;
    int GetMaxBitDepth() const;

    void GetDefaultLevels(int* highlight, int* shadow, int* gamma, int kind) const;
    float GetDefaultGammaValue(int kind) const;
    int GetDefaultBrightness(int kind) const;

    BOOL IsLumora900() const { return GetModelId() == kLumora900; }
    BOOL SupportsNegativeHolder() const;
    BOOL SupportsStripHolder() const { return SupportsNegativeHolder(); }

    BOOL HasAdf() const;
    BOOL IsTransparencyUnitPresent() const;
    BOOL IsSinglePass() const;
    BOOL IsAdfReady() const;
    BOOL IsAdfLoaded() const { return IsAdfReady(); }
    BOOL IsTransparencyReady() const;
    BOOL SupportsMultiFrameScan() const;

    BOOL HasSecondLens() const { return FALSE; }
    BOOL HasFocusControl() const { return FALSE; }
    BOOL HasLampDensityControl() const { return FALSE; }
    BOOL SupportsNoHolderFilm() const { return FALSE; }
    BOOL IsR9sVariant() const { return FALSE; }
    BOOL SupportsMoreBits() const { return TRUE; }

    int ReadLensOffset();
    int WriteLensOffset();
    BOOL IsLensOffsetValid(int offset) const;
    int GetLensOffset() const;
};

// The model id of a product text, by the ordered substring rules.
int ModelIdOfProduct(const std::string& product);
