#pragma once

// Start-up duties of the kit: high-DPI preparation, the compiled-in resources
// under ":/res/" and the registration of the bundled faces.

#include <QString>
#include <QStringList>

namespace fluent {

// Call before any application object exists.
void prepareHighDpiApplication();

// Registers the kit's resource data; idempotent (it is also registered before main).
void registerResources();

// Registers the resources and, once a QGuiApplication exists, the bundled faces
// (once per process). True when every face came up under its expected family.
bool initializeResources();

// The font registration proper; runs at most once per process.
bool registerBundledFonts();
// Registers one face; true when the database reports the expected family (any case).
bool registerBundledFont(const QString& resourcePath, const QString& expectedFamily);

struct BundledFace {
    QString resourcePath;
    QString expectedFamily;
};
// The faces registerBundledFonts registers, in order.
QList<BundledFace> bundledFaces();
// Registers every face of the list, attempting all of them; true when all succeeded.
bool registerFontFaces(const QList<BundledFace>& faces);

}  // namespace fluent
