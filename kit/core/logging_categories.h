#pragma once

#include <QLoggingCategory>

namespace fluent {

// "ombrekit.<area>"; warnings and above are on by default.
Q_DECLARE_LOGGING_CATEGORY(lcTypography)
Q_DECLARE_LOGGING_CATEGORY(lcWindowing)
Q_DECLARE_LOGGING_CATEGORY(lcLayout)
Q_DECLARE_LOGGING_CATEGORY(lcCommandBar)

}  // namespace fluent
