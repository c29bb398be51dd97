// ColorPicker and FileDropZone scenarios.

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "kit/basicinput/composite/color_picker.h"
#include "kit/basicinput/composite/file_drop_zone.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::basicinput::ColorPicker;
using fluent::basicinput::FileDropZone;

KIT_SHOT_SCENARIO(colorPickerDefault, "color-picker/default", "ColorPicker with a translucent orange, alpha on") {
    auto* picker = new ColorPicker;
    // An alpha of 200 out of 255 makes the colour visibly translucent in the alpha-enabled picker.
    picker->setColor(QColor(255, 128, 0, 200));
    picker->setFixedSize(380, 560);
    return picker;
}

KIT_SHOT_SCENARIO(colorPickerNoAlpha, "color-picker/no-alpha", "ColorPicker with alpha editing off, a dark teal") {
    auto* picker = new ColorPicker;
    // Alpha editing is turned off before the colour is set. The three-argument QColor is fully
    // opaque (alpha 255). This picker is fixed 60 px shorter than the default one.
    picker->setAlphaEnabled(false);
    picker->setColor(QColor(18, 171, 159));
    picker->setFixedSize(380, 500);
    return picker;
}

KIT_SHOT_SCENARIO(fileDropZoneStates, "file-drop-zone/states",
                  "FileDropZone: idle with a hint, an error, three files dragged over, disabled") {
    // Four zones are stacked 12 px apart in a 460 px wide column with no margins: idle with a
    // hint, error, dragged over, and disabled.
    auto* w = new QWidget;
    w->setFixedWidth(460);
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* idle = new FileDropZone(w);
    idle->setHintText(QStringLiteral("Recordings are copied into the library folder"));
    layout->addWidget(idle);
    auto* error = new FileDropZone(w);
    error->setErrorMessage(QStringLiteral("Only video files can be added"));
    layout->addWidget(error);
    auto* dragging = new FileDropZone(w);
    layout->addWidget(dragging);
    auto* disabled = new FileDropZone(w);
    disabled->setEnabled(false);
    layout->addWidget(disabled);
    // Files held over the third zone (kit-shot turns animations off).
    auto* mime = new QMimeData;
    // Parenting ties the mime data's lifetime to the third zone, so it outlives the
    // stack-allocated event that points at it.
    mime->setParent(dragging);
    mime->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.mp4")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/c.mp4"))});
    // A drag-enter with three local file URLs and a copy action at (20, 20) is delivered
    // synchronously to the third zone before the window is shown. The zone therefore starts the
    // shot in its dragged-over state.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dragging, &enter);
    return w;
}
