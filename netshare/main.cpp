// qvnetworkui: the scanner sharing program, headless.
#include "netshare/daemon.h"

int main(int argc, char** argv) {
    return netshare::run_program(argc, argv);
}
