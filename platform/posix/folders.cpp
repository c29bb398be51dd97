/*
 * Resolves each KnownFolder to an override or to an XDG or POSIX default, creates it and insists
 * that it is a directory. fixedDriveRoots reads a colon-separated list of roots from the
 * environment.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <system_error>

#include "platform/common/folder_overrides.h"
#include "platform/environment.h"
#include "platform/posix/posix_util.h"
#include "platform/strings.h"

namespace platform {
namespace {

std::optional<std::filesystem::path> envPath(const char* name) {
    auto value = environmentVariable(name);
    // An unset or empty variable counts as absent.
    if (!value || value->empty()) return std::nullopt;
    return pathFromUtf8(*value);
}

std::filesystem::path homeFolder() {
    if (auto home = envPath("HOME")) return *home;
    // Falls back to the password entry when HOME is unset or empty.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    throw SystemError("SHGetKnownFolderPath failed", err::kFileNotFound);
}

std::filesystem::path defaultFolder(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::LocalAppData:
            if (auto p = envPath("XDG_DATA_HOME")) return *p;
            return homeFolder() / ".local" / "share";
        case KnownFolder::RoamingAppData:
            if (auto p = envPath("XDG_CONFIG_HOME")) return *p;
            return homeFolder() / ".config";
        case KnownFolder::ProgramFiles:
        case KnownFolder::ProgramFilesX86:
            return "/opt";
        case KnownFolder::Temp:
            if (auto p = envPath("TMPDIR")) return *p;
            return "/tmp";
    }
    return {};
}

}  // namespace

std::filesystem::path knownFolder(KnownFolder folder) {
    std::filesystem::path path;
    if (auto p = detail::knownFolderOverride(folder)) {
        path = *p;
    } else {
        path = defaultFolder(folder);
    }
    std::error_code ec;
    // Creation errors are ignored; only the is_directory check below decides whether the call
    // throws.
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec)) {
        throw SystemError("SHGetKnownFolderPath failed", err::kPathNotFound);
    }
    return path;
}

std::vector<std::filesystem::path> fixedDriveRoots() {
    std::vector<std::filesystem::path> roots;
    const auto list = environmentVariable("VANTREL_FIXED_DRIVES");
    if (!list) return roots;
    std::size_t start = 0;
    // Using <= lets the last segment run to the end of the text. For example, "/a::/b" gives "/a"
    // and "/b"; empty segments are skipped, and start passing the size ends the loop.
    while (start <= list->size()) {
        const std::size_t end = std::min(list->find(':', start), list->size());
        if (end > start) roots.push_back(pathFromUtf8(std::string_view(*list).substr(start, end - start)));
        start = end + 1;
    }
    return roots;
}

}  // namespace platform
