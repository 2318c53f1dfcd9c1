// The scanner's answers to capability negotiation: TWAIN values turned into
// the settings of the control window's current job, and the attached
// scanner's model asked for what the hardware offers. Without a current job
// (before the source is opened) every job setting is unavailable.
#pragma once

#include "source/twain/protocol/capability_operations.h"

class CJob;

namespace twain {

class ScannerCapabilityOperations : public CapabilityOperations {
public:
    BOOL IsTransparencyUnitPresent() override;
    BOOL IsAdfPresent() override;
    BOOL SupportsRgb() override { return 1; }
    BOOL SupportsPalette() override { return 1; }
    BOOL SupportsCmyk() override { return 1; }

    BOOL GetPixelType(int& type) override;
    BOOL SetPixelType(int type) override;
    BOOL GetMaxBitDepth(int& bits) override;
    BOOL GetBitDepth(int& bits) override;
    BOOL SetBitDepth(int bits) override;

    BOOL GetFeederEnabled(BOOL& enabled) override;
    BOOL SetFeederEnabled(BOOL enabled) override;
    BOOL GetFeederLoaded(BOOL& loaded) override;
    BOOL SetFeederLoaded(BOOL) override { return 0; }
    BOOL GetAutoFeed(BOOL& on) override { return GetFeederEnabled(on); }
    BOOL SetAutoFeed(BOOL) override { return 0; }

    BOOL GetBrightness(int& value) override;
    BOOL SetBrightness(int value) override;
    BOOL GetHighlight(int& value) override;
    BOOL SetHighlight(int value) override;
    BOOL GetShadow(int& value) override;
    BOOL SetShadow(int value) override;
    BOOL GetXResolution(int& dpi) override;
    BOOL SetXResolution(int dpi) override;
    BOOL GetYResolution(int& dpi) override { return GetXResolution(dpi); }
    BOOL SetYResolution(int dpi) override { return SetXResolution(dpi); }
    BOOL GetXNativeResolution(int& dpi) override;
    BOOL GetYNativeResolution(int& dpi) override;
    BOOL GetRotation(float& degrees) override;
    BOOL SetRotation(float degrees) override;
    BOOL SetFilter(int filter, BOOL apply) override;
    BOOL GetLightSource(int& source) override;
    BOOL SetLightSource(int source, BOOL apply) override;
    BOOL GetLightPath(int& path) override;
    BOOL SetLightPath(int path) override;
    BOOL GetGamma(float& gamma) override;
    BOOL SetGamma(float gamma) override;
    BOOL GetPhysicalWidth(float& inches) override;
    BOOL GetPhysicalHeight(float& inches) override;
    BOOL GetFrame(float& left, float& top, float& right, float& bottom) override;
    BOOL SetFrame(float left, float top, float right, float bottom) override;
    BOOL GetPixelFlavor(int& flavor) override;
    BOOL SetPixelFlavor(int flavor) override;
    BOOL SetXScaling(float factor) override;
    BOOL GetXScaling(float& factor) override;
    BOOL SetYScaling(float factor) override;
    BOOL GetYScaling(float& factor) override;
    BOOL GetPalette8(RGBQUAD* palette) override;
    BOOL IsDeviceOnline(BOOL& online) override;

private:
    // The control window's current job; null before the source is opened.
    static CJob* job();
    // Maps a filter or light source onto a single-channel scan mode and,
    // with apply, stores it.
    static BOOL set_channel_mode(int grey_mode, int line_art_mode, BOOL apply);
};

}  // namespace twain
