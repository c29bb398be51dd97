// Runs the scripted actions given on its command line, one after another, so
// the platform tests can act from a second process. Each action is a word
// followed by its operands; see the table in main().

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string action = argv[i];
        const auto operand = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs an operand\n", action.c_str());
                std::exit(90);
            }
            return argv[++i];
        };
        if (action == "exit") {
            return std::atoi(operand().c_str());
        } else if (action == "hang") {
            // Stays until the test kills it.
            while (true) std::this_thread::sleep_for(std::chrono::hours(1));
        } else {
            std::fprintf(stderr, "unknown action %s\n", action.c_str());
            return 91;
        }
    }
    return 0;
}
