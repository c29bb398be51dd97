// Webcast Mate opens a Spout sender whenever its media service is asked to
// publish one and closes it when the output stops. The media-service simulator
// only records those requests in its state file; this program follows that
// file and runs one spout-sender-sim per recorded output.
//
// spout-output-follower --state <simulator state file> [--width 640] [--height 360] [--fps 30]
//
// Runs until SIGINT/SIGTERM; its senders end with it.

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "platform/console_stop.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "tools/common/tool_arguments.h"

using toolargs::option;

namespace {

std::atomic<bool> gRunning{true};

nlohmann::json readState(const std::string& path) {
    std::ifstream in(platform::pathFromUtf8(path), std::ios::binary);
    if (!in) return nullptr;
    auto state = nlohmann::json::parse(in, nullptr, false);
    return state.is_discarded() ? nlohmann::json() : state;
}

void endSender(platform::Process& sender) {
    if (sender.running()) {
        platform::sendConsoleStop(sender.pid());
        if (sender.wait(5000) != platform::WaitStatus::Signaled) {
            sender.terminate();
            sender.wait(5000);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string statePath = option(argc, argv, "--state", "");
    if (statePath.empty()) return 1;
    const std::string width = option(argc, argv, "--width", "640");
    const std::string height = option(argc, argv, "--height", "360");
    const std::string fps = option(argc, argv, "--fps", "30");
    const auto sender =
        platform::modulePath().parent_path() / (std::string("spout-sender-sim") + platform::executableSuffix());

    platform::setConsoleStopHandler([](platform::ConsoleSignal) {
        gRunning = false;
        return true;
    });

    std::map<std::string, platform::Process> senders;
    while (gRunning) {
        const nlohmann::json state = readState(statePath);
        if (state.is_object() && state.contains("spoutOutputs") && state["spoutOutputs"].is_object()) {
            const nlohmann::json& outputs = state["spoutOutputs"];
            for (const auto& [name, output] : outputs.items()) {
                if (senders.contains(name)) continue;
                platform::LaunchRequest request;
                request.program = sender;
                request.arguments = {"--name", name, "--width", width, "--height", height, "--fps", fps};
                try {
                    senders.emplace(name, platform::Process::launch(request));
                } catch (const std::exception&) {
                }
            }
            for (auto it = senders.begin(); it != senders.end();) {
                if (outputs.contains(it->first)) {
                    ++it;
                    continue;
                }
                endSender(it->second);
                it = senders.erase(it);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& [name, process] : senders) endSender(process);
    return 0;
}
