#include "platform/sti/service_settings.h"

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace sti {
namespace {

constexpr char kSettingsFile[] = "SimScanner.ini";
constexpr char kSection[] = "Service";

}  // namespace

ServiceSettings read_service_settings() {
    ServiceSettings settings;
    char text[1024];
    platform::GetPrivateProfileStringA(kSection, "Backend", "Simulated", text, sizeof text, kSettingsFile);
    if (platform::equals_ignore_case(text, "ScsiGeneric"))
        settings.backend = Backend::ScsiGeneric;
    else if (platform::equals_ignore_case(text, "Both"))
        settings.backend = Backend::Both;
    platform::GetPrivateProfileStringA(kSection, "SysfsRoot", settings.sysfs_root.c_str(), text, sizeof text,
                                       kSettingsFile);
    settings.sysfs_root = text;
    return settings;
}

}  // namespace sti
