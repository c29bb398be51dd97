#pragma once

// The media-service simulator as a child of a test: started with a script in
// the test's temporary folder, ended when the test ends (also on failure).

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace testsupport {

class MediaSimProcess {
public:
    MediaSimProcess(const std::filesystem::path& folder, const nlohmann::json& script)
        : scriptPath_(folder / "media-sim-script.json"),
          logPath_(folder / "media-sim-log.jsonl"),
          statePath_(folder / "media-sim-state.json") {
        std::filesystem::create_directories(folder);
        setScript(script);
        platform::LaunchRequest request;
        request.program = binDir() / "MediaSDK_Server.exe";
        request.arguments = {"--script", platform::pathToUtf8(scriptPath_), "--log", platform::pathToUtf8(logPath_),
                             "--state",  platform::pathToUtf8(statePath_)};
        process_ = platform::Process::launch(request);
        ready_ =
            waitUntil([this] { return !events("listening").empty() || !process_.running(); }) && process_.running();
    }
    ~MediaSimProcess() {
        if (process_.valid() && process_.running()) {
            process_.terminate();
            process_.wait(10000);
        }
    }
    MediaSimProcess(const MediaSimProcess&) = delete;
    MediaSimProcess& operator=(const MediaSimProcess&) = delete;

    bool ready() const { return ready_; }
    platform::Process& process() { return process_; }

    // The simulator re-reads its script when the text changes.
    void setScript(const nlohmann::json& script) { writeFile(scriptPath_, script.dump(2)); }

    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(logPath_);
        std::string line;
        while (std::getline(in, line)) {
            auto parsed = nlohmann::json::parse(line, nullptr, false);
            if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
        }
        return lines;
    }
    std::vector<nlohmann::json> events(const std::string& event) const {
        std::vector<nlohmann::json> out;
        for (auto& line : log()) {
            if (line.value("event", "") == event) out.push_back(line);
        }
        return out;
    }
    // The requests for one operation, in order.
    std::vector<nlohmann::json> requests(const std::string& operation) const {
        std::vector<nlohmann::json> out;
        for (auto& line : events("request")) {
            if (line.value("operation", "") == operation) out.push_back(line);
        }
        return out;
    }
    nlohmann::json state() const {
        auto parsed = nlohmann::json::parse(readFile(statePath_), nullptr, false);
        return parsed.is_discarded() ? nlohmann::json() : parsed;
    }

private:
    std::filesystem::path scriptPath_;
    std::filesystem::path logPath_;
    std::filesystem::path statePath_;
    platform::Process process_;
    bool ready_ = false;
};

// A companion with one 1920x1080 input at 30 fps.
inline nlohmann::json defaultMediaScript() {
    return {{"video",
             {{"0",
               {{"outputSize", {{"x", 1920}, {"y", 1080}}},
                {"logicalRect", {{"left", 0}, {"top", 0}, {"width", 1920}, {"height", 1080}}},
                {"fps", 30},
                {"bitrate", 6000}}}}}};
}

}  // namespace testsupport
