/*
 * Registers a program to start at logon by writing a Desktop Entry file into the user's autostart
 * folder, and reads that file back or removes it. logonStartEntryPath picks the folder and turns
 * the entry name into a file name, and setLogonStart, removeLogonStart and readLogonStart all go
 * through it, so one name always maps to one file. The Exec line comes from logonStartCommand: the
 * program is always quoted and each argument only when it needs to be.
 */
#include "platform/logon_start.h"

#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/posix/posix_util.h"
#include "platform/strings.h"

namespace platform {
namespace {

// One argument quoted for an Exec key: the Desktop Entry quoting (backslash
// before `"`, '`', '$' and '\'), '%' doubled so it is no field code, and then
// the string-value escapes of the key file (backslash, newline, tab, return).
std::string execQuote(std::string_view argument) {
    // Quoting runs first and the key-file escaping second, so a backslash added for quoting is
    // itself doubled. For example, a"b becomes "a\"b" and is written to the file as "a\\"b".
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        if (c == '%') quoted.push_back('%');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    std::string escaped;
    for (char c : quoted) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped.push_back(c);
        }
    }
    return escaped;
}

// An argument without reserved characters goes bare, so the line reads
// "<path>" --hidden as on Windows; only '%' is still doubled.
std::string execQuoteWhereNeeded(std::string_view argument) {
    // An empty argument is quoted so it still yields an argument instead of vanishing. Any blank,
    // quote or shell metacharacter also forces full quoting: --hidden stays bare, while my file
    // becomes "my file".
    if (argument.empty() || argument.find_first_of(" \t\n\r\"'\\><~|&;$*?#()`") != std::string_view::npos) {
        return execQuote(argument);
    }
    std::string bare;
    for (char c : argument) {
        if (c == '%') bare.push_back('%');
        bare.push_back(c);
    }
    return bare;
}

// Turns CR and LF into spaces so the Name value stays on its one line of the key file.
std::string singleLine(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

}  // namespace

std::filesystem::path logonStartEntryPath(std::string_view entryName) {
    std::filesystem::path config;
    // An empty XDG_CONFIG_HOME counts as unset, and so does an empty HOME after it.
    if (auto dir = environmentVariable("XDG_CONFIG_HOME"); dir && !dir->empty()) {
        config = pathFromUtf8(*dir);
    } else if (auto home = environmentVariable("HOME"); home && !home->empty()) {
        config = pathFromUtf8(*home) / ".config";
    } else {
        // The last resort, used when neither variable gives a folder.
        config = knownFolder(KnownFolder::RoamingAppData);
    }
    // Lowercasing makes names that differ only in case share one file. For example, "My/App"
    // becomes my_app.desktop.
    std::string file = asciiLower(entryName);
    for (char& c : file) {
        if (c == '/' || c == '\\') c = '_';  // the name never leaves the folder
    }
    return config / "autostart" / (file + ".desktop");
}

std::string logonStartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // The program path is quoted even when it has no reserved characters. Each argument is
    // preceded by exactly one space.
    std::string line = execQuote(pathToUtf8(program));
    for (const auto& argument : arguments) line += " " + execQuoteWhereNeeded(argument);
    return line;
}

void setLogonStart(std::string_view entryName, const std::filesystem::path& program,
                   const std::vector<std::string>& arguments) {
    const auto path = logonStartEntryPath(entryName);
    std::error_code ec;
    // With an error_code, create_directories reports failure through ec instead of throwing. A
    // folder that already exists is not an error.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) {
        // The errno value is translated into the Win32 numbering and carried both in the message
        // and in the exception.
        const uint32_t code = posix::win32FromErrno(ec.value());
        throw LogonStartPlaceError("setLogonStart create_directories: " + std::to_string(code), code);
    }
    // The whole entry is built in memory and handed to replaceFileContents, so any earlier entry
    // of the same name is replaced rather than appended to.
    std::string entry = "[Desktop Entry]\nType=Application\n";
    entry += "Name=" + singleLine(entryName) + "\n";
    entry += "Exec=" + logonStartCommand(program, arguments) + "\n";
    entry += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    replaceFileContents(path, entry);
}

bool removeLogonStart(std::string_view entryName) {
    std::error_code ec;
    // remove returns false without an error when the file is absent, so a missing entry yields
    // false rather than throwing.
    const bool removed = std::filesystem::remove(logonStartEntryPath(entryName), ec);
    if (ec) posix::throwErrno("removeLogonStart", ec.value());
    return removed;
}

std::optional<std::string> readLogonStart(std::string_view entryName) {
    // A missing or unreadable file gives nullopt.
    std::ifstream in(logonStartEntryPath(entryName), std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        // Dropping a trailing CR lets files with CRLF line ends match too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Every group header switches the state. Only Exec keys inside [Desktop Entry] count,
            // and the first one is returned still escaped and quoted, as logonStartCommand wrote
            // it.
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && line.rfind("Exec=", 0) == 0) {
            return line.substr(5);
        }
    }
    return std::nullopt;
}

}  // namespace platform
