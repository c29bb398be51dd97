// TreeView scenario: a header, expanded levels, and check states that follow
// the selection (a partly checked parent above a checked subtree).

#include <QHBoxLayout>
#include <QStandardItemModel>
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
    auto* model = new QStandardItemModel(view);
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
    view->setModel(model);
    view->setSelectionMode(SelectionMode::Multiple);
    view->setHeaderText(QStringLiteral("Sources"));
    view->expandAll();
    view->setFixedSize(260, 260);
    view->selectionModel()->select(cameras->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    layout->addWidget(view);
    return w;
}
