/*
 * A player backend that never starts: start always returns nullptr, so callers get no player, and
 * each member of a constructed object does nothing or reports a message as unhandled.
 */
#include "platform/video_playback.h"

namespace platform {

struct NativeVideoPlayer::Impl {};

std::unique_ptr<NativeVideoPlayer> NativeVideoPlayer::start(const std::filesystem::path&, void*, EventHandler) {
    return nullptr;
}

NativeVideoPlayer::NativeVideoPlayer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
NativeVideoPlayer::~NativeVideoPlayer() = default;
void NativeVideoPlayer::pause() {}
void NativeVideoPlayer::resume() {}
void NativeVideoPlayer::fitToParent() {}
bool NativeVideoPlayer::handleParentMessage(const void*, std::intptr_t*) {
    return false;
}

}  // namespace platform
