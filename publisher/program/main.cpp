#include <string>
#include <vector>

#include "platform/strings.h"
#include "publisher/publisher_main.h"

#ifdef _WIN32
// The wide command line; an argument that does not convert reads as empty.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(platform::wideToUtf8Checked(argv[i]).value_or(std::string()));
    return tovask::vcam::publisherMain(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return tovask::vcam::publisherMain(args);
}
#endif
