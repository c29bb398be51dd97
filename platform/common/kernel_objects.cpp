#include "platform/kernel_objects.h"

#include "platform/environment.h"

namespace platform {

std::string objectNamespace() {
    auto ns = testSwitch("VANTREL_OBJECT_NAMESPACE");
    return ns && !ns->empty() ? *ns : "default";
}

Event::Event() noexcept = default;
Event::Event(Event&&) noexcept = default;
Event& Event::operator=(Event&&) noexcept = default;
Event::~Event() = default;

bool Event::valid() const noexcept {
    return impl_ != nullptr;
}
void Event::close() noexcept {
    impl_.reset();
}

Mutex::Mutex() noexcept = default;
Mutex::Mutex(Mutex&&) noexcept = default;
Mutex& Mutex::operator=(Mutex&&) noexcept = default;
Mutex::~Mutex() = default;

bool Mutex::valid() const noexcept {
    return impl_ != nullptr;
}
void Mutex::close() noexcept {
    impl_.reset();
}

FileMapping::FileMapping() noexcept = default;
FileMapping::FileMapping(FileMapping&&) noexcept = default;
FileMapping& FileMapping::operator=(FileMapping&&) noexcept = default;
FileMapping::~FileMapping() = default;

bool FileMapping::valid() const noexcept {
    return impl_ != nullptr;
}
void FileMapping::close() noexcept {
    impl_.reset();
}

}  // namespace platform
