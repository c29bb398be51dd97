// A recording run that dies hard at one step of the naming of its second
// segment: recording_crash_child <rule.json> <records> <journals> <step>.
// The two recorded files must exist. Exits 0 when the step was never reached.
// With "--spawn <program> <arguments...>" it starts the program as its child,
// adding "--parent-pid <own pid>", and waits until it is killed.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "app/recording/naming_journal.h"
#include "platform/process.h"

using tovask::materials::DateTime;

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--spawn") {
        platform::LaunchRequest request;
        request.program = argv[2];
        for (int i = 3; i < argc; ++i) request.arguments.push_back(argv[i]);
        request.arguments.push_back("--parent-pid");
        request.arguments.push_back(std::to_string(platform::currentProcessId()));
        platform::Process child = platform::Process::launch(request);
        child.wait(platform::kWaitInfinite);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (argc != 5) return 90;
    std::ifstream in(argv[1], std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::filesystem::path records = argv[2];
    const std::string crashStep = argv[4];
    tovask::materials::NamingJournal journal(nlohmann::json::parse(text), argv[3]);

    journal.registerClip(records / "2026-10-02 22-01-22.mp4", 1, DateTime::parseIso("2026-10-02T22:01:22.123+08:00"),
                         1000);
    if (!journal.finalizeClip(DateTime::parseIso("2026-10-02T22:06:22.500+08:00"), 301377)) return 91;

    tovask::materials::setNamingStepHookForTesting([&](std::string_view step) {
        if (step != crashStep) return;
#ifdef _WIN32
        std::_Exit(137);
#else
        std::raise(SIGKILL);
#endif
    });
    journal.registerClip(records / "2026-10-02 22-06-24.mp4", 2, DateTime::parseIso("2026-10-02T22:06:24.600+08:00"),
                         303000);
    if (!journal.finalizeClip(DateTime::parseIso("2026-10-02T22:11:24.601+08:00"), 603001)) return 92;
    return 0;
}
