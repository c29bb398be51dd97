#include "platform/activation.h"

namespace platform {

ActivationListener::ActivationListener() noexcept = default;
ActivationListener::ActivationListener(ActivationListener&&) noexcept = default;
ActivationListener& ActivationListener::operator=(ActivationListener&&) noexcept = default;
ActivationListener::~ActivationListener() = default;

bool ActivationListener::valid() const noexcept {
    return impl_ != nullptr;
}

}  // namespace platform
