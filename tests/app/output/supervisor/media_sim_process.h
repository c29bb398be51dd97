/*
 * Runs the media-service simulator program as a child of a test and steers it through three files
 * in one folder: a script the simulator reads, a JSON-lines log it appends, and a state document
 * it writes. The constructor writes the script, launches the program with the three paths, and
 * waits for a "listening" log event; ready() tells whether that event came while the process was
 * still running. Every query method rereads its file, so it shows whatever the simulator has
 * written so far. The destructor terminates a simulator that is still running.
 */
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
        : m_scriptPath(folder / "media-sim-script.json"),
          m_logPath(folder / "media-sim-log.jsonl"),
          m_statePath(folder / "media-sim-state.json") {
        std::filesystem::create_directories(folder);
        // The script is written before the launch, so the simulator has it from its first read.
        setScript(script);
        platform::LaunchRequest request;
        request.program = binDir() / "MediaSDK_Server.exe";
        request.arguments = {"--script", platform::pathToUtf8(m_scriptPath), "--log", platform::pathToUtf8(m_logPath),
                             "--state",  platform::pathToUtf8(m_statePath)};
        m_process = platform::Process::launch(request);
        // waitUntil also stops if the process exits, so a simulator that dies early ends the wait
        // with ready false instead of waiting for the timeout.
        m_ready =
            waitUntil([this] { return !events("listening").empty() || !m_process.running(); }) && m_process.running();
    }
    ~MediaSimProcess() {
        // If the launch failed there is no process to end; otherwise the destructor waits up to 10
        // s for the process to end.
        if (m_process.valid() && m_process.running()) {
            m_process.terminate();
            m_process.wait(10000);
        }
    }
    MediaSimProcess(const MediaSimProcess&) = delete;
    MediaSimProcess& operator=(const MediaSimProcess&) = delete;

    bool ready() const { return m_ready; }
    platform::Process& process() { return m_process; }

    // The simulator re-reads its script when the text changes.
    void setScript(const nlohmann::json& script) { writeFile(m_scriptPath, script.dump(2)); }

    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> lines;
        std::ifstream in(m_logPath);
        std::string line;
        while (std::getline(in, line)) {
            // Parsing does not throw, so a line that is not valid JSON, such as one still being
            // written, is skipped.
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
        // A missing or unreadable state file gives a null json rather than an exception.
        auto parsed = nlohmann::json::parse(readFile(m_statePath), nullptr, false);
        return parsed.is_discarded() ? nlohmann::json() : parsed;
    }

private:
    std::filesystem::path m_scriptPath;
    std::filesystem::path m_logPath;
    std::filesystem::path m_statePath;
    platform::Process m_process;
    bool m_ready = false;
};

// A companion with one 1920x1080 input at 30 fps.
inline nlohmann::json defaultMediaScript() {
    // Tests that change one member copy this document and edit the copy.
    return {{"video",
             {{"0",
               {{"outputSize", {{"x", 1920}, {"y", 1080}}},
                {"logicalRect", {{"left", 0}, {"top", 0}, {"width", 1920}, {"height", 1080}}},
                {"fps", 30},
                {"bitrate", 6000}}}}}};
}

}  // namespace testsupport
