/*
 * Tests the Loomcam installation probe end to end. CameraInstaller fakes an install by writing
 * registry values and a server file under a fresh TestEnvironment, and each case then compares the
 * state and usable instances that probeInstallation returns. evaluateInstallation is also driven
 * directly with hand-built facts, to reach states that are awkward to produce through the
 * registry. The last test checks each state's needsInstallation answer, its status and guidance
 * texts, and isInstanceUsable. Every registry write goes through the 64-bit view.
 */
#include "app/output/vcam_installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/output/vcam_identifiers.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;
using tovask::vcam::Installation;
using State = tovask::vcam::Installation::State;
using platform::RegistryHive;
using platform::RegistryView;

namespace {

// Plays the camera's installer in the registry stand-in.
class CameraInstaller {
public:
    explicit CameraInstaller(const testsupport::TestEnvironment& env) : m_folder(env.root() / "Loomcam") {
        fs::create_directories(m_folder);
    }

    // Instances are numbered from 1. For example, serverFile(3) is <root>/Loomcam/loomcam3.dll.
    fs::path serverFile(int instance) const { return m_folder / ("loomcam" + std::to_string(instance) + ".dll"); }

    void createKey() {
        // A key exists once it holds a value; a throw-away value keeps it without masks.
        write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, "Version", uint32_t{3});
    }
    // Takes any RegistryValue, so a case can store a mask as a string and reach the wrong-type
    // path.
    void setMask(std::string_view name, const platform::RegistryValue& value) {
        write(RegistryHive::LocalMachine, tovask::vcam::kCameraSettingsKey, name, value);
    }
    // Writes the key's default (empty-named) value under ClassesRoot. Because the path is a
    // RegistryValue, cases can write a quoted string, an expandable string or a number.
    void registerServer(int instance, const platform::RegistryValue& path) {
        write(RegistryHive::ClassesRoot, tovask::vcam::serverKeyPath(classId(instance)), "", path);
    }
    // Only the file's existence matters to the probe. The "server file deleted" case leaves it out
    // and gets Incomplete.
    void createServerFile(int instance) { testsupport::writeFile(serverFile(instance), "MZ"); }
    void registerDevice(int instance, const std::string& value) {
        write(RegistryHive::ClassesRoot, tovask::vcam::deviceKeyPath(classId(instance)), "CLSID", value);
    }
    // Registers the server path, creates the file and writes a matching device class id. A case
    // that calls registerServer or registerDevice afterwards overwrites just that one part.
    void installComplete(int instance) {
        registerServer(instance, platform::pathToUtf8(serverFile(instance)));
        createServerFile(instance);
        registerDevice(instance, classId(instance));
    }
    // Indexes kInstanceClassIds at instance - 1, so the instance must lie in 1 up to the table's
    // size.
    static std::string classId(int instance) { return std::string(tovask::vcam::kInstanceClassIds[instance - 1]); }

private:
    static void write(RegistryHive hive, std::string_view key, std::string_view name,
                      const platform::RegistryValue& value) {
        platform::writeRegistryValue(hive, key, name, value, RegistryView::Force64);
    }
    fs::path m_folder;
};

}  // namespace

