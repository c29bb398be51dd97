#pragma once

// The private state of a platform handle class, owned through a pointer whose
// deletion the backend provides (deleteBackendImpl, declared a friend of the
// class), so construction, moves, validity and close are written once, in the
// class itself, although only the backend knows what the state holds.

#include <memory>

namespace platform {

template <typename Impl>
struct BackendImplDeleter {
    BackendImplDeleter() noexcept = default;
    // Lets a backend hand over the std::unique_ptr it built the state in.
    BackendImplDeleter(std::default_delete<Impl>) noexcept {}
    void operator()(Impl* impl) const noexcept { deleteBackendImpl(impl); }
};

template <typename Impl>
using BackendImplPtr = std::unique_ptr<Impl, BackendImplDeleter<Impl>>;

}  // namespace platform
