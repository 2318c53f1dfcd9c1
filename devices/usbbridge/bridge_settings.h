// The bridge module's settings file, "ppdrv.ini" in the system folder,
// section "SCAN_PP": handshake time-outs, the command log, debug boxes,
// dump folders and the overrides of the data read and sent. Read when the
// device object is built; the per-command keys at each READ and SEND.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win/file_signature.h"

// The scanner's display name and model code are settings of the build.
#ifndef QV_BRIDGE_DISPLAY_NAME
#define QV_BRIDGE_DISPLAY_NAME "Nelo Brimel 470 (USB)"
#endif
#ifndef QV_BRIDGE_MODEL_CODE
#define QV_BRIDGE_MODEL_CODE "B470U"
#endif
#ifndef QV_BRIDGE_PRODUCT_ID
#define QV_BRIDGE_PRODUCT_ID 0x1130u
#endif

namespace bridge {

inline constexpr char kSettingsFile[] = "ppdrv.ini";
inline constexpr char kSettingsSection[] = "SCAN_PP";

struct BridgeTimeouts {
    uint32_t reset_ms = 20000;       // WaitResetTimeOut, at least 200
    uint32_t idle_ms = 20000;        // WaitIdleTimeOut
    uint32_t usb_enable_ms = 25000;  // WaitUSBEnableTimeOut
    uint32_t status_ms = 1000;       // WaitStatusTimeOut, at least 1000
    uint32_t calibrate_ms = 30000;   // CalibrateTimeOut: read, not used by any wait
};

struct BridgeSettings {
    BridgeTimeouts timeouts;
    bool command_log = false;        // WriteCommandToFile = 1
    bool debug_mode = false;         // DebugMode = 1
    std::string dump_directory;      // with a trailing separator; the user folder by default
    std::string log_file;            // <model code>.TXT in the user folder by default
    int port_address = 999;          // PortAddr
};

// What one READ or SEND looks at.
struct TransferOverrides {
    uint32_t read_length = 0;        // ReadLength; 0: the command's length
    bool dump_image = false;
    bool dump_shading = false;
    bool flat_gamma = false;         // AssignFlatGamma
    uint16_t gamma[3] = {0, 127, 255};  // GammaR, GammaG, GammaB
};

std::string settings_path();
BridgeSettings read_bridge_settings();
// The overrides in the file at path (the settings path of the opening
// check), from the process's parsed copy: a READ or SEND costs a look at
// the file's state on disk, and one parse only after the file changed.
TransferOverrides read_transfer_overrides(const std::string& path);

// The overrides of every READ and SEND: read again only when one of the
// two files that can answer for path (the user's copy and the shipped one)
// changed on disk, so an exchange costs two looks at the files' state.
class TransferOverridesCache {
public:
    const TransferOverrides& get(const std::string& path);
    // While pinned, the files are looked at by the first get only: one call
    // of the module makes many READs, and a look costs two system calls.
    void pin();
    void unpin();

private:
    int m_pins = 0;
    bool m_looked = false;  // a get while pinned has looked at the files
    std::string m_path;
    std::string m_user_path;
    platform::FileSignature m_shipped;
    platform::FileSignature m_user;
    bool m_valid = false;
    TransferOverrides m_value;
};
// After a successful opening check: PortAddr 1 and 3 stay, any other value
// becomes 2; PortType becomes "0".
void write_port_settings(int port_address);
int written_port_address(int port_address);

}  // namespace bridge
