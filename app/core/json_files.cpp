/*
 * Reads and writes the program's JSON files and reports each read and write to observer hooks that
 * can be installed. The hooks sit in a shared_ptr that is swapped under a mutex. Each operation
 * takes its own copy at its start, so a concurrent setFileTraceHooks neither tears nor frees the
 * set in use. Writes create the parent folder, then call platform::replaceFileContents. Each write
 * is bracketed by begin and end or failed traces.
 */
#include "app/core/json_files.h"

#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace tovask {

const char* const kStorageFailedText = "无法完整保存文件，请检查目录权限和可用空间";

namespace {

std::mutex hooksMutex;
// Starts as an empty set, so currentHooks never returns null and callers dereference it without a
// check.
std::shared_ptr<const FileTraceHooks> installedHooks = std::make_shared<const FileTraceHooks>();

std::shared_ptr<const FileTraceHooks> currentHooks() {
    std::lock_guard lock(hooksMutex);
    return installedHooks;
}

template <typename Fn, typename... Args>
void callQuietly(const Fn& fn, Args&&... args) noexcept {
    if (!fn) return;
    try {
        fn(std::forward<Args>(args)...);
    } catch (...) {
    }
}

// Brackets one read so the observer sees its end also when it ends by an exception.
class ReadTraceScope {
public:
    explicit ReadTraceScope(const std::filesystem::path& path)
        : m_hooks(currentHooks()), m_path(path), m_exceptionsAtStart(std::uncaught_exceptions()) {
        callQuietly(m_hooks->readBegin, m_path);
    }
    // Compares the count of uncaught exceptions with the count at construction, so the end is
    // marked failed only for an exception thrown during this read, not for one already in flight
    // when it began.
    ~ReadTraceScope() { callQuietly(m_hooks->readEnd, m_path, std::uncaught_exceptions() > m_exceptionsAtStart); }
    ReadTraceScope(const ReadTraceScope&) = delete;
    ReadTraceScope& operator=(const ReadTraceScope&) = delete;

private:
    std::shared_ptr<const FileTraceHooks> m_hooks;
    // A reference to the caller's path, which stays valid because the scope lives only inside
    // readJsonFile, whose argument outlives it.
    const std::filesystem::path& m_path;
    int m_exceptionsAtStart;
};

std::string_view stageName(platform::ReplaceStage stage) {
    switch (stage) {
        case platform::ReplaceStage::OpenTemporary:
            return "open_temporary";
        case platform::ReplaceStage::WriteTemporary:
            return "write_temporary";
        case platform::ReplaceStage::CommitReplace:
            break;
    }
    // Also the name for any value outside the three cases; a non-ReplaceFileError failure is
    // likewise given the CommitReplace stage.
    return "commit_replace";
}

}  // namespace

void setFileTraceHooks(FileTraceHooks hooks) {
    // Built before the lock is taken, so the allocation happens outside it.
    auto next = std::make_shared<const FileTraceHooks>(std::move(hooks));
    std::lock_guard lock(hooksMutex);
    installedHooks = std::move(next);
}

nlohmann::json readJsonFile(const std::filesystem::path& path) {
    ReadTraceScope trace(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Could not read JSON file: " + platform::pathToUtf8(path));
    return nlohmann::json::parse(in);
}

std::optional<nlohmann::json> tryReadJsonFile(const std::filesystem::path& path) {
    try {
        // A missing file returns without calling readJsonFile, so the read hooks do not fire for
        // it.
        if (!std::filesystem::exists(path)) return std::nullopt;
        return readJsonFile(path);
    } catch (...) {
        return std::nullopt;
    }
}

std::string serializeJson(const nlohmann::json& value) {
    std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    text.push_back('\n');
    return text;
}

void writeJsonFile(const std::filesystem::path& path, const nlohmann::json& value) {
    writeFileAtomically(path, serializeJson(value));
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const auto hooks = currentHooks();
    FileWriteTrace trace;
    trace.event = "status_write_begin";
    trace.byteCount = bytes.size();
    callQuietly(hooks->write, path, trace);

    // Outside the try: a failure to create the folder propagates as filesystem_error after the
    // begin trace, with no failed trace sent.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());

    try {
        platform::replaceFileContents(path, bytes);
    } catch (const std::exception& error) {
        trace.event = "status_write_failed";
        const auto* replaceError = dynamic_cast<const platform::ReplaceFileError*>(&error);
        trace.stage = stageName(replaceError ? replaceError->stage() : platform::ReplaceStage::CommitReplace);
        // Without a ReplaceFileError, the thread's last system error fills both the observed and
        // the I/O error fields.
        trace.observedSystemError = replaceError ? replaceError->code() : platform::lastError();
        trace.ioErrorCode = trace.observedSystemError;
        // Keeps at most the first 320 bytes of the message.
        trace.ioErrorText = std::string(error.what()).substr(0, 320);
        callQuietly(hooks->write, path, trace);
        throw std::runtime_error(kStorageFailedText);
    }

    trace.event = "status_write_end";
    callQuietly(hooks->write, path, trace);
}

}  // namespace tovask
