#include <string>
#include <vector>

#include "publisher/publisher_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tovask::vcam::publisherMain(args);
}