TEST(VcamInstallation, ProbeOverRegistryCases) {
    struct Case {
        const char* name;
        void (*setUp)(CameraInstaller&);
        State state;
        // Expected instance numbers, listed in ascending order.
        std::vector<int32_t> usable;
    };
    const std::vector<Case> cases = {
        {"nothing installed", [](CameraInstaller&) {}, State::NotInstalled, {}},
        {"all four complete, no masks",
         [](CameraInstaller& c) {
             c.createKey();
             for (int n = 1; n <= 4; ++n) c.installComplete(n);
         },
         State::Available,
         {1, 2, 3, 4}},
        {"visible mask follows the enabled mask",
         [](CameraInstaller& c) {
             // EnabledMask 2 is binary 0010, which enables only instance 2. With no VisibleMask
             // written, visibility follows the enabled mask, so the result is {2}.
             c.setMask("EnabledMask", uint32_t{2});
             for (int n = 1; n <= 4; ++n) c.installComplete(n);
         },
         State::Available,
         {2}},
        {"only the low four bits count",
         [](CameraInstaller& c) {
             // The low four bits of 0xFFFFFFF5 are 0101, enabling instances 1 and 3. VisibleMask
             // 0x14 has low bits 0100, showing only instance 3. Their intersection gives {3}.
             c.setMask("EnabledMask", uint32_t{0xFFFFFFF5});
             c.setMask("VisibleMask", uint32_t{0x14});
             for (int n = 1; n <= 4; ++n) c.installComplete(n);
         },
         State::Available,
         {3}},
        {"no instance enabled",
         [](CameraInstaller& c) {
             // Complete instances with every one disabled yield NoInstanceEnabled, not
             // NotInstalled.
             c.setMask("EnabledMask", uint32_t{0});
             c.installComplete(1);
             c.installComplete(2);
         },
         State::NoInstanceEnabled,
         {}},
        {"quoted server path",
         [](CameraInstaller& c) {
             c.installComplete(1);
             // Rewrites the path with surrounding quotes. Instance 1 still counts as usable.
             c.registerServer(1, "\"" + platform::pathToUtf8(c.serverFile(1)) + "\"");
         },
         State::Available,
         {1}},
        {"expandable server path",
         [](CameraInstaller& c) {
             c.installComplete(4);
             c.registerServer(4, platform::RegistryExpandString{"%VANTREL_TEST_CAMERA_DIR%/loomcam4.dll"});
         },
         State::Available,
         {4}},
        {"server file deleted",
         [](CameraInstaller& c) {
             // The key and both registry entries exist for instance 2, but the server file was
             // never created.
             c.createKey();
             c.registerServer(2, platform::pathToUtf8(c.serverFile(2)));
             c.registerDevice(2, CameraInstaller::classId(2));
         },
         State::Incomplete,
         {}},
        {"device entry with another class id, compared without case",
         [](CameraInstaller& c) {
             // Instance 1's device entry names instance 2's class id, so instance 1 drops out.
             // Instance 3's lowercased id still matches.
             c.installComplete(1);
             c.registerDevice(1, CameraInstaller::classId(2));
             c.installComplete(3);
             c.registerDevice(3, platform::asciiLower(CameraInstaller::classId(3)));
         },
         State::Available,
         {3}},
        {"enabled mask stored as a string, nothing usable",
         [](CameraInstaller& c) {
             // A string-typed mask with no complete instance gives Unknown. The next case shows
             // that the same mask alongside a complete instance still gives Available.
             c.setMask("EnabledMask", std::string("15"));
             c.registerServer(1, platform::pathToUtf8(c.serverFile(1)));
         },
         State::Unknown,
         {}},
        {"enabled mask stored as a string, usable with the default mask",
         [](CameraInstaller& c) {
             c.setMask("EnabledMask", std::string("15"));
             c.installComplete(2);
         },
         State::Available,
         {2}},
        {"server path of the wrong type",
         [](CameraInstaller& c) { c.registerServer(1, uint32_t{1}); },
         State::Unknown,
         {}},
    };
    // A fresh environment per case keeps one case's registry writes and files out of the next.
    for (const auto& c : cases) {
        testsupport::TestEnvironment env;
        env.setEnv("VANTREL_TEST_CAMERA_DIR", platform::pathToUtf8(env.root() / "Loomcam"));
        CameraInstaller installer(env);
        c.setUp(installer);
        const Installation result = tovask::vcam::probeInstallation();
        EXPECT_EQ(result.state, c.state) << c.name;
        EXPECT_EQ(result.usableInstances, c.usable) << c.name;
    }
}

TEST(VcamInstallation, EvaluationEdges) {
    // Default facts give NotInstalled.
    tovask::vcam::InstallationFacts facts;
    EXPECT_EQ(tovask::vcam::evaluateInstallation(facts).state, State::NotInstalled);
    // A probe error yields Unknown whatever else the facts hold.
    facts.probeError = true;
    EXPECT_EQ(tovask::vcam::evaluateInstallation(facts).state, State::Unknown);
    facts.probeError = false;
    // A complete instance that is enabled and visible but not a registered device: nothing is switched off.
    facts.instances[0] = {true, true, false};
    EXPECT_EQ(tovask::vcam::evaluateInstallation(facts).state, State::Incomplete);
    // Bit 0 is cleared, which hides instance 1, the only instance present.
    facts.visibleMask = 0b1110;
    EXPECT_EQ(tovask::vcam::evaluateInstallation(facts).state, State::NoInstanceEnabled);
    // Without the key and with only a device entry, the result is Incomplete rather than
    // NotInstalled.
    facts.keyFound = false;
    facts.instances[0] = {false, false, true};  // a device entry alone counts as present
    EXPECT_EQ(tovask::vcam::evaluateInstallation(facts).state, State::Incomplete);
}

TEST(VcamInstallation, StateQueriesAndTexts) {
    struct Case {
        State state;
        bool needsInstallation;
        const wchar_t* status;
    };
    const std::vector<Case> cases = {
        {State::Checking, false, L"正在检测 Loomcam"},    {State::NotInstalled, true, L"未安装 Loomcam"},
        {State::Incomplete, true, L"Loomcam 安装不完整"}, {State::NoInstanceEnabled, false, L"Loomcam 实例未启用"},
        {State::Unknown, false, L"暂时无法检测 Loomcam"}, {State::Available, false, L"已检测到 Loomcam"},
    };
    for (const auto& c : cases) {
        // Per the table, only NotInstalled and Incomplete need installation.
        EXPECT_EQ((Installation{c.state, {}}.needsInstallation()), c.needsInstallation);
        EXPECT_EQ(tovask::vcam::installationStatusText(c.state), c.status);
        EXPECT_FALSE(tovask::vcam::installationGuidanceText(c.state).empty());
    }
    EXPECT_EQ(tovask::vcam::installationGuidanceText(State::NotInstalled),
              L"主画布输出需要安装 Loomcam。请前往官网查看安装说明，安装完成后点击“重新检测”。");
    // Values outside the enum produce empty texts rather than failing.
    EXPECT_EQ(tovask::vcam::installationStatusText(static_cast<State>(9)), L"");
    EXPECT_EQ(tovask::vcam::installationGuidanceText(static_cast<State>(-1)), L"");

    // isInstanceUsable is a membership test on usableInstances. Instance 0 is never listed.
    const Installation available{State::Available, {2, 4}};
    EXPECT_TRUE(available.isInstanceUsable(4));
    EXPECT_FALSE(available.isInstanceUsable(3));
    EXPECT_FALSE(available.isInstanceUsable(0));
}
