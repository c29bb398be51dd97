/*
 * Keeps the test observer of foreground grants behind a mutex; each grant is reported through
 * reportForegroundGrant.
 */
#include "platform/activation.h"

#include <mutex>

#include "platform/common/foreground_grant.h"

namespace platform {
namespace {

std::mutex gObserverMutex;
std::function<void(uint32_t)> gObserver;

}  // namespace

void setForegroundGrantObserverForTesting(std::function<void(uint32_t pid)> observer) {
    std::lock_guard lock(gObserverMutex);
    gObserver = std::move(observer);
}

namespace detail {

// The observer is copied under the lock and called outside it, so it can replace itself without
// deadlocking.
void reportForegroundGrant(uint32_t pid) {
    std::function<void(uint32_t)> observer;
    {
        std::lock_guard lock(gObserverMutex);
        observer = gObserver;
    }
    if (observer) observer(pid);
}

}  // namespace detail
}  // namespace platform
