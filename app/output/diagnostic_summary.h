#pragma once

// The user's diagnostic summary: a plain-text description of Webcast Mate, the
// main-canvas output, the user's settings and the computer, to read or pass on
// when asking for help. Only local facts; nothing is uploaded.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tovask {

// "user-diagnostic-summary.txt" in the per-user folder.
std::filesystem::path defaultDiagnosticSummaryPath();

// Writes the summary (UTF-8 with a byte-order mark, "\r\n" line ends), replacing
// the file whole. False when it cannot be written; the old file then stays.
// Throws when a folder cannot be created or Webcast Mate's version folder
// cannot be found; nothing is written then.
bool writeUserDiagnosticSummary(const std::filesystem::path& path);

// For the main window: writes the default file on a detached thread and hands
// it to `open` (the associated text viewer) when the write succeeded. A request
// made while one runs is dropped. Every failure of the thread is swallowed.
void openUserDiagnosticSummaryAsync(std::function<void(const std::filesystem::path&)> open);

// The environment block, for a version folder of Webcast Mate.
std::wstring describeUserEnvironment(const std::filesystem::path& versionDirectory);
// "a.b.c.d", "未找到组件" or "文件未提供版本号".
std::wstring fileVersionText(const std::filesystem::path& path);
// Control characters become blanks; cut to 160 characters.
std::wstring sanitizeSummaryText(std::wstring_view text);
// A REG_SZ value of the Windows version key, cleaned; empty when unreadable.
std::wstring readWindowsVersionValue(std::string_view name);

}  // namespace tovask
