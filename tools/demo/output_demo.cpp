// The product's demo of the main-canvas output, end to end on this machine:
// a Webcast Mate stand-in (installation tree, media service, Spout sender)
// and the Loomcam camera's registry entries in a fresh folder, then
// `vantrel --start-output`, a probe that reads the camera's frames and saves a
// snapshot, and `vantrel --stop-output`. Nothing outside that folder is
// touched: every per-user place is pointed into it through the environment.
//
// vantrel-output-demo [--folder <empty or new folder>] [--seconds <probe seconds, default 3>] [--window]
//                     [--window-shot <folder>]
//
// With --window the same stand-ins serve the main window instead: vantrel
// opens as a user starts it, and the demo ends when the window is quit from the tray.
// With --window-shot the output is started and read as in the demo, and
// window-shot photographs the main window showing it live into that folder.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/output/vcam_identifiers.h"
#include "platform/console_stop.h"
#include "platform/environment.h"
#include "platform/guid.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tools/common/tool_arguments.h"
#include "tools/fake_webcast/fake_webcast_installation.h"
#include "tools/spout_sender_sim/test_pattern.h"

namespace fs = std::filesystem;

using toolargs::flag;
using toolargs::option;

namespace {

// Folder of the demo's own executable, set first thing in main; every sibling program is looked up
// there, so program() must not be called before that.
fs::path bin;

// Appends the platform's executable suffix to the bare name; the media-service simulator below is
// named with ".exe" spelled out instead.
fs::path program(const std::string& name) {
    return bin / (name + platform::executableSuffix());
}

platform::Process start(const fs::path& path, const std::vector<std::string>& arguments) {
    platform::LaunchRequest request;
    request.program = path;
    request.arguments = arguments;
    // What the programs print is part of the demonstration.
    request.inheritStandardStreams = true;
    return platform::Process::launch(request);
}

// Waits up to timeoutMs. Any wait result other than Signaled kills the child, allows it 5 s to go
// and yields nullopt, so a timeout reads as no exit code at all rather than as a failure code.
std::optional<uint32_t> run(const fs::path& path, const std::vector<std::string>& arguments, uint32_t timeoutMs) {
    platform::Process child = start(path, arguments);
    if (child.wait(timeoutMs) != platform::WaitStatus::Signaled) {
        child.terminate();
        child.wait(5000);
        return std::nullopt;
    }
    return child.exitCode();
}

// Does nothing for a process that was never started or has already ended. Otherwise it sends a
// console stop, allows 10 s, and only then terminates the process and waits up to 5 s more.
void stop(platform::Process& process) {
    if (!process.valid() || !process.running()) return;
    platform::sendConsoleStop(process.pid());
    if (process.wait(10000) != platform::WaitStatus::Signaled) {
        process.terminate();
        process.wait(5000);
    }
}

// Reads the whole file as bytes; a missing or unreadable file yields an empty string instead of an
// error, which the log poll and the event-log print rely on.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls every 50 ms. The condition is tried once more after the deadline, so a zero timeout still
// checks once and a state reached during the last sleep is not missed.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Sets every variable in this process, so it must run before anything is launched.
void pointPerUserPlacesInto(const fs::path& root) {
    auto set = [&](const char* name, const std::string& sub) {
        fs::create_directories(root / sub);
        platform::setEnvironmentVariable(name, platform::pathToUtf8(root / sub));
    };
    // The GUID text from its second character, eight characters long, gives this run an object
    // namespace of its own: "demo-" followed by those eight characters.
    std::string id = platform::guidToString(platform::newGuid());
    platform::setEnvironmentVariable("VANTREL_OBJECT_NAMESPACE", "demo-" + id.substr(1, 8));
    set("VANTREL_RUNTIME_DIR", "runtime");
    set("VANTREL_LOCAL_APPDATA", "LocalAppData");
    set("VANTREL_ROAMING_APPDATA", "RoamingAppData");
    set("VANTREL_PROGRAM_FILES", "ProgramFiles");
    set("ProgramFiles", "ProgramFiles");  // where Webcast Mate is looked for
    set("VANTREL_PROGRAM_FILES_X86", "ProgramFilesX86");
    set("VANTREL_TEMP", "Temp");
    set("VANTREL_REGISTRY_DIR", "registry");
    set("HOME", "home");
    set("XDG_CONFIG_HOME", "home/.config");
    set("XDG_DATA_HOME", "home/.local/share");
    // Given no value at all, unlike the variables above, which each name a folder under root.
    platform::setEnvironmentVariable("VANTREL_FIXED_DRIVES", std::nullopt);
}

// What the camera's installer registers.
void installCamera(const fs::path& root) {
    using platform::RegistryHive;
    const auto view = platform::RegistryView::Force64;
    const auto key = tovask::vcam::kCameraSettingsKey;
    platform::writeRegistryValue(RegistryHive::LocalMachine, key, "EnabledMask", uint32_t{15}, view);
    platform::writeRegistryValue(RegistryHive::LocalMachine, key, "VisibleMask", uint32_t{15}, view);
    // An InstanceCount of 4 matches the loop below, which registers kInstanceClassIds[0] to [3],
    // so that array needs at least four entries.
    platform::writeRegistryValue(RegistryHive::LocalMachine, key, "InstanceCount", uint32_t{4}, view);
    for (int i = 0; i < 4; ++i) {
        // Server files are numbered from 1 while class IDs are indexed from 0: index 0 gets
        // loomcam1.dll.
        const fs::path server = root / "Loomcam" / ("loomcam" + std::to_string(i + 1) + ".dll");
        fs::create_directories(server.parent_path());
        // The file holds only the two bytes "MZ", so the path the server key names exists and
        // starts with an executable's leading signature.
        std::ofstream(server, std::ios::binary) << "MZ";
        const std::string classId(tovask::vcam::kInstanceClassIds[i]);
        platform::writeRegistryValue(RegistryHive::ClassesRoot, tovask::vcam::serverKeyPath(classId), "",
                                     platform::pathToUtf8(server), view);
        // Two keys per class ID: the server key's default value holds the file path, and the
        // device key's CLSID value holds the class ID itself.
        platform::writeRegistryValue(RegistryHive::ClassesRoot, tovask::vcam::deviceKeyPath(classId), "CLSID", classId,
                                     view);
    }
}

// "1920 x 1080, sender frame 57" for a top-down 32-bit snapshot; empty when it is none.
std::string describeSnapshot(const fs::path& bmp) {
    // BMP layout: a 14-byte file header plus a 40-byte info header make up the 54 bytes before the
    // pixels, with the width at byte 18 and the height at byte 22.
    const std::string bytes = readText(bmp);
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    int32_t width = 0, height = 0;
    std::memcpy(&width, bytes.data() + 18, 4);
    std::memcpy(&height, bytes.data() + 22, 4);
    // Only top-down images pass. They store a negative height, so 1920 x 1080 arrives as -1080,
    // and any bottom-up file gives an empty description.
    if (width <= 0 || height >= 0) return {};
    const auto w = uint32_t(width), h = uint32_t(-height);
    // The size must match exactly, with no palette or padding: 1920 x 1080 needs 54 + 1920*1080*4
    // = 8294454 bytes.
    if (bytes.size() != 54 + std::size_t(w) * h * 4) return {};
    const uint32_t counter =
        simulators::verifyPattern(reinterpret_cast<const uint8_t*>(bytes.data() + 54), std::size_t(w) * 4, w, h);
    return std::to_string(w) + " x " + std::to_string(h) + ", " +
           (counter ? "whole sender frame " + std::to_string(counter) : std::string("not one whole sender frame"));
}

}  // namespace

