#pragma once

// An open file that can prove which file it is and rename it in place. The
// recording side uses it to rename a finished recording only when nobody else
// has the file open, only when it is provably the file it registered, and
// never over an existing file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

enum class FileAccess {
    ReadAttributes,  // FILE_READ_ATTRIBUTES
    Read,            // GENERIC_READ
    ReadDelete,      // GENERIC_READ | DELETE (needed to rename through the handle)
};

enum class FileSharing {
    None,            // share mode 0: fails while any other handle is open on the file
    ReadWriteDelete  // FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE
};

// What GetFileInformationByHandle and the attribute-tag information say of an
// open file. The identity triple (volume, index, creation time) survives a
// rename on the same volume and tells a recreated file of the same name apart.
struct FileHandleInformation {
    uint32_t volumeSerial = 0;
    uint64_t fileIndex = 0;
    uint64_t creationTime = 0;  // FILETIME number
    bool directory = false;
    bool reparsePoint = false;
};

class FileHandle {
public:
    FileHandle() noexcept;
    FileHandle(FileHandle&&) noexcept;
    FileHandle& operator=(FileHandle&&) noexcept;
    ~FileHandle();

    // CreateFileW with OPEN_EXISTING and FILE_ATTRIBUTE_NORMAL. Throws
    // SystemError: err::kFileNotFound / kPathNotFound when nothing is there,
    // err::kAccessDenied when the access is refused, err::kSharingViolation
    // when the sharing asked for conflicts with another open handle.
    static FileHandle openExisting(const std::filesystem::path& path, FileAccess access, FileSharing sharing);

    bool valid() const noexcept;
    void close() noexcept;

    // nullopt when either piece of information cannot be read.
    std::optional<FileHandleInformation> information() const noexcept;

    // SetFileInformationByHandle(FileRenameInfo) with ReplaceIfExists FALSE:
    // renames the open file to the full path `to`. Needs FileAccess::ReadDelete.
    // Throws SystemError; err::kAlreadyExists or err::kFileExists when `to` exists.
    void renameNoReplace(const std::filesystem::path& to);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Creates a file that must not exist yet (CreateFileW with CREATE_NEW), writes
// all bytes, flushes and closes it. Throws SystemError: err::kFileExists or
// err::kAlreadyExists when something is at the path already; a failure after
// the creation leaves the file behind.
void createNewFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace platform
