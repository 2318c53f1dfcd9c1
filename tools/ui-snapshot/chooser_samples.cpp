#include "chooser_samples.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/message_queue.h"
#include "platform/ui/window.h"
#include "source/control/chooser_dialog.h"

namespace {

// Two local scanners and one shared one; nothing is opened.
class SampleHost : public ChooserHost {
public:
    SampleHost() {
        for (const char* product : {"Lumora 900", "Lumora 2400"})
            m_local.push_back(record(product, ""));
        m_network.push_back(record("Lumora 900", "scanhost"));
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
    // No preferences file: the default account fills the page.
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

}  // namespace

bool save_chooser_samples(const std::function<bool(HWND, const char*)>& save) {
    SampleHost host;
    QVgDlgChooser dialog(host, nullptr);
    if (!dialog.Create(QVgDlgChooser::kTemplateId))
        return save(nullptr, "chooser_scanners.png") && false;
    dialog.ShowWindow(SW_SHOW);
    dialog.ScannerPage()->OnListClick(1);
    platform::PumpMessages();
    bool ok = save(dialog.GetSafeHwnd(), "chooser_scanners.png");
    platform::SendMessageA(platform::GetDlgItem(dialog.GetSafeHwnd(), 1040), TCM_SETCURSEL, 1, 0);
    dialog.OnTabChange();
    platform::PumpMessages();
    ok = save(dialog.GetSafeHwnd(), "chooser_user.png") && ok;
    dialog.DestroyWindow();
    return ok;
}
