// One handler per capability the source answers: which messages it takes,
// which container it builds and what it asks of the device. The table that
// maps capability ids to these handlers is capability_table.cpp.
#pragma once

#include "platform/twain/twain.h"
#include "platform/win/types.h"
#include "source/twain/protocol/capability_container.h"
#include "source/twain/protocol/capability_operations.h"

namespace twain {

class CTwainSource;

// One capability triplet as a handler sees it. `condition` is what a
// failure reports: it starts as the source left it, and a handler that
// fails sets the code that explains why. A success never changes the
// source's condition, so a host that asks for the status after a
// successful negotiation reads no error.
struct CapabilityCall {
    CTwainSource& source;
    CapabilityOperations& device;
    CCapability& container;
    TW_UINT16 msg;
    BOOL& progress_flag;  // the source's CAP_INDICATORS setting
    TW_UINT16 condition;
};

using CapabilityHandler = TW_UINT16 (*)(CapabilityCall& call);

namespace capability {

TW_UINT16 XferCount(CapabilityCall& call);
TW_UINT16 Compression(CapabilityCall& call);
TW_UINT16 PixelType(CapabilityCall& call);
TW_UINT16 Units(CapabilityCall& call);
TW_UINT16 XferMech(CapabilityCall& call);
TW_UINT16 FeederEnabled(CapabilityCall& call);
TW_UINT16 FeederLoaded(CapabilityCall& call);
TW_UINT16 SupportedCaps(CapabilityCall& call);
TW_UINT16 ExtendedCaps(CapabilityCall& call);
TW_UINT16 AutoFeed(CapabilityCall& call);
TW_UINT16 Indicators(CapabilityCall& call);
TW_UINT16 UiControllable(CapabilityCall& call);
TW_UINT16 DeviceOnline(CapabilityCall& call);
TW_UINT16 Brightness(CapabilityCall& call);
TW_UINT16 Filter(CapabilityCall& call);
TW_UINT16 FlashUsed(CapabilityCall& call);
TW_UINT16 Gamma(CapabilityCall& call);
TW_UINT16 Highlight(CapabilityCall& call);
TW_UINT16 ImageFileFormat(CapabilityCall& call);
TW_UINT16 LightSource(CapabilityCall& call);
TW_UINT16 PhysicalWidth(CapabilityCall& call);
TW_UINT16 PhysicalHeight(CapabilityCall& call);
TW_UINT16 Shadow(CapabilityCall& call);
TW_UINT16 XNativeResolution(CapabilityCall& call);
TW_UINT16 YNativeResolution(CapabilityCall& call);
TW_UINT16 XResolution(CapabilityCall& call);
TW_UINT16 YResolution(CapabilityCall& call);
TW_UINT16 BitOrder(CapabilityCall& call);
TW_UINT16 LightPath(CapabilityCall& call);
TW_UINT16 PixelFlavor(CapabilityCall& call);
TW_UINT16 PlanarChunky(CapabilityCall& call);
TW_UINT16 Rotation(CapabilityCall& call);
TW_UINT16 XScaling(CapabilityCall& call);
TW_UINT16 YScaling(CapabilityCall& call);
TW_UINT16 BitDepth(CapabilityCall& call);
TW_UINT16 BitDepthReduction(CapabilityCall& call);

}  // namespace capability
}  // namespace twain
