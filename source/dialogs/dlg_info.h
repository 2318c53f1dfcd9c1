// CDlgInfo: the read-only modal dialog on template 374 that lists what the
// data source knows of the open scanner. It only shows the eight texts its
// opener fills in; the serial-number line appears only when there is one.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CDlgInfo : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 374;
    // Value statics, then their labels.
    static constexpr int kIdManufacturer = 20300;
    static constexpr int kIdModel = 20302;
    static constexpr int kIdFirmware = 20304;
    static constexpr int kIdDriver = 20306;
    static constexpr int kIdScanArea = 20309;
    static constexpr int kIdMaxResolution = 20310;
    static constexpr int kIdScanModes = 20311;
    static constexpr int kIdSerialNumber = 20312;
    static constexpr int kIdSerialNumberLabel = 25000;
    static constexpr int kIdOk = 22000;

    explicit CDlgInfo(platform::CWnd* parent);

    void SetManufacturer(std::string text) { m_manufacturer = std::move(text); }
    void SetModel(std::string text) { m_model = std::move(text); }
    void SetFirmware(std::string text) { m_firmware = std::move(text); }
    void SetDriver(std::string text) { m_driver = std::move(text); }
    void SetScanArea(std::string text) { m_scan_area = std::move(text); }
    void SetMaxResolution(std::string text) { m_max_resolution = std::move(text); }
    // Several lines, one per kind.
    void SetScanModes(std::string text) { m_scan_modes = std::move(text); }
    void SetSerialNumber(std::string text) { m_serial_number = std::move(text); }

    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    std::string m_manufacturer, m_model, m_firmware, m_driver;
    std::string m_scan_area, m_max_resolution, m_scan_modes, m_serial_number;
};
