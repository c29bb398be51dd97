/*
 * Holds a file open for reading with only read sharing. While the object lives, no other open can
 * write to, delete or rename the file; the destructor closes the handle.
 */
#include "platform/deny_write_file.h"

#include <windows.h>

namespace platform {

std::unique_ptr<DenyWriteFile> DenyWriteFile::open(const std::filesystem::path& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    // A missing file, or an open elsewhere that conflicts with the sharing mode, gives null rather
    // than an exception.
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::unique_ptr<DenyWriteFile>(new DenyWriteFile(handle));
}

DenyWriteFile::~DenyWriteFile() {
    ::CloseHandle(static_cast<HANDLE>(handle_));
}

}  // namespace platform
