// A chooser host that only lists: the local and shared scanner rows it was
// given, no preferences file (the default account fills the user page), and
// nothing is ever opened. For pictures of the chooser, not for its logic.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "source/control/chooser_dialog.h"

class ListingChooserHost : public ChooserHost {
public:
    // Each pair is a product text and a host name (empty for a local one).
    ListingChooserHost(std::vector<std::pair<const char*, const char*>> local,
                       std::vector<std::pair<const char*, const char*>> network) {
        for (const auto& [product, host] : local)
            m_local.push_back(record(product, host));
        for (const auto& [product, host] : network)
            m_network.push_back(record(product, host));
    }
    int GetScannerList(ScannerListFilter* filter, ScannerListRecord** list, int16_t* count) override {
        m_handed = filter->NetworkFlag != 0 ? m_network : m_local;
        *list = m_handed.data();
        *count = static_cast<int16_t>(m_handed.size());
        return 0;
    }
    int ReleaseScannerList(ScannerListRecord** list) override {
        *list = nullptr;
        return 0;
    }
    ScannerListRecord& ChosenRecord() override { return m_chosen; }
    int OpenChosenScanner() override { return 0; }
    void CloseScanner() override {}
    void ShowScannerInformation(platform::CWnd*) override {}
    std::string PreferencesPath() override { return "/nonexistent/Tessaro50.ini"; }
    std::string PreferencesSection() override { return "Setting"; }

private:
    static ScannerListRecord record(const char* product, const char* host) {
        ScannerListRecord r{};
        std::strncpy(r.ProductText, product, sizeof r.ProductText - 1);
        std::strncpy(r.ServerHostName, host, sizeof r.ServerHostName - 1);
        return r;
    }
    std::vector<ScannerListRecord> m_local, m_network, m_handed;
    ScannerListRecord m_chosen{};
};
