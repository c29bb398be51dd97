#pragma once

// Writes a simulator's status file on a thread of its own. A status write
// replaces the file durably, which on a busy disk takes a good part of a frame
// period; the frame loop only hands over the newest text and goes on. Texts
// handed over while a write runs are coalesced: the file always ends with the
// newest one.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/files.h"
#include "platform/strings.h"

namespace toolstatus {

class StatusWriter {
public:
    explicit StatusWriter(std::string path) : m_path(std::move(path)) {
        if (!m_path.empty()) m_thread = std::thread([this] { run(); });
    }
    ~StatusWriter() { finish(); }
    StatusWriter(const StatusWriter&) = delete;
    StatusWriter& operator=(const StatusWriter&) = delete;

    void post(std::string text) {
        if (m_path.empty()) return;
        {
            std::lock_guard lock(m_mutex);
            m_pending = std::move(text);
        }
        m_changed.notify_one();
    }

    // Writes what is pending and ends the thread; the file then holds the newest text.
    void finish() {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_changed.notify_one();
        m_thread.join();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_pending || m_finishing; });
            if (!m_pending) return;
            const std::string text = std::move(*m_pending);
            m_pending.reset();
            lock.unlock();
            try {
                platform::replaceFileContents(platform::pathFromUtf8(m_path), text);
            } catch (const std::exception&) {
            }
            lock.lock();
        }
    }

    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::string> m_pending;
    bool m_finishing = false;
    std::thread m_thread;
};

}  // namespace toolstatus
