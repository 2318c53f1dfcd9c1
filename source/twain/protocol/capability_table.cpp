#include "source/twain/protocol/capability_table.h"

#include "source/twain/protocol/twain_source.h"

namespace twain {
namespace {

struct CapabilityEntry {
    TW_UINT16 cap;
    CapabilityHandler handler;
};

// Sorted by id. Refused by having no entry, among others: CAP_AUTHOR,
// CAP_CAPTION, CAP_TIMEDATE, the page commands, ICAP_AUTOBRIGHT,
// ICAP_CONTRAST, the halftones, ICAP_EXPOSURETIME, ICAP_LAMPSTATE,
// ICAP_ORIENTATION, the frame and tile capabilities, ICAP_SUPPORTEDSIZES,
// the code lists, ICAP_TIMEFILL and ICAP_THRESHOLD, which the scanner
// does not offer.
constexpr CapabilityEntry kTable[] = {
    {CAP_XFERCOUNT, capability::XferCount},
    {ICAP_COMPRESSION, capability::Compression},
    {ICAP_PIXELTYPE, capability::PixelType},
    {ICAP_UNITS, capability::Units},
    {ICAP_XFERMECH, capability::XferMech},
    {CAP_FEEDERENABLED, capability::FeederEnabled},
    {CAP_FEEDERLOADED, capability::FeederLoaded},
    {CAP_SUPPORTEDCAPS, capability::SupportedCaps},
    {CAP_EXTENDEDCAPS, capability::ExtendedCaps},
    {CAP_AUTOFEED, capability::AutoFeed},
    {CAP_INDICATORS, capability::Indicators},
    {CAP_UICONTROLLABLE, capability::UiControllable},
    {CAP_DEVICEONLINE, capability::DeviceOnline},
    {ICAP_BRIGHTNESS, capability::Brightness},
    {ICAP_FILTER, capability::Filter},
    {ICAP_FLASHUSED, capability::FlashUsed},
    {ICAP_GAMMA, capability::Gamma},
    {ICAP_HIGHLIGHT, capability::Highlight},
    {ICAP_IMAGEFILEFORMAT, capability::ImageFileFormat},
    {ICAP_LIGHTSOURCE, capability::LightSource},
    {ICAP_PHYSICALWIDTH, capability::PhysicalWidth},
    {ICAP_PHYSICALHEIGHT, capability::PhysicalHeight},
    {ICAP_SHADOW, capability::Shadow},
    {ICAP_XNATIVERESOLUTION, capability::XNativeResolution},
    {ICAP_YNATIVERESOLUTION, capability::YNativeResolution},
    {ICAP_XRESOLUTION, capability::XResolution},
    {ICAP_YRESOLUTION, capability::YResolution},
    {ICAP_BITORDER, capability::BitOrder},
    {ICAP_LIGHTPATH, capability::LightPath},
    {ICAP_PIXELFLAVOR, capability::PixelFlavor},
    {ICAP_PLANARCHUNKY, capability::PlanarChunky},
    {ICAP_ROTATION, capability::Rotation},
    {ICAP_XSCALING, capability::XScaling},
    {ICAP_YSCALING, capability::YScaling},
    {ICAP_BITDEPTH, capability::BitDepth},
    {ICAP_BITDEPTHREDUCTION, capability::BitDepthReduction},
};

}  // namespace

CapabilityHandler FindCapabilityHandler(TW_UINT16 cap) {
    for (const CapabilityEntry& entry : kTable)
        if (entry.cap == cap)
            return entry.handler;
    return nullptr;
}

// The device's answers for a source that has no device of its own.
CapabilityOperations& CTwainSource::GetCapabilityOperations() {
    static CapabilityOperations none;
    return none;
}

TW_UINT16 CTwainSource::OnCapability(const Triplet& triplet) {
    auto* capability = static_cast<TW_CAPABILITY*>(triplet.data);
    if (capability == nullptr)
        return Fail(TWCC_BADVALUE);
    CCapability container(capability);
    CapabilityCall call{*this, GetCapabilityOperations(), container, triplet.msg, m_progress_ui, m_condition};
    const CapabilityHandler handler = FindCapabilityHandler(container.GetCap());
    if (handler == nullptr)
        return Fail(TWCC_BADCAP);
    const TW_UINT16 result = handler(call);
    // Only a failure explains itself through the condition code; one that
    // found nothing better to say could not read the host's container.
    if (result != TWRC_SUCCESS)
        m_condition = call.condition;
    if (result == TWRC_FAILURE && m_condition == TWCC_SUCCESS)
        m_condition = TWCC_BADVALUE;
    return result;
}

}  // namespace twain
