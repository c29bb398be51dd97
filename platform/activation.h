#pragma once

// Asking the running instance to show itself. On Windows the registered window
// message posted to the instance's window; on Linux a message on the local
// socket "<name>.activate" in runtimeObjectDirectory().

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/common/backend_impl.h"

namespace platform {

class ActivationListener {
public:
    ActivationListener() noexcept = default;
    ActivationListener(ActivationListener&&) noexcept = default;
    ActivationListener& operator=(ActivationListener&&) noexcept = default;
    ~ActivationListener() = default;

    // onActivate runs on the listener's own thread. Throws SystemError.
    static ActivationListener listen(std::string_view name, std::function<void()> onActivate);
    bool valid() const noexcept { return m_impl != nullptr; }

    struct Impl;
    friend void deleteBackendImpl(Impl* impl) noexcept;

private:
    BackendImplPtr<Impl> m_impl;
};

// True when a listener of that name received the request. Before it asks,
// the listener's process is given the right to bring its window to the front
// (AllowSetForegroundWindow for the process owning the listener's window):
// without it Windows' foreground lock leaves the window behind the program the
// user is in. Linux has no such lock; the grant is a no-op there, made for the
// listener's process (the socket's peer) all the same.
bool postActivation(std::string_view name);

// Called with the listener's process id for every grant, before the request is
// sent; an empty function stops the reports.
void setForegroundGrantObserverForTesting(std::function<void(uint32_t pid)> observer);

}  // namespace platform
