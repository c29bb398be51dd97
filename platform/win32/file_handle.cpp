/*
 * Wraps a file handle opened with a chosen access and sharing mode. It reads identity facts from
 * the handle and can rename the file in place without replacing an existing target. createNewFile
 * writes a new file in one go. The handle lives in an Impl behind a unique_ptr, so a moved-from or
 * closed FileHandle is invalid, and information and renameNoReplace check valid() first.
 */
#include "platform/file_handle.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win32/win32_util.h"

namespace platform {

struct FileHandle::Impl {
    win32::UniqueHandle handle;
};

namespace {

// A value outside the enum falls back to plain read access.
DWORD desiredAccess(FileAccess access) {
    switch (access) {
        case FileAccess::ReadAttributes:
            return FILE_READ_ATTRIBUTES;
        case FileAccess::Read:
            return GENERIC_READ;
        case FileAccess::ReadDelete:
            return GENERIC_READ | DELETE;
    }
    return GENERIC_READ;
}

// Any value other than None lets others read, write and delete the file, renaming included, while
// this handle is open.
DWORD shareMode(FileSharing sharing) {
    return sharing == FileSharing::None ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
}

}  // namespace

FileHandle::FileHandle() noexcept = default;
FileHandle::FileHandle(FileHandle&&) noexcept = default;
FileHandle& FileHandle::operator=(FileHandle&&) noexcept = default;
FileHandle::~FileHandle() = default;

FileHandle FileHandle::openExisting(const std::filesystem::path& path, FileAccess access, FileSharing sharing) {
    auto impl = std::make_unique<Impl>();
    impl->handle = win32::UniqueHandle(::CreateFileW(path.wstring().c_str(), desiredAccess(access), shareMode(sharing),
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // A failed open throws with the last error instead of returning an invalid handle.
    if (!impl->handle) throwLastError("FileHandle::openExisting");
    FileHandle handle;
    handle.m_impl = std::move(impl);
    return handle;
}

bool FileHandle::valid() const noexcept {
    return m_impl && m_impl->handle.valid();
}

void FileHandle::close() noexcept {
    m_impl.reset();
}

std::optional<FileHandleInformation> FileHandle::information() const noexcept {
    if (!valid()) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION byHandle{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandle(m_impl->handle.get(), &byHandle)) return std::nullopt;
    if (!::GetFileInformationByHandleEx(m_impl->handle.get(), FileAttributeTagInfo, &tag, sizeof tag))
        return std::nullopt;
    FileHandleInformation info;
    info.volumeSerial = byHandle.dwVolumeSerialNumber;
    // The high and low halves form one 64-bit index: high 1 and low 2 give 0x100000002. Together
    // with the volume serial, it identifies the file on its volume.
    info.fileIndex = (static_cast<uint64_t>(byHandle.nFileIndexHigh) << 32) | byHandle.nFileIndexLow;
    info.creationTime = win32::fileTimeValue(byHandle.ftCreationTime);
    // The directory and reparse flags come from the attributes of the tag query.
    info.directory = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.reparsePoint = (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return info;
}

void FileHandle::renameNoReplace(const std::filesystem::path& to) {
    if (!valid()) win32::throwCode("FileHandle::renameNoReplace", err::kInvalidHandle);
    // Normalising the target and switching to preferred separators gives the system the path in
    // its native form.
    const std::wstring target = to.lexically_normal().make_preferred().wstring();
    const size_t nameBytes = target.size() * sizeof(wchar_t);
    // The buffer holds the fixed structure, the name and one spare wide character. FileNameLength
    // counts only the name's bytes, without the terminator.
    std::vector<std::byte> buffer(sizeof(FILE_RENAME_INFO) + nameBytes + sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    // With ReplaceIfExists set to FALSE, the rename fails when the target exists, and that failure
    // is thrown.
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target.c_str(), nameBytes + sizeof(wchar_t));
    if (!::SetFileInformationByHandle(m_impl->handle.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
        throwLastError("FileHandle::renameNoReplace");
}

// CREATE_NEW fails when the file already exists. Sharing 0 keeps other opens out while the file is
// being written.
void createNewFile(const std::filesystem::path& path, std::string_view bytes) {
    win32::UniqueHandle file(
        ::CreateFileW(path.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throwLastError("createNewFile");
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile takes a 32-bit length, so the bytes go out in chunks of at most 1 GiB. Each
        // pass continues from the count actually written.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data() + done, chunk, &written, nullptr)) throwLastError("createNewFile");
        done += written;
    }
    // Flushing pushes the written data out to the disk before the function returns.
    if (!::FlushFileBuffers(file.get())) throwLastError("createNewFile");
    // Releasing the handle before closing it lets a failing CloseHandle be reported without the
    // owner closing the handle a second time.
    if (!::CloseHandle(file.release())) throwLastError("createNewFile");
}

}  // namespace platform
