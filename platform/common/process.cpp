/*
 * Holds a process's backend state beside its identity, from which pid() and creationTime() read.
 * Moves hand both over and std::exchange resets the source's identity, so a moved-from or closed
 * Process reports a value-initialized identity instead of the old pid.
 */
#include "platform/process.h"

#include <utility>

namespace platform {

Process::Process() noexcept = default;
Process::Process(Process&& other) noexcept
    : m_impl(std::move(other.m_impl)), m_identity(std::exchange(other.m_identity, {})) {}
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        m_impl = std::move(other.m_impl);
        m_identity = std::exchange(other.m_identity, {});
    }
    return *this;
}
Process::~Process() = default;

bool Process::valid() const noexcept {
    return m_impl != nullptr;
}
void Process::close() noexcept {
    m_impl.reset();
    m_identity = {};
}
uint32_t Process::pid() const noexcept {
    return m_identity.pid;
}
uint64_t Process::creationTime() const noexcept {
    return m_identity.creationTime;
}

}  // namespace platform
