// What the capability handlers ask of the device: one getter and setter per
// negotiated setting. The generic answers here say "not available"; the
// scanner's answers, from the current job and the scanner model, are in
// capability_scanner.h. Every getter writes its output and returns whether
// it could; every setter returns whether the value was taken.
#pragma once

#include "platform/win/types.h"

namespace twain {

class CapabilityOperations {
public:
    virtual ~CapabilityOperations() = default;

    virtual BOOL IsTransparencyUnitPresent() { return 0; }
    virtual BOOL IsAdfPresent() { return 0; }
    virtual BOOL SupportsRgb() { return 1; }
    virtual BOOL SupportsPalette() { return 0; }
    virtual BOOL SupportsCmyk() { return 0; }

    // TWPT_ values.
    virtual BOOL GetPixelType(int& type) { return 0; }
    virtual BOOL SetPixelType(int type) { return 0; }
    virtual BOOL GetMaxBitDepth(int& bits) { return 0; }
    virtual BOOL GetBitDepth(int& bits) { return 0; }
    virtual BOOL SetBitDepth(int bits) { return 0; }

    virtual BOOL GetFeederEnabled(BOOL& enabled) { return 0; }
    virtual BOOL SetFeederEnabled(BOOL enabled) { return 0; }
    virtual BOOL GetFeederLoaded(BOOL& loaded) { return 0; }
    virtual BOOL SetFeederLoaded(BOOL loaded) { return 0; }
    virtual BOOL GetAutoFeed(BOOL& on) { return 0; }
    virtual BOOL SetAutoFeed(BOOL on) { return 0; }

    // Brightness 0..1000; highlight and shadow 0..255.
    virtual BOOL GetBrightness(int& value) { return 0; }
    virtual BOOL SetBrightness(int value) { return 0; }
    virtual BOOL GetHighlight(int& value) { return 0; }
    virtual BOOL SetHighlight(int value) { return 0; }
    virtual BOOL GetShadow(int& value) { return 0; }
    virtual BOOL SetShadow(int value) { return 0; }
    // Dots per inch.
    virtual BOOL GetXResolution(int& dpi) { return 0; }
    virtual BOOL SetXResolution(int dpi) { return 0; }
    virtual BOOL GetYResolution(int& dpi) { return 0; }
    virtual BOOL SetYResolution(int dpi) { return 0; }
    virtual BOOL GetXNativeResolution(int& dpi) { return 0; }
    virtual BOOL GetYNativeResolution(int& dpi) { return 0; }
    virtual BOOL GetThreshold(int& value) { return 0; }
    virtual BOOL SetThreshold(int value) { return 0; }
    // Degrees.
    virtual BOOL GetRotation(float& degrees) { return 0; }
    virtual BOOL SetRotation(float degrees) { return 0; }
    // TWFT_ and TWLS_ values. Without apply the setter only answers whether
    // the value would be taken.
    virtual BOOL GetFilter(int& filter) { return 0; }
    virtual BOOL SetFilter(int filter, BOOL apply) { return 0; }
    virtual BOOL GetLightSource(int& source) { return 0; }
    virtual BOOL SetLightSource(int source, BOOL apply) { return 0; }
    // TWLP_ values.
    virtual BOOL GetLightPath(int& path) { return 0; }
    virtual BOOL SetLightPath(int path) { return 0; }
    virtual BOOL GetGamma(float& gamma) { return 0; }
    virtual BOOL SetGamma(float gamma) { return 0; }
    // Inches.
    virtual BOOL GetPhysicalWidth(float& inches) { return 0; }
    virtual BOOL GetPhysicalHeight(float& inches) { return 0; }
    virtual BOOL GetFrame(float& left, float& top, float& right, float& bottom) { return 0; }
    virtual BOOL SetFrame(float left, float top, float right, float bottom) { return 0; }
    // The job's own flavour setting, as stored.
    virtual BOOL GetPixelFlavor(int& flavor) { return 0; }
    virtual BOOL SetPixelFlavor(int flavor) { return 0; }
    // Output size as a factor of the scanned frame (1.0: unchanged).
    virtual BOOL SetXScaling(float factor) { return 0; }
    virtual BOOL GetXScaling(float& factor) { return 0; }
    virtual BOOL SetYScaling(float factor) { return 0; }
    virtual BOOL GetYScaling(float& factor) { return 0; }
    virtual BOOL GetPalette8(RGBQUAD* palette) { return 0; }
    virtual BOOL IsDeviceOnline(BOOL& online) { return 0; }
};

}  // namespace twain
