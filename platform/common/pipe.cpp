/*
 * Gives pipe connections and servers their shared lifetime rules: an object counts as valid
 * exactly while impl_ holds backend state, and close() drops that state.
 */
#include "platform/pipe.h"

namespace platform {

PipeConnection::PipeConnection() noexcept = default;
PipeConnection::PipeConnection(PipeConnection&&) noexcept = default;
PipeConnection& PipeConnection::operator=(PipeConnection&&) noexcept = default;
PipeConnection::~PipeConnection() = default;

bool PipeConnection::valid() const noexcept {
    return impl_ != nullptr;
}
void PipeConnection::close() noexcept {
    impl_.reset();
}

// PipeServer keeps the same rule as PipeConnection: valid while impl_ is set, invalid after
// close().
PipeServer::PipeServer() noexcept = default;
PipeServer::PipeServer(PipeServer&&) noexcept = default;
PipeServer& PipeServer::operator=(PipeServer&&) noexcept = default;
PipeServer::~PipeServer() = default;

bool PipeServer::valid() const noexcept {
    return impl_ != nullptr;
}
void PipeServer::close() noexcept {
    impl_.reset();
}

}  // namespace platform
