/*
 * Builds the isolated setup that tests run in. TestEnvironment makes a uniquely named temporary
 * root with the per-user, runtime, registry and drive subfolders, points the VANTREL_*, HOME and
 * XDG variables at them, and saves each variable's earlier value the first time it is set; its
 * destructor restores those values and deletes the tree. TempDir and SmallFileSystem use the same
 * unique-folder helper, and on Linux SmallFileSystem mounts a size-limited tmpfs inside its
 * TempDir for full-disk tests. The remaining functions find built programs and the source folder,
 * detect Wine, poll a condition with growing pauses, and read or write whole files.
 */
#include "tests/support/test_env.h"

#ifdef __linux__
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/dynamic_library.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/strings.h"

namespace testsupport {
namespace {

// The name joins the prefix, the process id, a counter shared by every call in the process, and a
// random hex number, so that parallel processes and repeated calls pick different names, for
// example "vantrel-tmp-4120-3-" followed by the hex digits.
std::filesystem::path makeUniqueDir(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false for a folder that already exists and reports other errors
    // through ec, so either case retries with a new counter and random value; after 100 failed
    // attempts it throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << prefix << platform::currentProcessId() << '-' << counter++ << '-' << std::hex << rd();
        auto dir = base / name.str();
        std::error_code ec;
        if (std::filesystem::create_directory(dir, ec)) return dir;
    }
    throw std::runtime_error("could not create a temporary folder");
}

}  // namespace

TestEnvironment::TestEnvironment() : m_root(makeUniqueDir("vantrel-test-")) {
    // The root's folder name is already unique, so this gives each environment its own namespace
    // of the form "t<pid>-<root name>".
    m_namespace = "t" + std::to_string(platform::currentProcessId()) + "-" + m_root.filename().string();
    // "drives" is created even though no variable set here names it, and VANTREL_FIXED_DRIVES is
    // cleared below.
    for (const char* sub : {"LocalAppData", "RoamingAppData", "ProgramFiles", "ProgramFilesX86", "Temp", "home",
                            "home/.config", "home/.local/share", "runtime", "registry", "drives"}) {
        std::filesystem::create_directories(m_root / sub);
    }
    const auto p = [this](const char* sub) { return platform::pathToUtf8(m_root / sub); };
    setEnv("VANTREL_OBJECT_NAMESPACE", m_namespace);
    setEnv("VANTREL_RUNTIME_DIR", p("runtime"));
    setEnv("VANTREL_LOCAL_APPDATA", p("LocalAppData"));
    setEnv("VANTREL_ROAMING_APPDATA", p("RoamingAppData"));
    setEnv("VANTREL_PROGRAM_FILES", p("ProgramFiles"));
    setEnv("VANTREL_PROGRAM_FILES_X86", p("ProgramFilesX86"));
    setEnv("VANTREL_TEMP", p("Temp"));
    setEnv("VANTREL_REGISTRY_DIR", p("registry"));
    setEnv("VANTREL_FIXED_DRIVES", std::nullopt);
    setEnv("HOME", p("home"));
    setEnv("XDG_CONFIG_HOME", p("home/.config"));
    setEnv("XDG_DATA_HOME", p("home/.local/share"));
}

TestEnvironment::~TestEnvironment() {
    // setEnv saved each name only once, so this writes back the value from before the environment,
    // even for a variable that was set several times.
    for (auto& [name, value] : m_saved) platform::setEnvironmentVariable(name.c_str(), value);
    std::error_code ec;
    // Failures are collected in ec rather than thrown, so the destructor cannot throw.
    std::filesystem::remove_all(m_root, ec);
}

void TestEnvironment::setEnv(const std::string& name, const std::optional<std::string>& value) {
    // Only the first call for a name records the value, so later calls do not overwrite the saved
    // original with an intermediate value.
    if (!m_saved.count(name)) m_saved[name] = platform::environmentVariable(name.c_str());
    platform::setEnvironmentVariable(name.c_str(), value);
}

TempDir::TempDir() : m_path(makeUniqueDir("vantrel-tmp-")) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

#ifdef __linux__
SmallFileSystem::SmallFileSystem(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    // Mounting needs privileges. A failure does not throw; it leaves the reason set, so
    // available() is false and callers can skip the test.
    if (::mount("tmpfs", m_dir.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        m_unavailableReason = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // MNT_DETACH unmounts even while files on it are open. The TempDir member is destroyed after
    // this body runs, so the folder is removed only after the unmount.
    if (available()) ::umount2(m_dir.path().c_str(), MNT_DETACH);
}

void SmallFileSystem::fillLeaving(std::size_t bytes) const {
    struct statvfs info {};
    if (::statvfs(path().c_str(), &info) != 0) throw std::runtime_error("statvfs failed");
    const std::size_t block = info.f_frsize;
    const std::size_t free = static_cast<std::size_t>(info.f_bavail) * block;
    // The space to keep is rounded up to whole blocks. With 4096-byte blocks and bytes = 5000,
    // keep is 8192; with 65536 bytes free, the filler takes 57344. When no more than keep is free,
    // nothing is written.
    const std::size_t keep = (bytes + block - 1) / block * block;
    if (free > keep) writeFile(path() / ".filler", std::string(free - keep, '\0'));
}
#else
SmallFileSystem::SmallFileSystem(std::size_t) : m_unavailableReason("small file systems are made on Linux only") {}
SmallFileSystem::~SmallFileSystem() = default;
void SmallFileSystem::fillLeaving(std::size_t) const {}
#endif

std::filesystem::path binDir() {
    // VANTREL_BIN_DIR overrides the default, which is the folder holding the running module.
    if (auto dir = platform::environmentVariable("VANTREL_BIN_DIR")) return platform::pathFromUtf8(*dir);
    return platform::modulePath().parent_path();
}

std::filesystem::path program(const std::string& name) {
    // For example, program("kit-shot") gives binDir()/kit-shot followed by the platform's suffix.
    return binDir() / (name + platform::executableSuffix());
}

std::filesystem::path sourceDir() {
    if (auto dir = platform::environmentVariable("VANTREL_SOURCE_DIR")) return platform::pathFromUtf8(*dir);
    throw std::runtime_error("VANTREL_SOURCE_DIR is not set");
}

bool runningUnderWine() {
#ifdef _WIN32
    // The static runs the lookup only once; Wine's ntdll exports wine_get_version and Windows'
    // does not.
    static const bool wine = platform::DynamicLibrary::load("ntdll.dll").symbol("wine_get_version") != nullptr;
    return wine;
#else
    return false;
#endif
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The pause doubles from 200 µs (200, 400, 800 and so on up to 12800) and is then capped at 20
    // ms.
    auto pause = std::chrono::microseconds(200);
    while (true) {
        if (condition()) return true;
        // One last check after the deadline still counts a condition that became true during the
        // final sleep.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(20000));
    }
}

std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, with no newline translation. A file that cannot be
    // opened throws.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + platform::pathToUtf8(path));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Missing parent folders are created first, and trunc replaces any earlier contents.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + platform::pathToUtf8(path));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testsupport
