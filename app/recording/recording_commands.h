#pragma once

// The recording commands of `vantrel --control`, handed to the dispatcher.

#include "app/output/control_dispatcher.h"

namespace tovask {

ControlCommandHooks recordingControlHooks();

}  // namespace tovask
