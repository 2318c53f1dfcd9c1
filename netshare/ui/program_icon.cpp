#include "netshare/ui/program_icon.h"

#include "platform/ui/afx.h"
#include "platform/ui/window.h"

namespace netshare {
namespace {

// Icons load only from a module; without an application object the
// program's own resources stand under this one.
char g_program_module;

}  // namespace

HICON program_icon() {
    platform::register_icon_resource(kProgramIconId);
    HINSTANCE module = platform::AfxGetInstanceHandle();
    if (module == nullptr)
        module = reinterpret_cast<HINSTANCE>(&g_program_module);
    return platform::LoadIconA(module, MAKEINTRESOURCEA(kProgramIconId));
}

}  // namespace netshare
