/*
 * Passes the command line unchanged to probeMain and returns its exit code.
 */
#include <string>
#include <vector>

#include "probe/probe_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tovask::vcam::probeMain(args);
}
