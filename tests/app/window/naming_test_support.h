#pragma once

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QWidget>

#include "app/recording/naming/naming_config.h"
#include "app/window/naming_widgets.h"
#include "app/window/tag_order_list.h"

namespace namingtest {

// A chip for a tag, as the naming editor stores it.
inline QListWidgetItem* tagItem(const nlohmann::json& tag) {
    auto* item = new QListWidgetItem(tovask::materials::namingTagChipText(tag));
    item->setData(Qt::UserRole, QString::fromStdString(tag.dump()));
    return item;
}

// A left-button move with the button held (QTest::mouseMove leaves the buttons out).
inline void dragTo(QWidget* viewport, const QPoint& point) {
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

// The first descendant of this class. The naming widgets have no meta-object
// of their own, so findChild would take any widget of their Qt base class.
template <typename T>
T* findWidget(const QObject* root) {
    for (QObject* object : root->findChildren<QObject*>())
        if (auto* found = dynamic_cast<T*>(object)) return found;
    return nullptr;
}

}  // namespace namingtest