int main(int argc, char** argv) {
    bin = platform::modulePath().parent_path();
    // option also returns the fallback when --folder is the last argument and has no value after
    // it.
    const std::string folderOption = option(argc, argv, "--folder", "");
    const std::string seconds = option(argc, argv, "--seconds", "3");
    // Without --folder the demo gets a new folder under the system temp directory, named
    // "vantrel-demo-" plus eight GUID characters; a given folder is used as it is, with any
    // existing content.
    const fs::path root =
        folderOption.empty()
            ? fs::temp_directory_path() / ("vantrel-demo-" + platform::guidToString(platform::newGuid()).substr(1, 8))
            : platform::pathFromUtf8(folderOption);
    fs::create_directories(root);
    std::cout << "Demo folder (every per-user place points here): " << platform::pathToUtf8(root) << "\n";
    // Runs before installCamera and before any program is started, so the variables are already in
    // place for both.
    pointPerUserPlacesInto(root);
    installCamera(root);

    fakewebcast::FakeWebcastOptions install;
    install.spoutLibrarySource = bin / "SpoutLibrary.dll";
    // Built under root/ProgramFiles, the folder the ProgramFiles variable now names; the Spout
    // library is copied from the demo's own folder.
    const auto webcast = fakewebcast::createFakeWebcastInstallation(root / "ProgramFiles", install);
    std::cout << "Webcast Mate stand-in installed at " << platform::pathToUtf8(webcast.installRoot) << "\n";

    const fs::path media = root / "media";
    fs::create_directories(media);
    // Describes video output "0" at 1920 x 1080 and 30 fps; the follower below is started with the
    // same width, height and fps.
    const nlohmann::json script = {{"video",
                                    {{"0",
                                      {{"outputSize", {{"x", 1920}, {"y", 1080}}},
                                       {"logicalRect", {{"left", 0}, {"top", 0}, {"width", 1920}, {"height", 1080}}},
                                       {"fps", 30}}}}}};
    std::ofstream(media / "script.json") << script.dump(2);
    platform::Process service =
        start(bin / "MediaSDK_Server.exe",
              {"--script", platform::pathToUtf8(media / "script.json"), "--log",
               platform::pathToUtf8(media / "log.jsonl"), "--state", platform::pathToUtf8(media / "state.json")});
    // The service counts as up once its log contains the quoted word "listening", polled for up to
    // 10 s. Otherwise the service is stopped and the demo exits with 1 before the follower starts.
    if (!waitFor([&] { return readText(media / "log.jsonl").find("\"listening\"") != std::string::npos; },
                 std::chrono::seconds(10))) {
        std::cerr << "The media-service simulator did not come up.\n";
        stop(service);
        return 1;
    }
    // Not waited for: it polls the service's state file and starts one sender per output recorded
    // there.
    platform::Process follower = start(
        program("spout-output-follower"),
        {"--state", platform::pathToUtf8(media / "state.json"), "--width", "1920", "--height", "1080", "--fps", "30"});
    std::cout << "Media service simulator running (pid " << service.pid() << "); it opens a Spout sender on request.\n";

    const fs::path userFolder = root / "LocalAppData" / "Tovask" / "Vantrel";
    // Window mode blocks until the window process ends, with no timeout, and returns 0 whatever
    // that process's exit code was.
    if (flag(argc, argv, "--window")) {
        std::cout << "\n$ vantrel   (quit it from the tray's exit entry to end the demo)\n" << std::flush;
        platform::Process window = start(program("vantrel"), {});
        window.wait(platform::kWaitInfinite);
        stop(follower);
        stop(service);
        std::cout << "Window closed; the stand-ins have stopped.\n";
        return 0;
    }
    const std::string shotFolder = option(argc, argv, "--window-shot", "");
    int exitCode = 0;
    std::cout << "\n$ vantrel --start-output\n" << std::flush;
    // Allowed 90 s; on timeout the child is killed and started holds no value.
    const auto started = run(program("vantrel"), {"--start-output"}, 90000);
    std::cout << "exit code " << (started ? std::to_string(*started) : "none (timed out)") << "\n";
    // Comparing the optional with 0u is false both for a nonzero code and for a timeout, so either
    // one skips the probe and the stop step and fails the demo.
    if (started == 0u) {
        // Parsed without exceptions: a missing or malformed state file reads as empty text, gives
        // a discarded value, and the summary line is skipped. Keys that are absent print their
        // defaults.
        const auto record = nlohmann::json::parse(readText(userFolder / "spout-bridge-state.json"), nullptr, false);
        if (!record.is_discarded()) {
            std::cout << "Session " << record.value("safeExitSession", "") << ": " << record.value("outputWidth", 0)
                      << " x " << record.value("outputHeight", 0) << " at " << record.value("fps", 0)
                      << " fps into Loomcam " << record.value("instance", 0) << ", supervisor pid "
                      << record.value("supervisorPid", 0u) << ", publisher pid " << record.value("publisherPid", 0u)
                      << "\n";
        }
        const fs::path snapshot = root / "loomcam-snapshot.bmp";
        std::cout << "\n$ loomcam-shared-frame-probe --instance 2 --accept-any-size --seconds " << seconds
                  << " --dump-bmp " << platform::pathToUtf8(snapshot) << "\n"
                  << std::flush;
        // window-shot runs alongside the probe, and while it does the probe reads for 10 s instead
        // of the --seconds value.
        std::optional<platform::Process> shot;
        if (!shotFolder.empty()) {
            std::cout << "$ window-shot --live-output --out " << shotFolder << "   (while the probe reads)\n";
            shot = start(program("window-shot"), {"--live-output", "--out", shotFolder});
        }
        const auto probed = run(program("loomcam-shared-frame-probe"),
                                {"--instance", "2", "--accept-any-size", "--seconds", shot ? "10" : seconds,
                                 "--dump-bmp", platform::pathToUtf8(snapshot)},
                                60000);
        // window-shot is given up to 30 s after the probe ends. If it has not finished by then or
        // exits with a nonzero code, the demo fails, but the remaining steps still run.
        if (shot && (shot->wait(30000) != platform::WaitStatus::Signaled || shot->exitCode() != 0u)) exitCode = 1;
        std::cout << "exit code " << (probed ? std::to_string(*probed) : "none (timed out)") << "\n";
        // A timed-out probe has no exit code, so it also fails the demo here.
        if (probed != 0u) exitCode = 1;
        // When the snapshot is not a whole top-down 32-bit image, describeSnapshot returns empty
        // text and the parentheses print empty.
        if (fs::exists(snapshot))
            std::cout << "Snapshot of the camera's frame (" << describeSnapshot(snapshot)
                      << "): " << platform::pathToUtf8(snapshot) << "\n";

        std::cout << "\n$ vantrel --stop-output\n" << std::flush;
        const auto stopped = run(program("vantrel"), {"--stop-output"}, 90000);
        std::cout << "exit code " << (stopped ? std::to_string(*stopped) : "none (timed out)") << "\n";
        if (stopped != 0u) exitCode = 1;
        // Reports whether spout-bridge-state.json is still there after the stop; the answer does
        // not affect the exit code.
        std::cout << "Session files left: " << (fs::exists(userFolder / "spout-bridge-state.json") ? "yes" : "none")
                  << "\n";
    } else {
        exitCode = 1;
    }

    // Reached on every path except window mode and a service that never came up; the follower is
    // stopped first, then the service.
    stop(follower);
    stop(service);
    // A missing log prints an empty body, because readText returns empty text for it.
    std::cout << "\nUser event log (" << platform::pathToUtf8(userFolder / "user-events.log") << "):\n"
              << readText(userFolder / "user-events.log");
    std::cout << (exitCode == 0 ? "\nDemo finished: output started, probed and stopped cleanly.\n"
                                : "\nDemo failed; see above.\n");
    return exitCode;
}
