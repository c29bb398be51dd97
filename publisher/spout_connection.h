#pragma once

#include <string>

#include "platform/spout.h"
#include "publisher/publisher_context.h"

namespace tovask::vcam {

// Found and usable: size 1 to 8192 each way and a share handle.
bool findSpoutSender(const platform::SpoutLibrary& spout, const std::string& name, SpoutSenderInfo& out);
// Opens the sender's texture on the adapter that can, checks it and prepares the output.
bool connectSpoutSender(PublisherContext& ctx, const SpoutSenderInfo& sender);
bool senderMatchesConnection(const PublisherContext& ctx, const SpoutSenderInfo& sender);

// Whether no active camera client asks for another mode than this one.
bool readConsumerRequest(uint32_t instanceIndex, uint32_t width, uint32_t height, uint32_t fps);

}  // namespace tovask::vcam
