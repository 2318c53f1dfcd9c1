// CGeneralPage: the settings dialog's first page, which opens the selected
// local scanner through the device module the module loader names and shows
// its model, maker, id, scan area and optical resolution.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/scanner_capabilities.h"
#include "interfaces/scanner_list.h"
#include "netshare/loc_text.h"
#include "netshare/module_selection.h"
#include "netshare/shared_state.h"
#include "platform/ui/dialog.h"

namespace netshare {

inline constexpr UINT kGeneralPageTemplate = 129;

class CGeneralPage : public platform::CDialog {
public:
    CGeneralPage();

    // Set by the settings dialog before the page's window is created. The
    // id texts, the scanner array and the capabilities cache all live in
    // state and are read under its lock.
    void SetListingRecord(ScannerListRecord record);
    // An index into the scanner array, -1 for none; the record is looked up
    // at each use.
    void SetScannerRecord(int index);
    void SetIdTexts(SharedState& state);
    void SetCapabilitiesCache(SharedState& state);
    void SetScanners(SharedState& state);
    // The pair of the USB scanner that reports itself as IEEE-1394, for the
    // module selection.
    void SetModuleIds(UsbAs1394Ids ids);
    // How long the page waits for the opened scanner to report ready.
    void SetReadyBound(uint32_t ms);

    // 0, or -1 when the module could not be bound, the scanner not opened,
    // not ready within the bound or its capabilities not read.
    int QueryCapabilities(const ScannerListRecord& record, ScannerCapabilities* out);

    BOOL OnInitDialog() override;
    // Escape does not end the page.
    BOOL PreTranslateMessage(MSG* msg) override;

    // The page is a child of the tab control: OK and Cancel from Return and
    // the page's own keys end nothing.
    void OnOK() override {}
    void OnCancel() override {}

    // What the page shows, for the tests and the dialog.
    const ScannerCapabilities& shown_capabilities() const { return m_shown; }

protected:
    // Paints the scanner picture over the page.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowCapabilities(const ScannerCapabilities& caps);
    bool copy_scanner(ScannerRecord* out) const;

    ScannerListRecord m_listing{};
    int m_scanner = -1;
    SharedState* m_state = nullptr;
    UsbAs1394Ids m_ids{};
    uint32_t m_ready_bound_ms = 10000;
    ScannerCapabilities m_shown{};
    CLocText m_text;
};

}  // namespace netshare
