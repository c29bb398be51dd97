#pragma once

// The update feature's failures travel as short upper-case codes in a QString
// (empty meaning success); this is the one place they become user texts.

#include <QString>

namespace tovask::updates {

// The Chinese text shown for a code. Pure, callable from any thread, never empty.
QString errorText(const QString& code);

}  // namespace tovask::updates
