#pragma once

// Asking the running instance to show itself. On Windows the registered window
// message posted to the instance's window; on Linux a message on the local
// socket "<name>.activate" in runtimeObjectDirectory().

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

// True when a listener of that name received the request.
bool postActivation(std::string_view name);

}  // namespace platform
