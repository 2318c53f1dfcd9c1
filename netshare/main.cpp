// qvnetworkui: the scanner sharing program, headless or with its windows.
#include "netshare/daemon.h"
#include "netshare/ui/windows_program.h"

int main(int argc, char** argv) {
    return netshare::run_program(argc, argv, &netshare::run_windows, &netshare::display_answers);
}
