// CDlgRename: the modal dialog on template 346 in which the user gives a
// scanned image a new name. It shows the current name, takes the typed one
// (at most 63 characters, what the job's name field holds) and refuses an
// empty name with a beep, staying open.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class CDlgRename : public platform::CDialog {
public:
    static constexpr UINT kTemplateId = 346;
    static constexpr int kIdCurrentLabel = 24841;
    static constexpr int kIdCurrentName = 20610;
    static constexpr int kIdNewLabel = 24842;
    static constexpr int kIdNewName = 20611;
    static constexpr int kIdOk = 22000;
    static constexpr int kIdCancel = 22001;
    static constexpr size_t kMaxNameLength = 63;

    explicit CDlgRename(platform::CWnd* parent);

    // Before DoModal the current name; after OK the new one.
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetName() const { return m_name; }

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void on_name_typed();

    std::string m_name;
};
