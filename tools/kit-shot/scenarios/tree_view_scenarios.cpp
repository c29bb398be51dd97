// TreeView scenario: a header, expanded levels, and check states that follow
// the selection (a partly checked parent above a checked subtree).

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>
#include <QWidget>

#include "kit/collections/tree_view.h"
#include "tools/kit-shot/kit_shot.h"

using fluent::collections::SelectionMode;
using fluent::collections::TreeView;

KIT_SHOT_SCENARIO(treeChecks, "tree-view/checks",
                  "TreeView in Multiple mode: 'Cameras' selected checks its subtree, 'Scenes' partly checked") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TreeView(w);
    // The model is parented to the view, so it is deleted along with the view.
    auto* model = new QStandardItemModel(view);
    // Makes a checkable item that starts Unchecked and appends it to parent when one is given. A
    // top-level item is returned for the caller to put in the model, as is done with "Scenes".
    const auto add = [](QStandardItem* parent, const QString& name) {
        auto* item = new QStandardItem(name);
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
        if (parent) parent->appendRow(item);
        return item;
    };
    QStandardItem* scenes = add(nullptr, QStringLiteral("Scenes"));
    model->appendRow(scenes);
    QStandardItem* cameras = add(scenes, QStringLiteral("Cameras"));
    add(cameras, QStringLiteral("Camera 1"));
    add(cameras, QStringLiteral("Camera 2"));
    QStandardItem* media = add(scenes, QStringLiteral("Media"));
    add(media, QStringLiteral("Intro clip"));
    add(media, QStringLiteral("Music bed"));
    // The model goes in before the selection calls, since selectionModel belongs to the model that
    // has been set.
    view->setModel(model);
    view->setSelectionMode(SelectionMode::Multiple);
    view->setHeaderText(QStringLiteral("Sources"));
    // Expanding every level makes "Camera 1", "Camera 2" and the media items visible.
    view->expandAll();
    view->setFixedSize(260, 260);
    // Only the selection is set here, and every item was made Unchecked. Any check shown in the
    // picture therefore comes from the view in Multiple mode reacting to this selection.
    view->selectionModel()->select(cameras->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    layout->addWidget(view);
    return w;
}

KIT_SHOT_SCENARIO(treeDrag, "tree-view/drag",
                  "TreeView: 'Music bed' dragged onto 'Cameras' (highlighted), the source dimmed, a reduced image") {
    auto* w = new QWidget;
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TreeView(w);
    auto* model = new QStandardItemModel(view);
    auto* scenes = new QStandardItem(QStringLiteral("Scenes"));
    model->appendRow(scenes);
    auto* cameras = new QStandardItem(QStringLiteral("Cameras"));
    scenes->appendRow(cameras);
    cameras->appendRow(new QStandardItem(QStringLiteral("Camera 1")));
    auto* media = new QStandardItem(QStringLiteral("Media"));
    scenes->appendRow(media);
    media->appendRow(new QStandardItem(QStringLiteral("Intro clip")));
    auto* music = new QStandardItem(QStringLiteral("Music bed"));
    media->appendRow(music);
    view->setModel(model);
    // Reordering is enabled because the deferred mouse events below drag an item onto another.
    view->setCanReorderItems(true);
    view->setHeaderText(QStringLiteral("Sources"));
    view->setFixedSize(260, 260);
    layout->addWidget(view);
    // The drag runs from the event loop, once the view has its fixed size and layout, so that
    // visualRect gives real positions.
    QTimer::singleShot(0, view, [view, cameras, music] {
        view->expandAll();
        // The expand animation is stopped so the rows are at their final places before their rects
        // are taken.
        view->expandAnimationForTesting()->stop();
        QWidget* vp = view->viewport();
        const QPoint from = view->visualRect(music->index()).center();
        const QPoint to = view->visualRect(cameras->index()).center();
        const auto send = [vp](QEvent::Type type, const QPoint& pos) {
            // Moves carry NoButton as the changed button but LeftButton as held. The gesture is
            // therefore a left-button drag, and positions are given both in viewport and global
            // coordinates.
            QMouseEvent event(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(vp, &event);
        };
        send(QEvent::MouseButtonPress, from);
        // The first move goes 4 pixels past the drag distance, upward from "Music bed", to start
        // the drag. The second lands on the centre of "Cameras". No release is sent, so the drag
        // is still in progress for the picture.
        send(QEvent::MouseMove, from + QPoint(0, -(QApplication::startDragDistance() + 4)));
        send(QEvent::MouseMove, to);
    });
    return w;
}
