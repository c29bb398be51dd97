/*
 * The kernel object namespace is the test switch when it is set and non-empty, else "default".
 */
#include "platform/kernel_objects.h"

#include "platform/environment.h"

namespace platform {

std::string objectNamespace() {
    auto ns = testSwitch("VANTREL_OBJECT_NAMESPACE");
    return ns && !ns->empty() ? *ns : "default";
}

}  // namespace platform
