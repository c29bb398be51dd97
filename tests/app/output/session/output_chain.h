#pragma once

// The whole output chain for tests, as real processes: the camera installed in
// the registry stand-in, a Webcast Mate installation tree with the stand-in
// Spout library, the media-service simulator, and a Spout sender that appears
// under whatever name the supervisor asks the simulator to publish (as Webcast
// Mate does). Every child ends with the fixture.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/output/vcam_identifiers.h"
#include "platform/console_stop.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tests/app/output/supervisor/media_sim_process.h"
#include "tests/support/child_guard.h"
#include "tests/support/test_env.h"
#include "tools/fake_webcast/fake_webcast_installation.h"

namespace sessiontest {

namespace fs = std::filesystem;

// A child that is ended with its owner.
using OwnedProcess = testsupport::ChildGuard;

inline OwnedProcess launch(const fs::path& program, const std::vector<std::string>& arguments) {
    return testsupport::launchChild(program, arguments);
}

// vantrel with one mode; returns its exit code (nullopt when it did not end in time).
inline std::optional<uint32_t> runVantrel(const std::vector<std::string>& arguments,
                                          const fs::path& program = testsupport::program("vantrel"),
                                          uint32_t timeoutMs = 60000) {
    OwnedProcess child = launch(program, arguments);
    return child.waitExit(timeoutMs);
}

inline void installCamera() {
    using platform::RegistryHive;
    auto write = [](RegistryHive hive, std::string_view key, std::string_view name, const platform::RegistryValue& v) {
        platform::writeRegistryValue(hive, key, name, v, platform::RegistryView::Force64);
    };
    write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "EnabledMask", uint32_t{15});
    write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "VisibleMask", uint32_t{15});
    write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "InstanceCount", uint32_t{4});
    // The server file may be any existing file; the tests' own binary is one.
    const std::string server = platform::pathToUtf8(platform::modulePath());
    for (const auto classId : tovask::vcam::kInstanceClassIds) {
        write(RegistryHive::ClassesRoot, tovask::vcam::serverKeyPath(classId), "", server);
        write(RegistryHive::ClassesRoot, tovask::vcam::deviceKeyPath(classId), "CLSID", std::string(classId));
    }
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Processes of this test's namespace with this image name.
inline bool anyRunning(const std::string& image) {
    return !platform::findProcessesByImageName(image + platform::executableSuffix()).empty();
}

inline bool alive(const nlohmann::json& record, const char* idKey, const char* timeKey) {
    return platform::isSameProcessAlive({record.value(idKey, 0u), record.value(timeKey, uint64_t(0))});
}

class OutputChain {
public:
    explicit OutputChain(bool startMediaService = true) {
        installCamera();
        fakewebcast::FakeWebcastOptions options;
        options.spoutLibrarySource = testsupport::binDir() / "SpoutLibrary.dll";
        install = fakewebcast::createFakeWebcastInstallation(env.programFiles(), options);
        // Discovery looks in the program-files folders the system names.
        env.setEnv("ProgramFiles", platform::pathToUtf8(env.programFiles()));
        if (startMediaService) startMedia();
    }
    ~OutputChain() {
        // The follower ends its senders on a console stop.
        if (m_follower.process.valid() && m_follower.process.running()) {
            platform::sendConsoleStop(m_follower.process.pid());
            m_follower.process.wait(10000);
        }
    }

    void startMedia() {
        media.emplace(env.temp() / "media", testsupport::defaultMediaScript());
        // Webcast Mate opens the Spout sender the supervisor asks for; the follower plays that part.
        m_follower = launch(testsupport::program("spout-output-follower"),
                            {"--state", platform::pathToUtf8(env.temp() / "media" / "media-sim-state.json")});
    }

    fs::path userFolder() const { return env.localAppData() / "Tovask" / "Vantrel"; }
    fs::path record() const { return userFolder() / "spout-bridge-state.json"; }
    fs::path supervisorStatus() const { return userFolder() / "native-supervisor-status.json"; }
    fs::path publisherStatus() const { return userFolder() / "native-publisher-status.json"; }
    fs::path userEvents() const { return userFolder() / "user-events.log"; }
    // The stored record; nullopt while there is none or it cannot be read.
    std::optional<nlohmann::json> readRecord() const {
        std::string text;
        try {
            text = testsupport::readFile(record());
        } catch (const std::exception&) {
            return std::nullopt;
        }
        auto parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_discarded()) return std::nullopt;
        return parsed;
    }
    // Session files other than the user event log and the settings.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(userFolder(), ec)) {
            const std::string name = entry.path().filename().string();
            if (name != "user-events.log" && name != "native-tray-settings.json") names.push_back(name);
        }
        return names;
    }

    // No session file is left and none of our processes runs.
    void expectNothingLeft() const {
        EXPECT_TRUE(leftovers().empty()) << testing::PrintToString(leftovers());
        EXPECT_TRUE(testsupport::waitUntil([] {
            return !anyRunning("vantrel") && !anyRunning("loomcam-spout-publisher");
        })) << "a supervisor or publisher is still running";
    }
    // Webcast Mate's Spout outputs, as the media-service simulator holds them.
    nlohmann::json spoutOutputs() const { return media->state().value("spoutOutputs", nlohmann::json::object()); }

    testsupport::TestEnvironment env;
    fakewebcast::FakeWebcastInstallation install;
    std::optional<testsupport::MediaSimProcess> media;

private:
    OwnedProcess m_follower;
};

}  // namespace sessiontest
