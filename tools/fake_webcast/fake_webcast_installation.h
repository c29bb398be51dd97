#pragma once

// A Webcast Mate installation tree for tests, laid out exactly as the real
// one is:
//
//   <parent>/webcast_mate/launcher_config.json          {"cur_path": "<version>"}
//   <parent>/webcast_mate/<version>/resources/app/app.content/resource/js/*.js
//   <parent>/webcast_mate/<version>/resources/app/app.content/node_modules/
//       @vevevi/mediasdk-client/lib/SpoutLibrary.dll
//
// plus a stand-in for a running Webcast Mate process.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace fakewebcast {

// Scripts of a typical version: "canvas_presets.js" and "settings_panel.js"
// each hold a recognisable resolution preset list (one written with blanks,
// one minified), "resolution_notes.js" only mentions "resolutionPresets",
// "layout.js" mentions nothing, and "presets_copy.txt" holds a list but is no
// script.
std::map<std::string, std::string> standardScripts();
// The names of standardScripts() that hold a preset list, in scan order.
std::vector<std::string> standardPresetScripts();

struct FakeWebcastOptions {
    std::string version = "1.0.0";
    // File name -> bytes, written into the js folder.
    std::map<std::string, std::string> jsFiles = standardScripts();
    // "launcher_config.json": these bytes when set, else {"cur_path": "<version>"};
    // no file at all when writeLauncherConfig is false.
    std::optional<std::string> launcherConfigText;
    bool writeLauncherConfig = true;
    // The Spout library: copied from spoutLibrarySource when that is set,
    // else written with these bytes; no file when both are empty optionals.
    std::optional<std::string> spoutLibraryBytes = std::string();
    std::optional<std::filesystem::path> spoutLibrarySource;
};

struct FakeWebcastInstallation {
    std::filesystem::path installRoot;       // <parent>/webcast_mate
    std::filesystem::path launcherConfig;    // installRoot/launcher_config.json
    std::filesystem::path versionDirectory;  // installRoot/<version>
    std::filesystem::path jsDirectory;
    std::filesystem::path spoutLibrary;  // where the library belongs (exists only when written)

    std::filesystem::path script(const std::string& name) const { return jsDirectory / name; }
    void writeScript(const std::string& name, const std::string& bytes) const;
    std::string readScript(const std::string& name) const;
};

// Builds the tree under `parent` (created when missing).
FakeWebcastInstallation createFakeWebcastInstallation(const std::filesystem::path& parent,
                                                      const FakeWebcastOptions& options = {});

// A running process with the given image name ("MediaSDK_Server.exe",
// "Webcast Mate.exe", ...): a copy of a small program that waits, placed in
// `folder` under that name. Terminated and waited for on destruction.
// Process lists are not scoped per test: every test on the machine sees it,
// so keep it short-lived and inside one test case.
class FakeWebcastProcess {
public:
    // `program` is copied; by default /bin/sleep, started with "600".
    FakeWebcastProcess(const std::filesystem::path& folder, const std::string& imageName,
                       const std::filesystem::path& program = "/bin/sleep",
                       std::vector<std::string> arguments = {"600"});
    ~FakeWebcastProcess();
    FakeWebcastProcess(const FakeWebcastProcess&) = delete;
    FakeWebcastProcess& operator=(const FakeWebcastProcess&) = delete;

    const platform::Process& process() const { return m_process; }
    const std::filesystem::path& imagePath() const { return m_image; }
    void stop();

private:
    std::filesystem::path m_image;
    platform::Process m_process;
};

}  // namespace fakewebcast
