/*
 * Defines the kit's four logging categories; each logs warnings and above unless logging rules
 * enable lower levels.
 */
#include "kit/core/logging_categories.h"

namespace fluent {

Q_LOGGING_CATEGORY(lcTypography, "ombrekit.typography", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindowing, "ombrekit.windowing", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLayout, "ombrekit.layout", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCommandBar, "ombrekit.commandbar", QtWarningMsg)

}  // namespace fluent
