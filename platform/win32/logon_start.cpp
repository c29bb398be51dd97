#include "platform/logon_start.h"

#include "platform/registry.h"
#include "platform/strings.h"

namespace platform {
namespace {

constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

std::string logonStartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    return buildCommandLine(program, arguments);
}

void setLogonStart(std::string_view entryName, const std::filesystem::path& program,
                   const std::vector<std::string>& arguments) {
    writeRegistryValue(RegistryHive::CurrentUser, kRunKey, entryName, logonStartCommand(program, arguments));
}

bool removeLogonStart(std::string_view entryName) {
    return deleteRegistryValue(RegistryHive::CurrentUser, kRunKey, entryName);
}

std::optional<std::string> readLogonStart(std::string_view entryName) {
    const auto value = readRegistryValue(RegistryHive::CurrentUser, kRunKey, entryName);
    if (!value) return std::nullopt;
    if (auto* text = std::get_if<std::string>(&*value)) return *text;
    if (auto* expand = std::get_if<RegistryExpandString>(&*value)) return expand->text;
    return std::nullopt;
}

std::filesystem::path logonStartEntryPath(std::string_view) {
    return {};
}

}  // namespace platform
