#pragma once

// Isolation for tests that touch per-user folders, kernel objects, the registry
// stand-in or child processes: every such test owns a TestEnvironment.

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

// Points every per-user folder, the runtime object folder, the object
// namespace and the registry store at a fresh temporary folder, and restores the
// environment (and removes the folder) when destroyed. Children launched while
// it lives inherit the same environment.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path localAppData() const { return m_root / "LocalAppData"; }
    std::filesystem::path roamingAppData() const { return m_root / "RoamingAppData"; }
    std::filesystem::path programFiles() const { return m_root / "ProgramFiles"; }
    std::filesystem::path temp() const { return m_root / "Temp"; }
    std::filesystem::path home() const { return m_root / "home"; }
    const std::string& objectNamespace() const { return m_namespace; }

    // Sets a variable for the rest of this environment's life (restored afterwards).
    void setEnv(const std::string& name, const std::optional<std::string>& value);

private:
    std::filesystem::path m_root;
    std::string m_namespace;
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A fresh, empty temporary folder removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file system of `bytes` capacity of its own (a size-limited tmpfs mounted
// on a fresh temporary folder), for tests of a full disk. Unavailable, with
// the reason, where the test cannot mount one (not root, no tmpfs, Windows).
class SmallFileSystem {
public:
    explicit SmallFileSystem(std::size_t bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool available() const { return m_unavailableReason.empty(); }
    const std::string& unavailableReason() const { return m_unavailableReason; }
    const std::filesystem::path& path() const { return m_dir.path(); }
    // Takes every free byte but `bytes` (rounded to whole blocks) with a filler file.
    void fillLeaving(std::size_t bytes) const;

private:
    TempDir m_dir;
    std::string m_unavailableReason;
};

// Folder with the built programs (vantrel, the console programs, the simulators).
std::filesystem::path binDir();
// A built program by base name, with the platform's executable suffix.
std::filesystem::path program(const std::string& name);
std::filesystem::path sourceDir();

// True when the program runs under Wine rather than on Windows or Linux, for
// tests of behaviour Wine does not reproduce.
bool runningUnderWine();

// Polls `condition` until it holds or the deadline passes; never a fixed sleep.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
