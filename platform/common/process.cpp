#include "platform/process.h"

#include <utility>

namespace platform {

Process::Process() noexcept = default;
Process::Process(Process&& other) noexcept
    : impl_(std::move(other.impl_)), identity_(std::exchange(other.identity_, {})) {}
Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        impl_ = std::move(other.impl_);
        identity_ = std::exchange(other.identity_, {});
    }
    return *this;
}
Process::~Process() = default;

bool Process::valid() const noexcept {
    return impl_ != nullptr;
}
void Process::close() noexcept {
    impl_.reset();
    identity_ = {};
}
uint32_t Process::pid() const noexcept {
    return identity_.pid;
}
uint64_t Process::creationTime() const noexcept {
    return identity_.creationTime;
}

}  // namespace platform
