#pragma once

// A file held open for reading so that it cannot change while it is checked
// and handed on.

#include <filesystem>
#include <memory>

namespace platform {

class DenyWriteFile {
public:
    // Opens an existing file for reading, sharing it with readers only:
    // CreateFileW(GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
    // FILE_ATTRIBUTE_NORMAL), so no program can write, replace or delete it
    // while it is open. Linux has no share modes: the file is only held open.
    // Null when it cannot be opened.
    static std::unique_ptr<DenyWriteFile> open(const std::filesystem::path& path);
    ~DenyWriteFile();
    DenyWriteFile(const DenyWriteFile&) = delete;
    DenyWriteFile& operator=(const DenyWriteFile&) = delete;

private:
    explicit DenyWriteFile(void* handle) : handle_(handle) {}
    void* handle_;
};

}  // namespace platform
